// The listing printed without option pairs: the model's file paths and every
// option switch with the items the function list enables, or its range.
#include "usage_listing.h"

#include <cstdio>

#include "model_paths.h"

namespace {

// One switch with its keyword, then its items or the numeric note.
void PrintParamUsage(const Param& stParam) {
  std::printf(" %-6s : %s\n", stParam.pszOption, stParam.pszName);
  if (stParam.nItemCount <= 0) {
    std::printf("   numerical value\n");
    return;
  }
  for (int nItem = 0; nItem < stParam.nItemCount; ++nItem) {
    std::printf("   %-9s : %s\n", stParam.ppszItemValue[nItem], stParam.ppszItemLabel[nItem]);
  }
}

}  // namespace

int PrintUsage(const char* pszProgram, const RcInfo* pRcInfo, const char* pszBaseDir) {
  char szFuncPath[kToolTextSize];
  char szRcPath[kToolTextSize];
  const char* pszPrinter = pRcInfo->szPrinterName;
  if (!BuildModelFilePath(szFuncPath, pszBaseDir, pszPrinter, "func")) {
    return ReportTooLong(pszPrinter, "function list path is", kToolTextMax);
  }
  if (!BuildModelFilePath(szRcPath, pszBaseDir, pszPrinter, "rc")) {
    return ReportTooLong(pszPrinter, "settings file path is", kToolTextMax);
  }

  std::printf("function list : %s\n", szFuncPath);
  std::printf("resource file : %s\n", szRcPath);
  std::printf("\n");
  std::printf("Usage on %s:\n", pszPrinter);
  std::printf("%s <[option command] [setting]>...\n", pszProgram);
  for (int nIndex = 0; nIndex < pRcInfo->nParamCount; ++nIndex) {
    const Param& stParam = pRcInfo->pParams[nIndex];
    if (stParam.pszOption != nullptr) PrintParamUsage(stParam);
  }
  std::printf(" %-6s \n", kRcFileSwitch);
  std::printf(" %-9s\n", "The rc file full path");
  return 0;
}
