// Fuzzes the whole filter run in process, through the same calls as its
// main(): the command line, the sample model's settings and paper files (with
// small page sizes so that a run takes microseconds), then the job loop on the
// fuzzed page stream. Standard output goes to a scratch file and is read back
// with the test's own PWG Raster reader: a run either finds no page (status
// 1, nothing written) or writes a complete job whose pages are exactly the
// input pages (fitted to the paper, white where the input ends early), in
// copy order (sheet by sheet for duplex), turned or made grey as the
// settings say.
//
// Input: byte 0 picks the settings (copies, collate, duplex, colour, blank
// skipping), byte 1 the page size, bytes 2 and 3 the page width and height
// in pixels (1 to 24); the rest is the page stream.
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz_scratch.h"
#include "input_stream.h"
#include "job_driver.h"
#include "ppm_reference.h"
#include "pwg_stream.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct JobChoice {
  int nCopies;
  bool bCollate;
  const char* pszDuplex;
  bool bMono;
  bool bSkipBlank;
  const char* pszPageSize;
  int nWidth;
  int nHeight;
};

constexpr std::array<const char*, 4> kPageSizes = {"A4", "VxA4_B", "EnvChou3", "Letter"};
constexpr std::array<const char*, 3> kDuplex = {"None", "DuplexTumble", "DuplexNoTumble"};
constexpr size_t kMaxPages = 8;

JobChoice ChooseJob(const uint8_t* pData) {
  JobChoice st;
  st.nCopies = pData[0] & 3;  // 0 to 3: 0 prints once
  st.bCollate = (pData[0] & 4) != 0;
  st.pszDuplex = kDuplex[((pData[0] >> 3) & 3) % 3];
  st.bMono = (pData[0] & 0x20) != 0;
  st.bSkipBlank = (pData[0] & 0x40) != 0;
  st.pszPageSize = kPageSizes[pData[1] % kPageSizes.size()];
  st.nWidth = pData[2] % 24 + 1;
  st.nHeight = pData[3] % 24 + 1;
  return st;
}

std::string SettingsFile(const JobChoice& st) {
  std::string s = fuzz::ReadSampleFile("vxVX100rc");
  s += "Copies=" + std::to_string(st.nCopies) + "\n";
  s += std::string("Collate=") + (st.bCollate ? "ON" : "OFF") + "\n";
  s += std::string("VXDuplex=") + st.pszDuplex + "\n";
  s += std::string("VXMonoColor=") + (st.bMono ? "Mono" : "FullColor") + "\n";
  s += std::string("VXSkipBlank=") + (st.bSkipBlank ? "ON" : "OFF") + "\n";
  s += std::string("PageSize=") + st.pszPageSize + "\n";
  return s;
}

std::string PaperInfoFile(const JobChoice& st) {
  std::string s = "PaperInfo Version 2 300dpi\n";
  for (const char* psz : kPageSizes)
    s += std::string(psz) + ": " + std::to_string(st.nWidth) + " " + std::to_string(st.nHeight) +
         "\n";
  return s;
}

// Grey as the printer gets it: 0.11 B + 0.59 G, then + 0.3 R, in double, truncated.
Bytes ToGray(const Bytes& vRgb) {
  Bytes vGray;
  for (size_t i = 0; i + 2 < vRgb.size(); i += 3) {
    double d = 0.11 * vRgb[i + 2] + 0.59 * vRgb[i + 1];
    d += 0.3 * vRgb[i];
    vGray.push_back(static_cast<uint8_t>(d));
  }
  return vGray;
}

// The page turned by 180 degrees: last line first, pixels right to left.
Bytes Turned(const Bytes& vPage, size_t nBytesPerPixel) {
  Bytes vOut;
  for (size_t i = vPage.size(); i >= nBytesPerPixel; i -= nBytesPerPixel)
    vOut.insert(vOut.end(), vPage.begin() + (i - nBytesPerPixel), vPage.begin() + i);
  return vOut;
}

bool IsWhite(const Bytes& v) {
  for (uint8_t c : v)
    if (c != 0xFF) return false;
  return true;
}

