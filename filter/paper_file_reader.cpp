// The scanning rules of the model's paper files, shared by the filter's
// geometry reader and the paper catalogue of the other programs.
#include "paper_file_reader.h"

#include <cctype>
#include <cstring>
#include <string>

#include "vxfiletool.h"

namespace paper_files {
namespace {

constexpr char kBlanks[] = " \t\n\v\f\r";

// Reads one white-space separated word into a buffer of nSize bytes. A longer
// word is cut: its remaining characters are consumed and dropped. False when
// no word could be read.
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

// Reads a decimal number as formatted input reads one: white space, an
// optional sign, then digits up to the first other character, which is left
// unread. Saturates beyond 32 bits. False when no digit follows.
bool ScanNumber(FILE* pFile, int32_t* pnValue) {
  SkipWhiteSpace(pFile);
  std::string strText;
  int c = std::fgetc(pFile);
  if (c == '+' || c == '-') {
    strText.push_back(static_cast<char>(c));
    c = std::fgetc(pFile);
  }
  bool bDigits = false;
  for (; c != EOF && std::isdigit(c); c = std::fgetc(pFile)) {
    // Digits beyond the first twelve cannot change a saturated value.
    if (strText.size() < 12) strText.push_back(static_cast<char>(c));
    bDigits = true;
  }
  if (c != EOF) std::ungetc(c, pFile);
  if (!bDigits) return false;
  *pnValue = ConvertDecimal(strText.c_str());
  return true;
}

// Like ScanNumber on text: *pnConsumed gets the characters taken.
bool ParseNumber(const char* pszText, int32_t* pnValue, size_t* pnConsumed) {
  const char* p = pszText + std::strspn(pszText, kBlanks);
  const char* pszStart = p;
  if (*p == '+' || *p == '-') ++p;
  if (!std::isdigit(static_cast<unsigned char>(*p))) return false;
  while (std::isdigit(static_cast<unsigned char>(*p))) ++p;
  *pnValue = ConvertDecimal(pszStart);
  *pnConsumed = static_cast<size_t>(p - pszText);
  return true;
}

}  // namespace

bool NamesPaper(const char* pszText, const char* pszName) {
  const size_t nLength = std::strlen(pszName);
  return std::strncmp(pszText, pszName, nLength) == 0 && pszText[nLength] == ':';
}

bool SkipPaperInfoHeader(FILE* pFile) {
  char szHeaderWord[kHeaderWordSize];
  for (int i = 0; i < kHeaderWordCount; ++i) {
    if (!ScanWord(pFile, szHeaderWord, kHeaderWordSize)) return false;
  }
  SkipWhiteSpace(pFile);
  return true;
}

int ScanPaperInfoEntry(FILE* pFile, char* pszWord, int nWordSize, int32_t* pnWidth,
                       int32_t* pnHeight) {
  int nFields = 0;
  if (ScanWord(pFile, pszWord, nWordSize)) ++nFields;
  if (nFields == 1 && ScanNumber(pFile, pnWidth)) ++nFields;
  if (nFields == 2 && ScanNumber(pFile, pnHeight)) ++nFields;
  SkipWhiteSpace(pFile);
  return nFields;
}

int ScanGeometryLine(const char* pszLine, int32_t* anValues, int nCount) {
  const char* pszPos = pszLine + std::strspn(pszLine, kBlanks);
  if (*pszPos == '\0') return 0;
  pszPos += std::strcspn(pszPos, kBlanks);
  int nFields = 1;
  for (int i = 0; i < nCount; ++i) {
    size_t nConsumed = 0;
    if (!ParseNumber(pszPos, &anValues[i], &nConsumed)) break;
    pszPos += nConsumed;
    ++nFields;
  }
  return nFields;
}

int FindGeometryLine(FILE* pFile, const char* pszName, int32_t* anValues, int nCount) {
  char szLine[kLineSize];
  while (ReadTextLine(szLine, sizeof(szLine), pFile) != nullptr) {
    if (NamesPaper(szLine, pszName)) return ScanGeometryLine(szLine, anValues, nCount);
  }
  return -1;
}

void ForEachGeometryLine(FILE* pFile, void (*fnLine)(void* pContext, const char* pszLine),
                         void* pContext) {
  char szLine[kLineSize];
  while (ReadTextLine(szLine, sizeof(szLine), pFile) != nullptr) fnLine(pContext, szLine);
}

}  // namespace paper_files
