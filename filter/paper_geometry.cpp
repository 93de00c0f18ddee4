// The paper information files of a model: "paperinfij2" (page image size in
// pixels) and, in the same directory, "ImagingArea" (printable area) and
// "PaperDimension" (paper size in points).
#include <array>
#include <cstdio>
#include <cstring>
#include <string>

#include "file_handle.h"
#include "job_settings.h"

namespace {

constexpr char kPaperInfoName[] = "paperinfij2";
constexpr char kImagingAreaName[] = "ImagingArea";
constexpr char kPaperDimensionName[] = "PaperDimension";

// Word buffers of the paperinfij2 reader: header words and entry names.
constexpr int kHeaderWordSize = 64;
constexpr int kEntryWordSize = 1025;
constexpr int kHeaderWordCount = 4;

// Reads one white-space separated word with formatted input into a buffer of
// nSize bytes. A longer word is cut: its remaining characters are consumed and
// dropped. False when no word could be read (end of file).
bool ScanWord(FILE* pFile, char* pszWord, int nSize) {
  char szFormat[16];
  std::snprintf(szFormat, sizeof(szFormat), "%%%ds", nSize - 1);
  if (std::fscanf(pFile, szFormat, pszWord) != 1) return false;
  (void)std::fscanf(pFile, "%*[^ \t\n\v\f\r]");
  return true;
}

// Consumes any run of white space, line ends included.
void SkipWhiteSpace(FILE* pFile) {
  (void)std::fscanf(pFile, " ");
}

// True when the text begins with the page size name followed by ':'.
bool NamesPaper(const char* pszText, const char* pszName) {
  const size_t nLength = std::strlen(pszName);
  return std::strncmp(pszText, pszName, nLength) == 0 && pszText[nLength] == ':';
}

// Reads one entry "name w h" of paperinfij2: the number of fields converted.
int ScanPaperInfoEntry(FILE* pFile, char* pszWord, int* pnWidth, int* pnHeight) {
  int nFields = 0;
  if (ScanWord(pFile, pszWord, kEntryWordSize)) ++nFields;
  if (nFields == 1 && std::fscanf(pFile, "%d", pnWidth) == 1) ++nFields;
  if (nFields == 2 && std::fscanf(pFile, "%d", pnHeight) == 1) ++nFields;
  SkipWhiteSpace(pFile);
  return nFields;
}

// Scans a geometry line "name<ws>n1<ws>n2...": the number of fields converted,
// the leading name counted, as formatted input with "%s\t%d..." would give.
// At most nCount numbers are stored into anValues.
int ScanGeometryLine(const char* pszLine, int* anValues, int nCount) {
  const char* pszPos = pszLine + std::strspn(pszLine, " \t\n\v\f\r");
  if (*pszPos == '\0') return 0;
  pszPos += std::strcspn(pszPos, " \t\n\v\f\r");
  int nFields = 1;
  for (int i = 0; i < nCount; ++i) {
    int nConsumed = 0;
    if (std::sscanf(pszPos, " %d%n", &anValues[i], &nConsumed) != 1) break;
    pszPos += nConsumed;
    ++nFields;
  }
  return nFields;
}

// Reads the file line by line up to the first line that names the paper and
// scans it. Returns the fields converted, -1 when no line names the paper.
int FindGeometryLine(FILE* pFile, const char* pszName, int* anValues, int nCount) {
  char szLine[kLineSize];
  while (ReadTextLine(szLine, sizeof(szLine), pFile) != nullptr) {
    if (NamesPaper(szLine, pszName)) return ScanGeometryLine(szLine, anValues, nCount);
  }
  return -1;
}

int16_t Difference16(int nMinuend, int nSubtrahend) {
  return static_cast<int16_t>(static_cast<int16_t>(nMinuend) - static_cast<int16_t>(nSubtrahend));
}

}  // namespace

