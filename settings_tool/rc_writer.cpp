// Writes the settings table back as a settings file: the section header with
// the printer name, then one "keyword=value" line per parameter.
#include "rc_writer.h"

#undef NDEBUG  // a list parameter without a selection must never be written
#include <unistd.h>

#include <cassert>
#include <string>

#include "file_replace.h"
#include "model_paths.h"

namespace {

// One "key=value" line for parameter nIndex: the selected item's value for
// a list parameter, the signed number for a numeric one.
void AppendParamLine(const Param& stParam, int nIndex, std::string* pstrOut) {
  *pstrOut += stParam.pszName;
  *pstrOut += '=';
  if (IsNumericParam(nIndex)) {
    *pstrOut += std::to_string(stParam.nValue);
  } else {
    assert(stParam.nIndex >= 0 && stParam.nIndex < stParam.nItemCount);
    *pstrOut += stParam.ppszItemValue[stParam.nIndex];
  }
  *pstrOut += '\n';
}

std::string FormatRcContents(const RcInfo* pRcInfo) {
  std::string strOut = "[";
  strOut += pRcInfo->szPrinterName;
  strOut += "]\n";
  for (int nIndex = 0; nIndex < pRcInfo->nParamCount; ++nIndex) {
    AppendParamLine(pRcInfo->pParams[nIndex], nIndex, &strOut);
  }
  return strOut;
}

}  // namespace

int WriteRcFile(const char* pszPath, const RcInfo* pRcInfo) {
  char szBackup[kToolTextSize];
  if (!FormatToolText(szBackup, "%s%s", pszPath, kBackupSuffix)) {
    ReportTooLong(pszPath, "backup path is", kToolTextMax);
    return 1;
  }
  const std::string strContents = FormatRcContents(pRcInfo);

  if (!MakeBackup(pszPath, szBackup)) return PrintErrorMessage(1, szBackup);
  if (!ReplaceFileContents(pszPath, strContents, kRcFileMode)) {
    ::unlink(szBackup);
    return PrintErrorMessage(1, pszPath);
  }
  ::unlink(szBackup);
  return 0;
}
