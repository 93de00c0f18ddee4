// The settings file reader: a "[printer]" section header followed by
// "key=value" lines, applied to the table line by line.
#undef NDEBUG  // the reader's assertions guard programming errors in every build
#include <cassert>
#include <cstring>
#include <memory>

#include "file_handle.h"
#include "vxfiletool.h"

namespace {

constexpr int kFileNotOpened = 1;
constexpr int kInvalidPrinterName = 5;

// Stores the name of a header line ("[name]", "[name" or "[name]rest") in the
// table; false when the name is empty or does not fit its 32-byte field.
bool StoreHeaderName(const char* pszLine, RcInfo* pRcInfo) {
  const char* pszName = pszLine + 1;
  std::size_t nLength = std::strcspn(pszName, "]");
  if (nLength == 0 || nLength >= sizeof pRcInfo->szPrinterName) return false;
  std::memcpy(pRcInfo->szPrinterName, pszName, nLength);
  pRcInfo->szPrinterName[nLength] = '\0';
  return true;
}

// Applies one "key=value" line; lines that name no parameter are ignored, and
// so are the setters' refusals: the file is trusted, checks are off.
void ApplySettingLine(const char* pszLine, RcInfo* pRcInfo) {
  char szValue[kLineSize];
  int nIndex = ParseKeyValueLine(pszLine, szValue);
  if (IsListParam(nIndex)) {
    SetListParam(nIndex, szValue, pRcInfo, 0);
  } else if (IsNumericParam(nIndex)) {
    SetNumericalParam(nIndex, szValue, pRcInfo, 0);
  }
}

}  // namespace

int ReadRcFile(const char* pszPath, RcInfo* pRcInfo) {
  assert(pRcInfo);
  FileHandle pFile(pszPath != nullptr ? std::fopen(pszPath, "r") : nullptr);
  if (!pFile) return PrintErrorMessage(kFileNotOpened, pszPath);

  bool bHeaderSeen = false;
  char szLine[kLineSize];
  while (ReadTextLine(szLine, sizeof szLine, pFile.get()) != nullptr) {
    StripBlanks(szLine);
    if (szLine[0] == '\0' || szLine[0] == '#') continue;
    bool bValid;
    if (szLine[0] == '[') {
      bValid = !bHeaderSeen && StoreHeaderName(szLine, pRcInfo);
      bHeaderSeen = true;
    } else {
      bValid = bHeaderSeen;
      if (bValid) ApplySettingLine(szLine, pRcInfo);
    }
    if (!bValid) {
      pFile.reset();
      return PrintErrorMessage(kInvalidPrinterName, nullptr);
    }
  }
  // A read error (a directory, a failing disk) is not the end of the file:
  // the settings would be silently incomplete.
  if (std::ferror(pFile.get())) return PrintErrorMessage(kFileNotOpened, pszPath);
  return 0;
}
