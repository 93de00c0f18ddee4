// The setters that change a parameter's current item or number from a text.
#undef NDEBUG  // the setters' assertions guard programming errors in every build
#include <algorithm>
#include <cassert>
#include <cstring>

#include "vxfiletool.h"

namespace {

Param& ParamAt(int nIndex, RcInfo* pRcInfo) {
  assert(pRcInfo);
  assert(nIndex >= 0 && nIndex < pRcInfo->nParamCount && nIndex < kParamCount);
  return pRcInfo->pParams[nIndex];
}

// First item whose value equals pszValue exactly, or -1.
int FindItem(const Param& stParam, const char* pszValue) {
  if (pszValue == nullptr || stParam.ppszItemValue == nullptr) return -1;
  int nCount = std::min(static_cast<int>(stParam.nItemCount), kMaxItems);
  for (int i = 0; i < nCount; ++i) {
    if (std::strcmp(stParam.ppszItemValue[i], pszValue) == 0) return i;
  }
  return -1;
}

}  // namespace

int SelectListItem(int nIndex, const char* pszValue, RcInfo* pRcInfo) {
  return SetListParam(nIndex, pszValue, pRcInfo, 1);
}

int SetListParam(int nIndex, const char* pszValue, RcInfo* pRcInfo, int nCheck) {
  Param& stParam = ParamAt(nIndex, pRcInfo);
  int nItem = FindItem(stParam, pszValue);
  if (nItem < 0) return kNotFound;
  // With the check on, only the first item of that value counts; a refused
  // item leaves the parameter without a selection.
  if (nCheck != 0 && stParam.anEnabled[nItem] != 1) {
    stParam.nIndex = -1;
    return kNotEnabled;
  }
  stParam.nIndex = static_cast<int16_t>(nItem);
  return 0;
}

int SetNumericalParam(int nIndex, const char* pszValue, RcInfo* pRcInfo, int nCheck) {
  Param& stParam = ParamAt(nIndex, pRcInfo);
  int32_t nNumber = ConvertDecimal(pszValue);
  int nResult = 0;
  if (nCheck != 0 && (nNumber < stParam.nMin || nNumber > stParam.nMax)) {
    nResult = kOutOfRange;
  } else {
    stParam.nValue = static_cast<int16_t>(nNumber);  // the low 16 bits
  }
  DebugTrace("SetNumericalParam: check(%d) index(%d) val(%d) min(%d) max(%d) nResult(%d)\n", nCheck,
             nIndex, nNumber, stParam.nMin, stParam.nMax, nResult);
  return nResult;
}
