// Reads a model's function list into the settings table: the enabled items of
// list settings and the ranges of numeric settings in "[SelectionItem]"
// sections.
#include "function_list.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

#include "file_handle.h"

namespace {

constexpr char kSelectionHeader[] = "[SelectionItem]";

// Sets the enabled flag of the first item whose value equals the nLength
// characters at pszEntry; an entry that names no item is passed over.
void EnableItem(Param* pParam, const char* pszEntry, size_t nLength) {
  for (int nItem = 0; nItem < pParam->nItemCount && nItem < kMaxItems; ++nItem) {
    const char* pszValue = pParam->ppszItemValue[nItem];
    if (std::strlen(pszValue) == nLength && std::strncmp(pszValue, pszEntry, nLength) == 0) {
      pParam->anEnabled[nItem] = 1;
      return;
    }
  }
}

// Marks the items of "{a,b,...}". Entries end at a ',' or, for the last one,
// at a '}'; text after the last ',' without a '}' is not an entry.
void MarkListedItems(Param* pParam, const char* pszValue) {
  const char* pszCursor = pszValue + 1;
  for (;;) {
    const char* pszEnd = std::strchr(pszCursor, ',');
    const bool bLast = pszEnd == nullptr;
    if (bLast) pszEnd = std::strchr(pszCursor, '}');
    if (pszEnd == nullptr) return;
    EnableItem(pParam, pszCursor, static_cast<size_t>(pszEnd - pszCursor));
    if (bLast) return;
    pszCursor = pszEnd + 1;
  }
}

bool FitsInt16(int32_t nValue) {
  return nValue >= INT16_MIN && nValue <= INT16_MAX;
}

// Reads {"min~max"} (bounds in either order) into the parameter's range.
// The conversion stops at the '~' and at the closing quote, so each bound is
// converted from its own text only.
void ReadRange(Param* pParam, const char* pszValue) {
  if (pszValue[1] != '"') return;
  const char* pszTilde = std::strchr(pszValue + 1, '~');
  if (pszTilde == nullptr || std::strchr(pszTilde + 1, '"') == nullptr) return;
  const int32_t nFirst = ConvertDecimal(pszValue + 2);
  const int32_t nSecond = ConvertDecimal(pszTilde + 1);
  if (!FitsInt16(nFirst) || !FitsInt16(nSecond)) return;
  pParam->nMin = static_cast<int16_t>(nFirst < nSecond ? nFirst : nSecond);
  pParam->nMax = static_cast<int16_t>(nFirst < nSecond ? nSecond : nFirst);
}

// Applies one cleaned "key=value" line of a selection section.
void ApplySelectionLine(const char* pszLine, RcInfo* pRcInfo) {
  char szValue[kLineSize] = "";
  const int nIndex = ParseKeyValueLine(pszLine, szValue);
  if (nIndex < 0 || nIndex >= pRcInfo->nParamCount || szValue[0] != '{') return;
  const int nType = GetParamType(nIndex, pRcInfo);
  if (nType == kTypeList) {
    MarkListedItems(&pRcInfo->pParams[nIndex], szValue);
  } else if (nType == kTypeNumeric) {
    ReadRange(&pRcInfo->pParams[nIndex], szValue);
  }
}

}  // namespace

int ReadFunctionList(const char* pszPath, RcInfo* pRcInfo) {
  FileHandle pFile(std::fopen(pszPath, "r"));
  if (!pFile) return PrintErrorMessage(1, pszPath);

  bool bInSection = false;
  char szLine[kLineSize];
  while (ReadTextLine(szLine, sizeof szLine, pFile.get()) != nullptr) {
    StripBlanks(szLine);
    if (szLine[0] == '\0' || szLine[0] == '#') continue;
    if (szLine[0] == '[') {
      bInSection = std::strcmp(szLine, kSelectionHeader) == 0;
      continue;
    }
    if (bInSection) ApplySelectionLine(szLine, pRcInfo);
  }
  // A file that opens but cannot be read (a directory, an I/O error) is not
  // a list that enables nothing: it is reported like one that cannot be
  // opened, instead of refusing every value as not offered.
  if (std::ferror(pFile.get())) return PrintErrorMessage(1, pszPath);
  return 0;
}
