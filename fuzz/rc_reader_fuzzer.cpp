// Fuzzes the settings file reader: the bytes are the settings file. After
// every read the table must still be consistent: a terminated printer name,
// each list parameter on a real item (or none), the result one of 0 and 5.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fuzz_scratch.h"
#include "vxfiletool.h"

namespace {

void CheckTable(const RcInfo* pRcInfo) {
  if (std::memchr(pRcInfo->szPrinterName, '\0', sizeof pRcInfo->szPrinterName) == nullptr)
    std::abort();
  for (int i = 0; i < kParamCount; ++i) {
    const Param& stParam = pRcInfo->pParams[i];
    if (!IsListParam(i)) continue;
    if (stParam.nIndex < -1 || stParam.nIndex >= stParam.nItemCount) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  static const std::string sPath = fuzz::ScratchPath("vxFUZZrc");
  fuzz::WriteScratchFile(sPath, pData, nSize);
  RcInfo* pRcInfo = GetProgramRcInfo();
  ResetRcInfo(pRcInfo);
  int nResult = ReadRcFile(sPath.c_str(), pRcInfo);
  if (nResult != 0 && nResult != 5) std::abort();
  CheckTable(pRcInfo);
  // The settings must still be readable the way both programs read them.
  for (int i = 0; i < kParamCount; ++i) {
    if (IsListParam(i) && pRcInfo->pParams[i].nIndex >= 0) GetPjpInnerValue(i, pRcInfo);
  }
  return 0;
}
