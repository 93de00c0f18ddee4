// Fuzzes the page input: the PPM header parser and the page reader with its
// copy spool, on an arbitrary input stream read from a file as the filter
// reads its input. Every page handed to the page operations must hold exactly
// the input's pixel bytes (white where the input ends early; fitted to the
// paper when a plain header gives another size), every
// replayed copy must equal the first, and no band buffer or spool file may
// outlive its page.
//
// Input: byte 0 is the page width in pixels (0 to 31), byte 1 the height
// (0 to 31; bit 7 makes it negative), byte 2 the number of copies (1 to 3);
// the rest is the page stream.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "copy_spool.h"
#include "fuzz_scratch.h"
#include "input_stream.h"
#include "job_driver.h"
#include "page_input.h"
#include "ppm_reference.h"

namespace {

constexpr size_t kMaxPages = 16;

std::vector<std::vector<uint8_t>> g_vBands;  // bands handed to the page body, in order
int g_nPageStarts = 0;

int16_t RecordPageStart(JobSettings*, PageState*) {
  ++g_nPageStarts;
  return 0;
}

int16_t RecordPageBody(JobSettings* pJob, PageState*) {
  const PrintSettings& st = pJob->stSettings;
  if (pBandBuffer == nullptr) std::abort();
  if (nBandBufferSize != st.nBytesPerLine * st.nPixelHeight) std::abort();
  g_vBands.emplace_back(pBandBuffer, pBandBuffer + nBandBufferSize);
  return 0;
}

void SetUpJob(JobSettings* pJob, PageState* pState, PageWork* pWork, const uint8_t* pData) {
  int nWidth = pData[0] % 32;
  int nHeight = pData[1] % 32;
  if ((pData[1] & 0x80) != 0) nHeight = -nHeight;
  pJob->stSettings.nPixelWidth = static_cast<int16_t>(nWidth);
  pJob->stSettings.nPixelHeight = static_cast<int16_t>(nHeight);
  pJob->stSettings.nBytesPerLine = int64_t{nWidth} * 3;
  pState->nBandHeight = static_cast<int16_t>(nHeight);
  pState->pPageWork = pWork;
  g_stPrinterOps = {};
  g_stPrinterOps.pfnPageStart = RecordPageStart;
  g_stPrinterOps.pfnPageBody = RecordPageBody;
}

// Reads the first copy of the current page (spooling it when there are
// further copies) and replays the others; checks what reached the page body.
void EmitCopies(JobSettings* pJob, PageState* pState, int nCopies,
                const fuzz::ReferencePage* pExpected) {
  size_t nBandsBefore = g_vBands.size();
  nTempFd = nCopies > 1 ? OpenUnnamedSpool() : -1;
  if (nCopies > 1 && nTempFd < 0) std::abort();
  for (nCopyIndex = 0; nCopyIndex < nCopies; ++nCopyIndex) {
    if (nCopyIndex > 0 && nTempFd >= 0) lseek(nTempFd, 0, SEEK_SET);
    int16_t nResult = ReadPage(pJob, pState);
    if (pBandBuffer != nullptr) std::abort();  // the band outlived its page
    if (nResult != 0) break;
  }
  DropSpoolFile();
  if (pExpected == nullptr) {  // zero width or no page height: nothing is handed on
    if (g_vBands.size() != nBandsBefore) std::abort();
    return;
  }
  if (!pExpected->bHadPixels) {
    if (g_vBands.size() != nBandsBefore) std::abort();
    return;
  }
  if (g_vBands.size() != nBandsBefore + static_cast<size_t>(nCopies)) std::abort();
  for (size_t i = nBandsBefore; i < g_vBands.size(); ++i) {
    if (g_vBands[i] != pExpected->vBytes) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  if (nSize < 3) return 0;
  static const std::string sInput = fuzz::ScratchPath("input");
  static const std::string sSpoolDir = fuzz::ScratchPath("spool");
  static bool bReady = [] {
    mkdir(sSpoolDir.c_str(), 0700);
    return setenv("TMPDIR", sSpoolDir.c_str(), 1) == 0;
  }();
  if (!bReady) std::abort();

  fuzz::WriteScratchFile(sInput, pData + 3, nSize - 3);
  FILE* pInput = std::fopen(sInput.c_str(), "rb");
  if (pInput == nullptr) std::abort();
  InputReset();
  g_nCancelRequested = 0;
  g_vBands.clear();
  g_nPageStarts = 0;

  JobSettings stJob{};
  PageState stState{};
  PageWork stWork{};
  stJob.pInputFile = pInput;
  SetUpJob(&stJob, &stState, &stWork, pData);
  const int nCopies = pData[2] % 3 + 1;
  const PrintSettings& st = stJob.stSettings;
  const bool bReadsPages = st.nPixelHeight > 0 && st.nBytesPerLine > 0;

  int nLastHeader = 0;
  std::vector<fuzz::ReferencePage> vExpected;
  if (bReadsPages) {
    vExpected =
        fuzz::ReferencePages(pData + 3, nSize - 3, static_cast<uint64_t>(st.nPixelWidth),
                             static_cast<uint64_t>(st.nPixelHeight), kMaxPages, &nLastHeader);
  }
  size_t nPage = 0;
  for (; nPage < kMaxPages; ++nPage) {
    int nHeader = ReadPpmHeader(pInput);
    if (nHeader != 0) {
      if (bReadsPages && (nPage != vExpected.size() || nHeader != nLastHeader)) std::abort();
      break;
    }
    if (bReadsPages && nPage >= vExpected.size()) std::abort();  // a header the stream lacks
    EmitCopies(&stJob, &stState, nCopies, bReadsPages ? &vExpected[nPage] : nullptr);
    if (bReadsPages && !vExpected[nPage].bHadPixels) {
      ++nPage;
      break;  // the input is used up
    }
  }
  std::fclose(pInput);
  if (g_nPageStarts != static_cast<int>(g_vBands.size())) std::abort();
  // No spool file survives its page.
  if (!fuzz::ListScratch("spool").empty()) std::abort();
  return 0;
}