int ReadPaperInfo(const char* pszPath, PrintSettings* pSettings) {
  const char* pszName = GetSettingValue("PageSize");
  if (pszName == nullptr) pszName = "";
  if (pszPath == nullptr) return PrintErrorMessage(1, nullptr);

  FileHandle pFile(std::fopen(pszPath, "r"));
  if (!pFile) return PrintErrorMessage(1, pszPath);

  // A file that opens but cannot be read (a directory, an I/O error) is
  // reported like one that cannot be opened, not as a malformed one.
  auto Malformed = [&]() {
    return std::ferror(pFile.get()) ? PrintErrorMessage(1, pszPath) : PrintErrorMessage(6, pszName);
  };
  char szHeaderWord[kHeaderWordSize];
  for (int i = 0; i < kHeaderWordCount; ++i) {
    if (!ScanWord(pFile.get(), szHeaderWord, kHeaderWordSize)) return Malformed();
  }
  SkipWhiteSpace(pFile.get());

  char szWord[kEntryWordSize];
  while (!std::feof(pFile.get())) {
    int nWidth = 0;
    int nHeight = 0;
    if (ScanPaperInfoEntry(pFile.get(), szWord, &nWidth, &nHeight) < 3) return Malformed();
    if (NamesPaper(szWord, pszName)) {
      const auto nWidth16 = static_cast<int16_t>(nWidth);
      const auto nHeight16 = static_cast<int16_t>(nHeight);
      // A page without pixels cannot be printed: such an entry is as
      // malformed as one without numbers, and is refused before any output.
      if (nWidth16 <= 0 || nHeight16 <= 0) return PrintErrorMessage(6, pszName);
      pSettings->nPixelWidth = nWidth16;
      pSettings->nPixelHeight = nHeight16;
      return 0;
    }
  }
  return PrintErrorMessage(7, pszName);
}

int ReadPaperGeometry(const char* pszPath, PrintSettings* pSettings, const RcInfo* pRcInfo) {
  const char* pszName = GetCurrentItemValue("PageSize", pRcInfo);
  if (pszName == nullptr) pszName = "";
  if (pszPath == nullptr) return PrintErrorMessage(1, nullptr);

  // The other two files stand where the path names "paperinfij2", with the
  // same prefix ("/x/my_paperinfij2.txt" gives "/x/my_ImagingArea"). A path
  // without that name gives no place to look: reported as unopenable.
  const std::string strPath(pszPath);
  const size_t nCut = strPath.find(kPaperInfoName);
  if (nCut == std::string::npos) return PrintErrorMessage(1, pszPath);
  const std::string strImagingArea = strPath.substr(0, nCut) + kImagingAreaName;
  const std::string strPaperDimension = strPath.substr(0, nCut) + kPaperDimensionName;

  std::array<int, 4> anArea = {0, 0, 0, 0};
  int nResult = 7;
  {
    FileHandle pFile(std::fopen(strImagingArea.c_str(), "r"));
    if (!pFile) return PrintErrorMessage(1, strImagingArea.c_str());
    const int nFields = FindGeometryLine(pFile.get(), pszName, anArea.data(), 4);
    // A file that opens but cannot be read (a directory, an I/O error) is not
    // a file without the entry: it is reported like one that cannot be opened.
    if (nFields < 0 && std::ferror(pFile.get())) {
      return PrintErrorMessage(1, strImagingArea.c_str());
    }
    if (nFields >= 0 && nFields < 5) return 13;
    if (nFields == 5) {
      pSettings->nAreaLeft = static_cast<int16_t>(anArea[0]);
      nResult = 0;
    }
  }

  FileHandle pFile(std::fopen(strPaperDimension.c_str(), "r"));
  if (!pFile) return PrintErrorMessage(1, strPaperDimension.c_str());
  std::array<int, 2> anSize = {0, 0};
  const int nFields = FindGeometryLine(pFile.get(), pszName, anSize.data(), 2);
  if (nFields < 0 && std::ferror(pFile.get())) {
    return PrintErrorMessage(1, strPaperDimension.c_str());
  }
  if (nFields < 0) return nResult == 7 ? PrintErrorMessage(7, pszName) : nResult;
  if (nFields < 3) return PrintErrorMessage(14, pszName);

  pSettings->nPaperWidth = static_cast<int16_t>(anSize[0]);
  pSettings->nPaperHeight = static_cast<int16_t>(anSize[1]);
  pSettings->nAreaWidth = Difference16(anSize[0], anArea[0]);
  pSettings->nAreaTop = Difference16(anSize[1], anArea[3]);
  pSettings->nAreaHeight = Difference16(anSize[1], anArea[1]);
  return 0;
}
