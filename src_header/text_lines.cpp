// Line utilities shared by the settings file, the function list and the paper
// geometry files.
#undef NDEBUG  // the line utilities' assertions guard programming errors in every build
#include <algorithm>
#include <cassert>
#include <cstring>

#include "vxfiletool.h"

char* ReadTextLine(char* pszBuf, int nSize, FILE* pFile) {
  assert(pszBuf);
  assert(pFile);
  // A buffer with no room for a character would "read" an empty line forever.
  if (nSize < 2) return nullptr;
  if (std::fgets(pszBuf, nSize, pFile) == nullptr) return nullptr;
  char* pszNewline = std::strchr(pszBuf, '\n');
  if (pszNewline != nullptr) *pszNewline = '\0';
  return pszBuf;
}

char* StripBlanks(char* pszLine) {
  if (pszLine == nullptr) return nullptr;
  char* pszOut = pszLine;
  for (const char* pszIn = pszLine; *pszIn != '\0'; ++pszIn) {
    if (*pszIn != ' ' && *pszIn != '\t') *pszOut++ = *pszIn;
  }
  *pszOut = '\0';
  return pszLine;
}

int ParseKeyValueLine(const char* pszLine, char* pszValue) {
  assert(pszLine);
  assert(pszValue);
  const char* pszEquals = std::strchr(pszLine, '=');
  if (pszEquals == nullptr) return -2;

  // The value buffer holds kLineSize bytes; a longer value is cut.
  const char* pszValueText = pszEquals + 1;
  std::size_t nValueLength = std::min(std::strlen(pszValueText), std::size_t{kLineSize - 1});
  std::memcpy(pszValue, pszValueText, nValueLength);
  pszValue[nValueLength] = '\0';

  const RcInfo* pRcInfo = GetProgramRcInfo();
  std::size_t nKeyLength = static_cast<std::size_t>(pszEquals - pszLine);
  int nCount = std::clamp(static_cast<int>(pRcInfo->nParamCount), 0, kParamCount);
  for (int i = 0; i < nCount; ++i) {
    const char* pszName = pRcInfo->pParams[i].pszName;
    if (std::strncmp(pszName, pszLine, nKeyLength) == 0 && pszName[nKeyLength] == '\0') return i;
  }
  return -1;
}
