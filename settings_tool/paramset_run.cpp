// One run of the settings tool: the model name from the program name, the
// function list and the settings file read, then the usage listing or the
// option pairs applied and the settings file rewritten.
#include "paramset_run.h"

#include <cstdio>
#include <cstring>

#include "command_parameters.h"
#include "function_list.h"
#include "model_paths.h"
#include "rc_writer.h"
#include "usage_listing.h"
#include "vxfiletool.h"

namespace {

constexpr char kProgramPrefix[] = "paramset_";
constexpr int kModelNameMax = kNameSize - 1;
// An "-rcfile" path must leave room for its backup name within the limit.
constexpr int kRcFilePathMax = kToolTextMax - (sizeof kBackupSuffix - 1);

// Copies the model name that follows the prefix in argv[0] into both name
// fields. Returns 0, 1 ("No printer!") or 2 (name too long).
int TakeModelName(const char* pszProgram, RcInfo* pRcInfo) {
  const char* pszPrefix = std::strstr(pszProgram, kProgramPrefix);
  if (pszPrefix == nullptr) {
    std::printf("No printer!\n");
    return 1;
  }
  const char* pszModel = pszPrefix + sizeof kProgramPrefix - 1;
  if (std::strlen(pszModel) > static_cast<size_t>(kModelNameMax)) {
    return ReportTooLong(pszModel, "model name is", kModelNameMax);
  }
  std::snprintf(pRcInfo->szModelName, kNameSize, "%s", pszModel);
  std::snprintf(pRcInfo->szPrinterName, kNameSize, "%s", pszModel);
  return 0;
}

// The "-rcfile" scan: every switch position (1, 3, ...) followed by a value
// counts, the last one wins. Returns 0, or 2 for a path that is too long.
int ScanRcFileSwitch(int argc, char* const argv[], char* pszRcPath) {
  if (argc < 3) return 0;
  for (int i = 1; i < argc - 1; i += 2) {
    if (std::strcmp(argv[i], kRcFileSwitch) != 0) continue;
    if (std::strlen(argv[i + 1]) > static_cast<size_t>(kRcFilePathMax)) {
      return ReportTooLong(kRcFileSwitch, "path is", kRcFilePathMax);
    }
    std::snprintf(pszRcPath, kToolTextSize, "%s", argv[i + 1]);
  }
  return 0;
}

}  // namespace

int RunParamset(int argc, char* const argv[], const char* pszBaseDir) {
  if (argc < 1 || argv[0] == nullptr) return PrintErrorMessage(2, nullptr);
  RcInfo* pRcInfo = GetProgramRcInfo();
  int nResult = TakeModelName(argv[0], pRcInfo);
  if (nResult != 0) return nResult;
  const char* pszModel = pRcInfo->szModelName;

  char szFuncPath[kToolTextSize];
  if (!BuildModelFilePath(szFuncPath, pszBaseDir, pszModel, "func")) {
    return ReportTooLong(pszModel, "function list path is", kToolTextMax);
  }
  nResult = ReadFunctionList(szFuncPath, pRcInfo);
  if (nResult != 0) return nResult;

  char szRcPath[kToolTextSize];
  if (!BuildModelFilePath(szRcPath, pszBaseDir, pszModel, "rc")) {
    return ReportTooLong(pszModel, "settings file path is", kToolTextMax);
  }
  nResult = ScanRcFileSwitch(argc, argv, szRcPath);
  if (nResult != 0) return nResult;
  nResult = ReadRcFile(szRcPath, pRcInfo);
  if (nResult != 0) return nResult;

  if (argc == 1) return PrintUsage(argv[0], pRcInfo, pszBaseDir);
  if (argc == 2 || argc % 2 == 0) return PrintErrorMessage(2, nullptr);
  nResult = ApplyCommandParameters(argc, argv, pRcInfo);
  if (nResult != 0) return nResult;
  return WriteRcFile(szRcPath, pRcInfo);
}
