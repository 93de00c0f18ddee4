// Reads a model's three paper files into one catalogue keyed by page size.
#include "paper_catalog.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <set>

#include "file_handle.h"
#include "paper_file_reader.h"

namespace {

constexpr int kAreaValues = 4;
constexpr int kSizeValues = 2;

// What the filter keeps of a number: its low 16 bits, with their sign.
int Cut16(int32_t nValue) {
  return static_cast<int16_t>(nValue);
}

// The page size an entry's name stands for: its text before the first ':'.
// The filter matches a size by its name followed by ':', so a name without
// one stands for none.
bool EntryName(const char* pszText, std::string* pstrName) {
  const char* pszColon = std::strchr(pszText, ':');
  if (pszColon == nullptr) return false;
  pstrName->assign(pszText, static_cast<size_t>(pszColon - pszText));
  return true;
}

// Reads paperinfij2 up to its end or its first malformed entry (beyond which
// the filter reads no size); the first entry of a name counts. False when
// the file cannot be read.
bool ReadPixelSizes(const std::string& strPath, PaperCatalog* pCatalog) {
  FileHandle pFile(std::fopen(strPath.c_str(), "r"));
  if (!pFile) return false;
  if (!paper_files::SkipPaperInfoHeader(pFile.get())) return !std::ferror(pFile.get());
  char szWord[paper_files::kEntryWordSize];
  while (!std::feof(pFile.get())) {
    int32_t nWidth = 0;
    int32_t nHeight = 0;
    if (paper_files::ScanPaperInfoEntry(pFile.get(), szWord, sizeof szWord, &nWidth, &nHeight) <
        3) {
      break;
    }
    std::string strName;
    if (!EntryName(szWord, &strName)) continue;
    PaperEntry& entry = (*pCatalog)[strName];
    if (entry.bHasPixels) continue;
    entry.nPixelWidth = Cut16(nWidth);
    entry.nPixelHeight = Cut16(nHeight);
    entry.bHasPixels = true;
  }
  return !std::ferror(pFile.get());
}

// One geometry file being read into the catalogue: the first line of each
// name counts, and only when it holds all its numbers (the filter refuses a
// short one).
struct GeometryReading {
  PaperCatalog* pCatalog;
  bool bArea;  // ImagingArea, else PaperDimension
  std::set<std::string> seen;
};

void ReadGeometryLine(void* pContext, const char* pszLine) {
  auto& reading = *static_cast<GeometryReading*>(pContext);
  std::string strName;
  if (!EntryName(pszLine, &strName) || !reading.seen.insert(strName).second) return;
  const int nCount = reading.bArea ? kAreaValues : kSizeValues;
  int32_t anValues[kAreaValues] = {0, 0, 0, 0};
  if (paper_files::ScanGeometryLine(pszLine, anValues, nCount) != nCount + 1) return;
  PaperEntry& entry = (*reading.pCatalog)[strName];
  if (reading.bArea) {
    for (int i = 0; i < kAreaValues; ++i) entry.anArea[i] = anValues[i];
    entry.bHasArea = true;
  } else {
    entry.nWidth = Cut16(anValues[0]);
    entry.nHeight = Cut16(anValues[1]);
    entry.bHasDimension = true;
  }
}

bool ReadGeometry(const std::string& strPath, bool bArea, PaperCatalog* pCatalog) {
  FileHandle pFile(std::fopen(strPath.c_str(), "r"));
  if (!pFile) return false;
  GeometryReading reading{pCatalog, bArea, {}};
  paper_files::ForEachGeometryLine(pFile.get(), ReadGeometryLine, &reading);
  return !std::ferror(pFile.get());
}

}  // namespace

bool ReadPaperCatalog(const std::string& strDirectory, PaperCatalog* pCatalog,
                      std::string* pstrError) {
  const std::string strInfo = strDirectory + paper_files::kPaperInfoName;
  const std::string strDimension = strDirectory + paper_files::kPaperDimensionName;
  const std::string strArea = strDirectory + paper_files::kImagingAreaName;
  if (!ReadPixelSizes(strInfo, pCatalog)) {
    *pstrError = strInfo;
  } else if (!ReadGeometry(strDimension, false, pCatalog)) {
    *pstrError = strDimension;
  } else if (!ReadGeometry(strArea, true, pCatalog)) {
    *pstrError = strArea;
  } else {
    return true;
  }
  return false;
}

bool ReadPaperResolution(const std::string& strDirectory, int* pnDpi) {
  std::ifstream stream(strDirectory + paper_files::kPaperInfoName);
  std::string strWord;
  for (int i = 0; i < paper_files::kHeaderWordCount && stream >> strWord; ++i) {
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