// The pages the printer must receive, in order, as they are added: blank
// pages dropped when skipped (never a white back), turned and made grey as
// the settings say.
class ExpectedOutput {
 public:
  explicit ExpectedOutput(const JobChoice& st)
      : m_st(st),
        m_bEnvelope(std::string(st.pszPageSize) == "EnvChou3"),
        m_bLongEdge(std::string(st.pszDuplex) == "DuplexNoTumble") {}

  // Adds a page; false when it was dropped as blank.
  bool Add(const Bytes& vPage, bool bWhiteBack = false) {
    if (!bWhiteBack && m_st.bSkipBlank && IsWhite(vPage)) return false;
    const bool bTurn = m_bEnvelope || (m_bLongEdge && (m_vPages.size() + 1) % 2 == 0);
    Bytes v = bTurn ? Turned(vPage, 3) : vPage;
    m_vPages.push_back(m_st.bMono ? ToGray(v) : v);
    return true;
  }
  const std::vector<Bytes>& Pages() const { return m_vPages; }

 private:
  const JobChoice& m_st;
  const bool m_bEnvelope;
  const bool m_bLongEdge;
  std::vector<Bytes> m_vPages;
};

// The pages the printer must receive for the reference pages of the input:
// uncollated copies page by page, or sheet by sheet in duplex (a last sheet
// with a front only gets a white back between its copies).
std::vector<Bytes> ExpectedPages(const JobChoice& st, const std::vector<fuzz::ReferencePage>& vIn) {
  const int nCopies = st.bCollate || st.nCopies < 2 ? 1 : st.nCopies;
  const bool bSheets = nCopies > 1 && std::string(st.pszDuplex) != "None";
  const bool bDuplex = std::string(st.pszDuplex) != "None";
  ExpectedOutput stOut(st);
  std::vector<const Bytes*> vSheet;
  bool bAnyPage = false;
  const auto FinishSheet = [&]() {
    if (vSheet.empty()) return;
    const Bytes vWhite(vSheet.front()->size(), 0xFF);
    for (int c = 1; c < nCopies; ++c) {
      if (vSheet.size() == 1) stOut.Add(vWhite, true);
      for (const Bytes* pSide : vSheet) stOut.Add(*pSide);
    }
    vSheet.clear();
  };
  for (const auto& stPage : vIn) {
    if (stPage.bNewSheet) {
      // Before any page a marker does nothing; in duplex it closes the sheet.
      if (!bAnyPage || !bDuplex) continue;
      FinishSheet();
      if (stOut.Pages().size() % 2 == 1) {
        stOut.Add(Bytes(size_t(st.nWidth) * st.nHeight * 3, 0xFF), true);
      }
      continue;
    }
    bAnyPage = true;
    if (!stPage.bHadPixels) break;  // "Reading pixels failed": the job ends
    if (!bSheets) {
      for (int c = 0; c < nCopies; ++c) stOut.Add(stPage.vBytes);
      continue;
    }
    if (!stOut.Add(stPage.vBytes)) continue;  // a skipped blank page is no side
    vSheet.push_back(&stPage.vBytes);
    if (vSheet.size() == 2) FinishSheet();
  }
  FinishSheet();
  return stOut.Pages();
}

// Standard output becomes the scratch file "output" (done once, after
// libFuzzer has set up its own descriptors) and is emptied for each run.
std::string ResetOutput() {
  static const std::string sOut = fuzz::ScratchPath("output");
  static bool bRedirected = [] {
    FILE* p = std::freopen(sOut.c_str(), "w+b", stdout);
    return p != nullptr;
  }();
  if (!bRedirected) std::abort();
  std::fflush(stdout);
  if (ftruncate(fileno(stdout), 0) != 0) std::abort();
  std::rewind(stdout);
  std::clearerr(stdout);
  return sOut;
}

