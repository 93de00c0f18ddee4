// Applies the command line's option/value pairs to the settings table: each
// switch looked up, its value checked against what the function list enables
// (items) or allows (ranges), the first refusal reported with its code.
#include "command_parameters.h"

#include <cstring>

#include "model_paths.h"

namespace {

// Setter results of a refused value and the error codes that report them.
struct RefusalCode {
  int nResult;
  int nErrorCode;
};
constexpr RefusalCode kRefusalCodes[] = {
    {kOutOfRange, 12},
    {kNotEnabled, 11},
    {kNotFound, 2},
};

int ErrorCodeOf(int nResult) {
  for (const RefusalCode& stCode : kRefusalCodes) {
    if (stCode.nResult == nResult) return stCode.nErrorCode;
  }
  return 2;
}

// Applies one value with the setter of the parameter's class; 0, -1, -2 or -3.
int ApplyValue(int nIndex, const char* pszValue, RcInfo* pRcInfo) {
  if (IsNumericParam(nIndex)) return SetNumericalParam(nIndex, pszValue, pRcInfo, 1);
  return SelectListItem(nIndex, pszValue, pRcInfo);
}

// Reports a rejected pair under the name "switch value". A pair too long for
// that text is named by its switch alone and keeps its error code.
int ReportRejectedPair(int nErrorCode, const char* pszSwitch, const char* pszValue) {
  char szText[kToolTextSize];
  if (!FormatToolText(szText, "%s %s", pszSwitch, pszValue)) {
    ReportTooLong(pszSwitch, "option and value are", kToolTextMax);
    return nErrorCode;
  }
  return PrintErrorMessage(nErrorCode, szText);
}

}  // namespace

int ApplyCommandParameters(int argc, char* const argv[], RcInfo* pRcInfo) {
  for (int i = 1; i < argc; i += 2) {
    if (i + 1 >= argc) return PrintErrorMessage(2, nullptr);
    const char* pszSwitch = argv[i];
    const char* pszValue = argv[i + 1];
    if (std::strcmp(pszSwitch, kRcFileSwitch) == 0) continue;

    const int nIndex = FindParamByOption(pszSwitch);
    const int nResult = nIndex < 0 ? kNotFound : ApplyValue(nIndex, pszValue, pRcInfo);
    DebugTrace("ApplyCommandParameters: index(%d) nRet(%d)\n", nIndex, nResult);
    if (nResult != 0) return ReportRejectedPair(ErrorCodeOf(nResult), pszSwitch, pszValue);
  }
  return 0;
}
