/*
 * Reads three text files from one directory into a PaperCatalog keyed by paper name: pixel sizes
 * from paperinfij2, sizes from PaperDimension and imaging areas from ImagingArea. Each file holds
 * lines of the form "name: numbers", and lines of any other form are skipped. For each name and
 * each of the three kinds of value, the first line read wins, so later duplicates are ignored. The
 * files are read in that order, and the first one that cannot be opened stops the read.
 */
#include "paper_catalog.h"

#include <fstream>
#include <sstream>

namespace {

// paperinfij2 begins with this many words before its entries; they are skipped as words, not as
// lines.
constexpr int kPaperInfoHeaderWords = 4;

// Splits "name: a b ..." (tabs or blanks) into the name and up to nCount
// numbers. False for a line of another form.
bool ParseEntry(const std::string& strLine, std::string* pstrName, int* anValues, int nCount) {
  std::istringstream fields(strLine);
  std::string strWord;
  // The name must end in the colon with no blank before it, and must have at least one character
  // before the colon, as in "B5: 10 20". Numbers beyond nCount are ignored.
  if (!(fields >> strWord) || strWord.size() < 2 || strWord.back() != ':') return false;
  *pstrName = strWord.substr(0, strWord.size() - 1);
  for (int i = 0; i < nCount; ++i) {
    if (!(fields >> anValues[i])) return false;
  }
  return true;
}

bool ReadPaperInfo(const std::string& strPath, PaperCatalog* pCatalog) {
  std::ifstream stream(strPath);
  if (!stream) return false;
  std::string strWord;
  for (int i = 0; i < kPaperInfoHeaderWords && stream >> strWord; ++i) {
  }
  std::string strLine;
  while (std::getline(stream, strLine)) {
    std::string strName;
    int anValues[2];
    if (!ParseEntry(strLine, &strName, anValues, 2)) continue;
    // operator[] creates the entry, so a name seen in any one file gets an entry, with the other
    // flags left false.
    PaperEntry& entry = (*pCatalog)[strName];
    // A duplicate name keeps the values of its first line.
    if (entry.bHasPixels) continue;
    entry.nPixelWidth = anValues[0];
    entry.nPixelHeight = anValues[1];
    entry.bHasPixels = true;
  }
  return true;
}

bool ReadDimensions(const std::string& strPath, PaperCatalog* pCatalog) {
  std::ifstream stream(strPath);
  if (!stream) return false;
  std::string strLine;
  while (std::getline(stream, strLine)) {
    std::string strName;
    int anValues[2];
    if (!ParseEntry(strLine, &strName, anValues, 2)) continue;
    PaperEntry& entry = (*pCatalog)[strName];
    if (entry.bHasDimension) continue;
    entry.nWidth = anValues[0];
    entry.nHeight = anValues[1];
    entry.bHasDimension = true;
  }
  return true;
}

bool ReadAreas(const std::string& strPath, PaperCatalog* pCatalog) {
  std::ifstream stream(strPath);
  if (!stream) return false;
  std::string strLine;
  while (std::getline(stream, strLine)) {
    std::string strName;
    int anValues[4];
    if (!ParseEntry(strLine, &strName, anValues, 4)) continue;
    PaperEntry& entry = (*pCatalog)[strName];
    if (entry.bHasArea) continue;
    for (int i = 0; i < 4; ++i) entry.anArea[i] = anValues[i];
    entry.bHasArea = true;
  }
  return true;
}

}  // namespace

bool ReadPaperCatalog(const std::string& strDirectory, PaperCatalog* pCatalog,
                      std::string* pstrError) {
  // The file names are appended directly, so strDirectory must end in a path separator.
  const std::string strInfo = strDirectory + "paperinfij2";
  const std::string strDimension = strDirectory + "PaperDimension";
  const std::string strArea = strDirectory + "ImagingArea";
  // On failure, *pstrError holds the path of the file that could not be opened. Entries from the
  // files read before it stay in the catalog.
  if (!ReadPaperInfo(strInfo, pCatalog)) {
    *pstrError = strInfo;
  } else if (!ReadDimensions(strDimension, pCatalog)) {
    *pstrError = strDimension;
  } else if (!ReadAreas(strArea, pCatalog)) {
    *pstrError = strArea;
  } else {
    return true;
  }
  return false;
}
