// Fuzzes the paper information readers. The input holds the three files
// "paperinfij2", "ImagingArea" and "PaperDimension", separated by lines
// "@@@"; its first byte picks the PageSize item to look up. The readers must
// return one of their documented codes and never touch memory they do not own.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_scratch.h"
#include "job_settings.h"
#include "vxfiletool.h"

namespace {

// Splits at the separator lines; missing parts are empty files.
void SplitFiles(const std::string& sInput, std::string asFiles[3]) {
  static const std::string kSeparator = "\n@@@\n";
  size_t nStart = 0;
  for (int i = 0; i < 3; ++i) {
    size_t nEnd = i < 2 ? sInput.find(kSeparator, nStart) : std::string::npos;
    asFiles[i] =
        sInput.substr(nStart, nEnd == std::string::npos ? std::string::npos : nEnd - nStart);
    if (nEnd == std::string::npos) break;
    nStart = nEnd + kSeparator.size();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  if (nSize < 1) return 0;
  static const std::string sInfoPath = fuzz::ScratchPath("paperinfij2");
  std::string asFiles[3];
  SplitFiles(std::string(reinterpret_cast<const char*>(pData + 1), nSize - 1), asFiles);
  fuzz::WriteScratchFile(sInfoPath, asFiles[0]);
  fuzz::WriteScratchFile(fuzz::ScratchPath("ImagingArea"), asFiles[1]);
  fuzz::WriteScratchFile(fuzz::ScratchPath("PaperDimension"), asFiles[2]);

  RcInfo* pRcInfo = GetProgramRcInfo();
  ResetRcInfo(pRcInfo);
  Param& stPageSize = pRcInfo->pParams[kParamPageSize];
  stPageSize.nIndex = static_cast<int16_t>(pData[0] % stPageSize.nItemCount);

  PrintSettings stSettings{};
  int nInfo = ReadPaperInfo(sInfoPath.c_str(), &stSettings);
  if (nInfo != 0 && nInfo != 6 && nInfo != 7) std::abort();
  int nGeometry = ReadPaperGeometry(sInfoPath.c_str(), &stSettings, pRcInfo);
  if (nGeometry != 0 && nGeometry != 7 && nGeometry != 13 && nGeometry != 14) std::abort();
  return 0;
}
