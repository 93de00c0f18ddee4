// Lookups in the settings table: inner values, current item values, switches
// and the current value of a parameter as text.
#undef NDEBUG  // the lookups' assertions guard programming errors in every build
#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstring>

#include "vxfiletool.h"

namespace {

// Parameters of a table that may be scanned: its own count, never more than
// the records every table holds.
int ScanCount(const RcInfo* pRcInfo) {
  return std::clamp(static_cast<int>(pRcInfo->nParamCount), 0, kParamCount);
}

bool HasSelectedItem(const Param& stParam) {
  return stParam.ppszItemValue != nullptr && stParam.nIndex >= 0 &&
         stParam.nIndex < stParam.nItemCount && stParam.nIndex < kMaxItems;
}

// Copies pszText into pszBuf when the text is shorter than nSize - 1
// characters (the module's size rule keeps one byte spare); else -1.
int CopyIfFits(const char* pszText, char* pszBuf, int nSize) {
  int nLength = static_cast<int>(std::strlen(pszText));
  if (nLength >= nSize - 1) {
    DebugTrace("ERROR: Insufficient buffer size.\n");
    return -1;
  }
  std::memcpy(pszBuf, pszText, nLength + 1);
  return 0;
}

}  // namespace

int16_t GetPjpInnerValue(int nIndex, const RcInfo* pRcInfo) {
  assert(pRcInfo);
  assert(nIndex >= 0 && nIndex < pRcInfo->nParamCount);
  const Param* pParam = &pRcInfo->pParams[nIndex];
  if (pParam->nIndex < 0) DebugTrace("ID(%d) index(%d)\n", nIndex, pParam->nIndex);
  assert(pParam->nIndex >= 0);
  assert(pParam->pnInnerValue && pParam->nIndex < pParam->nItemCount);
  return pParam->pnInnerValue[pParam->nIndex];
}

const char* GetCurrentItemValue(const char* pszName, const RcInfo* pRcInfo) {
  assert(pRcInfo);
  if (pszName == nullptr) return nullptr;
  for (int i = 0; i < kParamCount; ++i) {
    const Param& stParam = pRcInfo->pParams[i];
    if (std::strcmp(stParam.pszName, pszName) != 0) continue;
    // Numeric parameters and lists without a selection have no item text.
    return HasSelectedItem(stParam) ? stParam.ppszItemValue[stParam.nIndex] : nullptr;
  }
  return nullptr;
}

const char* GetSettingValue(const char* pszName) {
  return GetCurrentItemValue(pszName, GetProgramRcInfo());
}

int IsSettingValue(const char* pszName, const char* pszValue) {
  if (pszName == nullptr || pszValue == nullptr) return 0;
  const char* pszCurrent = GetSettingValue(pszName);
  return pszCurrent != nullptr && std::strcmp(pszCurrent, pszValue) == 0 ? 1 : 0;
}

int FindParamByOption(const char* pszOption) {
  const RcInfo* pRcInfo = GetProgramRcInfo();
  if (pszOption == nullptr) return -1;
  for (int i = 0; i < ScanCount(pRcInfo); ++i) {
    const char* pszParamOption = pRcInfo->pParams[i].pszOption;
    if (pszParamOption != nullptr && std::strcmp(pszParamOption, pszOption) == 0) return i;
  }
  return -1;
}

int GetParamItemValue(int nIndex, const RcInfo* pRcInfo, char* pszBuf, int nSize) {
  assert(pRcInfo);
  assert(pszBuf);
  assert(nSize);
  int nType = GetParamType(nIndex, pRcInfo);
  if (nType == kTypeOther) return -1;
  const Param& stParam = pRcInfo->pParams[nIndex];
  if (nType == kTypeNumeric) {
    if (stParam.nMin > stParam.nMax || stParam.nValue < stParam.nMin ||
        stParam.nValue > stParam.nMax) {
      return -1;
    }
    char szNumber[16];
    std::snprintf(szNumber, sizeof szNumber, "%d", stParam.nValue);
    return CopyIfFits(szNumber, pszBuf, nSize);
  }
  if (stParam.ppszItemLabel == nullptr || !HasSelectedItem(stParam)) return -1;
  return CopyIfFits(stParam.ppszItemValue[stParam.nIndex], pszBuf, nSize);
}
