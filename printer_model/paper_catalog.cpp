// Reads a model's three paper files into one catalogue keyed by page size.
#include "paper_catalog.h"

#include <fstream>
#include <sstream>

namespace {

constexpr int kPaperInfoHeaderWords = 4;
constexpr int kMaxValues = 4;  // the most values an entry has (ImagingArea)

// Splits "name: a b ..." (tabs or blanks) into the name and up to nCount
// numbers. False for a line of another form.
bool ParseEntry(const std::string& strLine, std::string* pstrName, int* anValues, int nCount) {
  std::istringstream fields(strLine);
  std::string strWord;
  if (!(fields >> strWord) || strWord.size() < 2 || strWord.back() != ':') return false;
  *pstrName = strWord.substr(0, strWord.size() - 1);
  for (int i = 0; i < nCount; ++i) {
    if (!(fields >> anValues[i])) return false;
  }
  return true;
}

// Reads the "name: v1 ... vn" entries (nCount values) of a paper file after
// nHeaderWords words of header. The first entry of a name counts: fnStore
// puts its values into the catalog entry and pbHas marks them as read. False
// when the file cannot be opened.
bool ReadEntries(const std::string& strPath, int nHeaderWords, int nCount, bool PaperEntry::*pbHas,
                 void (*fnStore)(PaperEntry*, const int*), PaperCatalog* pCatalog) {
  std::ifstream stream(strPath);
  if (!stream) return false;
  std::string strWord;
  for (int i = 0; i < nHeaderWords && stream >> strWord; ++i) {
  }
  std::string strLine;
  while (std::getline(stream, strLine)) {
    std::string strName;
    int anValues[kMaxValues];
    if (!ParseEntry(strLine, &strName, anValues, nCount)) continue;
    PaperEntry& entry = (*pCatalog)[strName];
    if (entry.*pbHas) continue;
    fnStore(&entry, anValues);
    entry.*pbHas = true;
  }
  return true;
}

bool ReadPaperInfo(const std::string& strPath, PaperCatalog* pCatalog) {
  return ReadEntries(
      strPath, kPaperInfoHeaderWords, 2, &PaperEntry::bHasPixels,
      [](PaperEntry* pEntry, const int* anValues) {
        pEntry->nPixelWidth = anValues[0];
        pEntry->nPixelHeight = anValues[1];
      },
      pCatalog);
}

bool ReadDimensions(const std::string& strPath, PaperCatalog* pCatalog) {
  return ReadEntries(
      strPath, 0, 2, &PaperEntry::bHasDimension,
      [](PaperEntry* pEntry, const int* anValues) {
        pEntry->nWidth = anValues[0];
        pEntry->nHeight = anValues[1];
      },
      pCatalog);
}

bool ReadAreas(const std::string& strPath, PaperCatalog* pCatalog) {
  return ReadEntries(
      strPath, 0, 4, &PaperEntry::bHasArea,
      [](PaperEntry* pEntry, const int* anValues) {
        for (int i = 0; i < 4; ++i) pEntry->anArea[i] = anValues[i];
      },
      pCatalog);
}

}  // namespace

bool ReadPaperCatalog(const std::string& strDirectory, PaperCatalog* pCatalog,
                      std::string* pstrError) {
  const std::string strInfo = strDirectory + "paperinfij2";
  const std::string strDimension = strDirectory + "PaperDimension";
  const std::string strArea = strDirectory + "ImagingArea";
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

bool ReadPaperResolution(const std::string& strDirectory, int* pnDpi) {
  std::ifstream stream(strDirectory + "paperinfij2");
  std::string strWord;
  for (int i = 0; i < kPaperInfoHeaderWords && stream >> strWord; ++i) {
  }
  if (!stream) return false;
  constexpr char kSuffix[] = "dpi";
  constexpr size_t kSuffixLength = sizeof kSuffix - 1;
  constexpr size_t kDigitsMax = 5;
  if (strWord.size() <= kSuffixLength || strWord.size() > kSuffixLength + kDigitsMax ||
      strWord.compare(strWord.size() - kSuffixLength, kSuffixLength, kSuffix) != 0) {
    return false;
  }
  int nDpi = 0;
  for (size_t i = 0; i + kSuffixLength < strWord.size(); ++i) {
    if (strWord[i] < '0' || strWord[i] > '9') return false;
    nDpi = nDpi * 10 + (strWord[i] - '0');
  }
  if (nDpi <= 0) return false;
  *pnDpi = nDpi;
  return true;
}
