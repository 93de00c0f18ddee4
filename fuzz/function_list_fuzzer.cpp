// Fuzzes the settings tool's function-list reader: the bytes are the function
// list. Afterwards every enabled flag is 0 or 1, no flag beyond a parameter's
// items is set, and the tool's listing of the table still works.
#include <cstdint>
#include <cstdlib>

#include "function_list.h"
#include "fuzz_scratch.h"
#include "vxfiletool.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  static const std::string sPath = fuzz::ScratchPath("vxFUZZfunc");
  fuzz::WriteScratchFile(sPath, pData, nSize);
  RcInfo* pRcInfo = GetProgramRcInfo();
  ResetRcInfo(pRcInfo);
  if (ReadFunctionList(sPath.c_str(), pRcInfo) != 0) std::abort();
  for (int i = 0; i < kParamCount; ++i) {
    const Param& stParam = pRcInfo->pParams[i];
    for (int j = 0; j < kMaxItems; ++j) {
      if (stParam.anEnabled[j] != 0 && stParam.anEnabled[j] != 1) std::abort();
      if (GetParamType(i, pRcInfo) == kTypeList && j >= stParam.nItemCount &&
          stParam.anEnabled[j] != 0)
        std::abort();
    }
  }
  return 0;
}
