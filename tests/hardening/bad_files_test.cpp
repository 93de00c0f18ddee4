// Hostile files: every file that the two programs read by name replaced by a
// directory, a file that opens but cannot be read, a dangling link, an empty
// file, binary noise, or lines of 100 000 characters; and page sizes that are
// negative, zero, 32767 or beyond 16 bits. Each run must end with a clear
// error (non-zero status, a message, no printer output) or a correct job,
// never with a crash, a sanitizer report, a hang or a giant allocation.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <random>
#include <string>

#include "model_files.h"
#include "pwg_stream.h"

namespace hardening {
namespace {

constexpr int kWidth = 8;
constexpr int kHeight = 6;
constexpr size_t kLongLine = 100000;
// Allocations beyond this fail in the children (ASan returns null), so a
// program that tries a giant one shows it instead of swapping the machine.
constexpr char kAllocationCap[] = "allocator_may_return_null=1:max_allocation_size_mb=1024";

enum class Program { kFilter, kTool };

struct Role {
  const char* pszFile;  // name in the model directory
  Program eProgram;
};

constexpr Role kRoles[] = {
    {"vxVX100rc", Program::kFilter},   {"paperinfij2", Program::kFilter},
    {"ImagingArea", Program::kFilter}, {"PaperDimension", Program::kFilter},
    {"vxVX100rc", Program::kTool},     {"vxVX100func", Program::kTool},
};

std::string BinaryNoise() {
  std::mt19937 stRandom(77);
  std::string s(4096, '\0');
  for (char& c : s) c = static_cast<char>(stRandom());
  return s;
}

// A long line that the reader of this file might take for a real entry.
std::string LongEntryLine(const std::string& sFile) {
  if (sFile == "vxVX100rc") return "PageSize=" + std::string(kLongLine, 'A') + "\n";
  if (sFile == "vxVX100func") return "MediaType={" + std::string(kLongLine, 'P') + "}\n";
  if (sFile == "paperinfij2") return "A4:" + std::string(kLongLine, 'x') + " 8 6\n";
  return "A4:" + std::string(kLongLine, 'x') + "\t1\t2\t3\t4\n";
}

// Replaces the file at sPath according to sKind; sOriginal is its normal text.
void MakeBad(const std::string& sPath, const std::string& sKind, const std::string& sOriginal,
             const std::string& sFile) {
  std::filesystem::remove(sPath);
  if (sKind == "directory") {
    std::filesystem::create_directory(sPath);
  } else if (sKind == "unreadable") {
    // Opens for reading, but every read fails with EIO, even for root.
    std::filesystem::create_symlink("/proc/self/mem", sPath);
  } else if (sKind == "dangling link") {
    std::filesystem::create_symlink(sPath + ".nowhere", sPath);
  } else if (sKind == "empty") {
    WriteFile(sPath, "");
  } else if (sKind == "binary") {
    WriteFile(sPath, BinaryNoise());
  } else if (sKind == "one line of 100000 chars") {
    WriteFile(sPath, std::string(kLongLine, 'A'));
  } else if (sKind == "100000-char entry line") {
    size_t nFirst = sOriginal.find('\n') + 1;
    WriteFile(sPath, sOriginal.substr(0, nFirst) + LongEntryLine(sFile) + sOriginal.substr(nFirst));
  } else if (sKind == "100000-char header") {
    WriteFile(sPath, "[" + std::string(kLongLine, 'N') + "]\n" + sOriginal);
  }
}

constexpr const char* kKinds[] = {"directory",
                                  "unreadable",
                                  "dangling link",
                                  "empty",
                                  "binary",
                                  "one line of 100000 chars",
                                  "100000-char entry line",
                                  "100000-char header"};

// Checks the common rules and returns a one-line account of the run.
std::string Judge(const RunResult& stRun, Program eProgram, int nWidth, int nHeight) {
  EXPECT_FALSE(stRun.bTimedOut);
  EXPECT_TRUE(stRun.bExited) << DescribeEnd(stRun);
  EXPECT_FALSE(HasSanitizerReport(stRun.sErr)) << stRun.sErr.substr(0, 4000);
  std::string sFirstLine = stRun.sErr.substr(0, stRun.sErr.find('\n'));
  if (stRun.bExited && stRun.nExitStatus != 0) {
    // Codes 13 and 14 (malformed geometry line) are the only silent ones.
    if (stRun.nExitStatus != 13 && stRun.nExitStatus != 14) {
      EXPECT_FALSE(stRun.sErr.empty() && stRun.sOut.empty()) << "failed without a message";
    }
    if (eProgram == Program::kFilter) {
      EXPECT_TRUE(stRun.sOut.empty()) << "output on failure";
    }
    return DescribeEnd(stRun) + ": " + sFirstLine;
  }
  if (eProgram == Program::kTool)
    return DescribeEnd(stRun) + (sFirstLine.empty() ? "" : ": " + sFirstLine);
  DecodedJob stJob = DecodeJob(stRun.sOut);
  EXPECT_EQ(stJob.sError, "");
  EXPECT_EQ(stJob.sTrailer, kJobEnd);
  for (const DecodedPage& stPage : stJob.vPages) {
    EXPECT_EQ(stPage.nWidth, static_cast<uint32_t>(nWidth));
    EXPECT_EQ(stPage.nHeight, static_cast<uint32_t>(nHeight));
  }
  if (stJob.vPages.empty()) {
    bool bSaysError = stRun.sErr.find("Error") != std::string::npos ||
                      stRun.sErr.find("ERROR") != std::string::npos;
    EXPECT_TRUE(bSaysError) << "no page, no word:\n" << stRun.sErr;
  }
  return DescribeEnd(stRun) + ", job of " + std::to_string(stJob.vPages.size()) + " page(s)" +
         (sFirstLine.empty() ? "" : "; " + sFirstLine);
}

RunResult RunFor(Program eProgram, const TempDir& stRoot, const std::string& sModel,
                 const std::string& sInput) {
  RunRequest stRequest;
  if (eProgram == Program::kFilter) {
    stRequest = FilterRun(sModel, sInput, stRoot.Path());
  } else {
    stRequest.sExecPath = kParamsetProgram;
    stRequest.vArgs = {"paramset_VX100", "-copies", "2"};
    stRequest.sWorkDir = stRoot.Path();
  }
  const char* pszAsan = std::getenv("ASAN_OPTIONS");
  stRequest.vEnvSet.push_back(
      {"ASAN_OPTIONS", (pszAsan != nullptr && *pszAsan != '\0' ? std::string(pszAsan) + ":" : "") +
                           kAllocationCap});
  stRequest.nTimeoutMs = 60000;
  return RunProgram(stRequest);
}

TEST(BadFiles, EveryReadFileInEveryBadForm) {
  for (const Role& stRole : kRoles) {
    for (const char* pszKind : kKinds) {
      const char* pszProgram = stRole.eProgram == Program::kFilter ? "pwgfilter" : "paramset";
      std::string sCase = std::string(pszProgram) + " " + stRole.pszFile + " " + pszKind;
      SCOPED_TRACE(sCase);
      TempDir stRoot;
      std::string sModel = MakeModel(stRoot, "", kWidth, kHeight);
      std::string sPath = sModel + "/" + stRole.pszFile;
      std::string sOriginal;
      ReadFile(sPath, &sOriginal);
      MakeBad(sPath, pszKind, sOriginal, stRole.pszFile);
      RunResult stRun = RunFor(stRole.eProgram, stRoot, sModel, PpmPage(kWidth, kHeight, 1));
      std::cout << "[ case ] " << sCase << " -> " << Judge(stRun, stRole.eProgram, kWidth, kHeight)
                << "\n";
    }
  }
}

// A geometry file that opens but cannot be read is an error of its own, not a
// file without the page size (which would print with a paper of 0 x 0 points).
TEST(BadFiles, UnreadableGeometryFileIsReported) {
  for (const char* pszFile : {"ImagingArea", "PaperDimension"}) {
    for (const char* pszKind : {"directory", "unreadable"}) {
      SCOPED_TRACE(std::string(pszFile) + " " + pszKind);
      TempDir stRoot;
      std::string sModel = MakeModel(stRoot, "", kWidth, kHeight);
      std::string sPath = sModel + "/" + pszFile;
      MakeBad(sPath, pszKind, "", pszFile);
      RunResult stRun = RunFor(Program::kFilter, stRoot, sModel, PpmPage(kWidth, kHeight, 1));
      EXPECT_EQ(DescribeEnd(stRun), "exit 1");
      EXPECT_EQ(stRun.sErr, "Error: " + sPath + " :cannot open file !!\n");
      EXPECT_TRUE(stRun.sOut.empty());
    }
  }
}

struct PaperSize {
  const char* pszInfo;       // the A4 entry of "paperinfij2" after "A4: "
  const char* pszDimension;  // the A4 entry of "PaperDimension" after "A4:\t"
  const char* pszImaging;    // the A4 entry of "ImagingArea" after "A4:\t"
};

constexpr PaperSize kSizes[] = {
    {"-5 6", "595\t842", "9\t9\t586\t833"},
    {"8 -6", "595\t842", "9\t9\t586\t833"},
    {"0 6", "595\t842", "9\t9\t586\t833"},
    {"8 0", "595\t842", "9\t9\t586\t833"},
    {"0 0", "595\t842", "9\t9\t586\t833"},
    {"-32768 -32768", "595\t842", "9\t9\t586\t833"},
    {"32767 1", "595\t842", "9\t9\t586\t833"},
    {"1 32767", "595\t842", "9\t9\t586\t833"},
    {"99999 6", "595\t842", "9\t9\t586\t833"},
    {"65544 6", "595\t842", "9\t9\t586\t833"},
    {"8 6", "-595\t-842", "-9\t-9\t-586\t-833"},
    {"8 6", "0\t0", "0\t0\t0\t0"},
    {"8 6", "32767\t32767", "32767\t32767\t32767\t32767"},
    {"8 6", "99999999999\t-99999999999", "99999999999\t1\t2\t3"},
};

// Runs the filter with the given A4 entries and judges the run.
void RunPaperSize(const PaperSize& stSize) {
  std::string sCase = std::string("paperinfij2 \"") + stSize.pszInfo + "\", PaperDimension \"" +
                      stSize.pszDimension + "\", ImagingArea \"" + stSize.pszImaging + "\"";
  SCOPED_TRACE(sCase);
  TempDir stRoot;
  std::string sModel = MakeModel(stRoot, "Copies=2\nCollate=OFF\n", kWidth, kHeight);
  WriteFile(sModel + "/paperinfij2",
            std::string("PaperInfo Version 2 300dpi\nA4: ") + stSize.pszInfo + "\n");
  WriteFile(sModel + "/PaperDimension", std::string("A4:\t") + stSize.pszDimension + "\n");
  WriteFile(sModel + "/ImagingArea", std::string("A4:\t") + stSize.pszImaging + "\n");
  // The input page is small whatever the size: the rest reads as zeros.
  RunResult stRun = RunFor(Program::kFilter, stRoot, sModel, PpmPage(kWidth, kHeight, 3));
  int nWidth = 0, nHeight = 0;
  std::sscanf(stSize.pszInfo, "%d %d", &nWidth, &nHeight);
  std::string sAccount =
      Judge(stRun, Program::kFilter, static_cast<int16_t>(nWidth), static_cast<int16_t>(nHeight));
  std::cout << "[ size ] " << sCase << " -> " << sAccount << "\n";
  EXPECT_EQ(stRun.sErr.find("Insufficient memory"), std::string::npos)
      << "a page buffer beyond 1 GiB was asked for";
  EXPECT_TRUE(ListDir(stRoot.Path()) == std::vector<std::string>{"VX100"}) << "spool left";
}

TEST(BadFiles, PaperSizesNegativeZeroAndHuge) {
  for (const PaperSize& stSize : kSizes) RunPaperSize(stSize);
}

// 32767 x 32767 pixels: 3.2 GB for one page buffer. No printer of the family
// takes such a page: it is refused as a malformed entry, before any output.
TEST(BadFiles, GiantPixelSizeIsRefused) {
  TempDir stRoot;
  std::string sModel = MakeModel(stRoot, "", 32767, 32767);
  RunResult stRun = RunFor(Program::kFilter, stRoot, sModel, PpmPage(kWidth, kHeight, 3));
  EXPECT_EQ(DescribeEnd(stRun), "exit 6");
  EXPECT_EQ(stRun.sErr, "Error: A4 :invalid format found in paperinf !!\n");
  EXPECT_TRUE(stRun.sOut.empty());
}

}  // namespace
}  // namespace hardening