std::string ReadOutput(const std::string& sPath) {
  std::fflush(stdout);
  std::string s;
  FILE* p = std::fopen(sPath.c_str(), "rb");
  if (p == nullptr) std::abort();
  char ac[65536];
  size_t n;
  while ((n = std::fread(ac, 1, sizeof ac, p)) > 0) s.append(ac, n);
  std::fclose(p);
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  if (nSize < 4) return 0;
  static const std::string sSpool = fuzz::ScratchPath("spool");
  static const bool bEnv = [] {
    std::filesystem::create_directory(sSpool);
    unsetenv("TITLE");
    unsetenv("OWNER");
    unsetenv("PASSWORD");
    return setenv("TMPDIR", sSpool.c_str(), 1) == 0;
  }();
  if (!bEnv) std::abort();
  static const std::string sImaging = fuzz::ReadSampleFile("ImagingArea");
  static const std::string sDimension = fuzz::ReadSampleFile("PaperDimension");

  const JobChoice stChoice = ChooseJob(pData);
  const std::string sRc = fuzz::ScratchPath("vxVX100rc");
  const std::string sInfo = fuzz::ScratchPath("paperinfij2");
  const std::string sInput = fuzz::ScratchPath("input");
  fuzz::WriteScratchFile(sRc, SettingsFile(stChoice));
  fuzz::WriteScratchFile(sInfo, PaperInfoFile(stChoice));
  fuzz::WriteScratchFile(fuzz::ScratchPath("ImagingArea"), sImaging);
  fuzz::WriteScratchFile(fuzz::ScratchPath("PaperDimension"), sDimension);
  fuzz::WriteScratchFile(sInput, pData + 4, nSize - 4);

  // Only the first few pages of a long stream are checked; longer streams
  // are cut to keep every run short.
  int nLastHeader = 0;
  std::vector<fuzz::ReferencePage> vInput =
      fuzz::ReferencePages(pData + 4, nSize - 4, static_cast<uint64_t>(stChoice.nWidth),
                           static_cast<uint64_t>(stChoice.nHeight), kMaxPages + 1, &nLastHeader);
  if (vInput.size() > kMaxPages) return -1;  // not added to the corpus

  const std::string sOut = ResetOutput();
  RcInfo* pRcInfo = GetProgramRcInfo();
  ResetRcInfo(pRcInfo);
  InputReset();
  g_nCancelRequested = 0;
  JobSettings stJob{};
  std::array<std::string, 6> asArgs = {"pwgfilter", "-pi", sInfo, "-rc", sRc, sInput};
  std::array<char*, 6> apArgs;
  for (size_t i = 0; i < asArgs.size(); ++i) apArgs[i] = asArgs[i].data();
  if (ParseArguments(6, apArgs.data(), &stJob) != 0) std::abort();
  if (LoadJobSettings(&stJob) != 0) std::abort();
  const int16_t nResult = RunJob(&stJob);
  std::fclose(stJob.pInputFile);
  const std::string sOutput = ReadOutput(sOut);

  if (!fuzz::ListScratch("spool").empty()) std::abort();  // a spool file outlived the job
  if (pBandBuffer != nullptr) std::abort();
  const bool bNoPage = std::all_of(vInput.begin(), vInput.end(),
                                   [](const fuzz::ReferencePage& st) { return st.bNewSheet; });
  if (bNoPage) {
    if (nResult != 1 || !sOutput.empty()) std::abort();  // "No pages found", nothing written
    return 0;
  }
  if (nResult != 0) std::abort();
  const hardening::DecodedJob stJobOut = hardening::DecodeJob(sOutput);
  if (!stJobOut.sError.empty()) std::abort();
  if (stJobOut.sTrailer != hardening::kJobEnd) std::abort();
  const std::vector<Bytes> vExpected = ExpectedPages(stChoice, vInput);
  if (stJobOut.vPages.size() != vExpected.size()) std::abort();
  for (size_t i = 0; i < vExpected.size(); ++i) {
    const hardening::DecodedPage& stPage = stJobOut.vPages[i];
    if (stPage.nWidth != uint32_t(stChoice.nWidth) || stPage.nHeight != uint32_t(stChoice.nHeight))
      std::abort();
    if (stPage.vPixels != vExpected[i]) std::abort();
  }
  return 0;
}
