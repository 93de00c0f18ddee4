// Termination requests during a multi-page job. At known points (sent by the
// fault shim from inside the filter) each has one exact outcome; at random
// moments every run must end in one of three ways: killed before its first
// page copy with nothing written (SIGTERM's default action there); the
// complete job; or a cancelled job, that is a prefix of the complete job
// followed by 5768 zero bytes and the job end, status 0 and no ready line.
// No run may leave its spool file behind.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <random>
#include <string>

#include "model_files.h"
#include "program_messages.h"
#include "pwg_stream.h"

namespace hardening {
namespace {

constexpr int kPages = 4;
constexpr int kRunsPerMode = 16;
using pwgtest::kReadyMessage;

enum class Ending { kKilledEarly, kComplete, kCancelled };

// Classifies a run, or fails the test when it ended in no allowed way.
Ending Classify(const RunResult& stRun, const std::string& sComplete) {
  if (!stRun.bExited) {
    EXPECT_EQ(stRun.nTermSignal, SIGTERM) << DescribeEnd(stRun);
    EXPECT_TRUE(stRun.sOut.empty()) << "killed by SIGTERM after output began";
    return Ending::kKilledEarly;
  }
  EXPECT_EQ(stRun.nExitStatus, 0) << stRun.sErr;
  if (stRun.sOut == sComplete) {
    EXPECT_NE(stRun.sErr.find(kReadyMessage), std::string::npos) << stRun.sErr;
    return Ending::kComplete;
  }
  EXPECT_TRUE(IsCancelledPrefixOf(stRun.sOut, sComplete))
      << "neither complete nor correctly cancelled: " << stRun.sOut.size() << " bytes";
  EXPECT_EQ(stRun.sErr.find(kReadyMessage), std::string::npos) << "cancelled job says it is ready";
  return Ending::kCancelled;
}

// A termination request at a known point of the job, sent by the fault shim
// from inside the filter itself.
struct SigtermPoint {
  const char* pszName;
  const char* pszSettings;
  const char* pszShimPoint;  // FAULT_SIGTERM_AT; "" for the header of page 2
  int nPagesOut;             // whole pages before the cancel sequence; -1: killed at once
};

constexpr SigtermPoint kSigtermPoints[] = {
    {"before the first page copy", "", "first-read", -1},
    {"inside the second page copy", "", "", 1},
    {"between the copies of a page", "Copies=3\nCollate=OFF\n", "rewind", 1},
    {"between a sheet and its copy", "Copies=2\nCollate=OFF\nVXDuplex=DuplexNoTumble\n", "rewind",
     2},
    {"at the end of the input", "Copies=2\nCollate=OFF\n", "input-end", 2 * kPages},
};

TEST(SigtermAtKnownPoints, EachPointEndsTheJobAsItShould) {
  constexpr int kWidth = 60;
  constexpr int kHeight = 40;
  for (const SigtermPoint& stPoint : kSigtermPoints) {
    SCOPED_TRACE(stPoint.pszName);
    TempDir stRoot;
    std::string sSpool = stRoot.File("spool");
    std::filesystem::create_directory(sSpool);
    std::string sModel = MakeModel(stRoot, stPoint.pszSettings, kWidth, kHeight);
    std::string sInput;
    for (int p = 0; p < kPages; ++p) sInput += SeededPpmPage(kWidth, kHeight, p + 1);
    RunRequest stRequest = FilterRun(sModel, sInput, sSpool);
    const RunResult stComplete = RunProgram(stRequest);
    ASSERT_EQ(stComplete.Status(), 0) << stComplete.sErr;

    // Inside a page copy: as page 2's header is written. The header goes
    // out, the page's lines do not.
    const size_t nPage2 = stComplete.sOut.find("PwgRaster", stComplete.sOut.find("PwgRaster") + 1);
    ASSERT_NE(nPage2, std::string::npos);
    const bool bInsidePage = stPoint.pszShimPoint[0] == '\0';
    const std::string sShimPoint =
        bInsidePage ? "output:" + std::to_string(nPage2) : stPoint.pszShimPoint;
    AddFaultShim(&stRequest, {{"FAULT_SIGTERM_AT", sShimPoint}});
    const RunResult stRun = RunProgram(stRequest);
    EXPECT_FALSE(HasSanitizerReport(stRun.sErr)) << stRun.sErr;
    EXPECT_TRUE(ListDir(sSpool).empty()) << "spool file left behind";
    if (stPoint.nPagesOut < 0) {
      EXPECT_EQ(stRun.Status(), 128 + SIGTERM) << DescribeEnd(stRun);
      EXPECT_EQ(stRun.sOut, "");
      continue;
    }
    EXPECT_EQ(stRun.Status(), 0) << DescribeEnd(stRun);
    EXPECT_EQ(stRun.sErr, "");
    EXPECT_TRUE(IsCancelledPrefixOf(stRun.sOut, stComplete.sOut));
    if (bInsidePage) {
      EXPECT_TRUE(stRun.sOut == stComplete.sOut.substr(0, nPage2 + kPageHeaderSize) +
                                    std::string(kCancelZeros, '\0') + kJobEnd);
      continue;
    }
    const DecodedJob stJob = DecodeJob(stRun.sOut);
    EXPECT_EQ(stJob.vPages.size(), static_cast<size_t>(stPoint.nPagesOut));
    EXPECT_EQ(stJob.sTrailer, std::string(kCancelZeros, '\0') + kJobEnd);
  }
}

// Soak: requests at random moments while the renderer delivers the pages
// slowly. Every run must end in an allowed way; how many runs end in each
// way depends on timing and is only reported.
TEST(SigtermAtRandomMoments, InputTricklingThroughPipe) {
  constexpr int kWidth = 120;
  constexpr int kHeight = 90;
  TempDir stRoot;
  std::string sSpool = stRoot.File("spool");
  std::filesystem::create_directory(sSpool);
  std::string sModel = MakeModel(stRoot, "Copies=3\nCollate=OFF\n", kWidth, kHeight);
  std::string sInput;
  for (int p = 0; p < kPages; ++p) sInput += SeededPpmPage(kWidth, kHeight, p + 1);

  RunRequest stRequest = FilterRun(sModel, sInput, sSpool);
  stRequest.eInput = InputMode::kTrickle;
  stRequest.nTrickleChunk = 4096;
  stRequest.nTricklePauseUs = 4000;
  auto tStart = std::chrono::steady_clock::now();
  RunResult stReference = RunProgram(stRequest);
  auto nDurationUs = std::chrono::duration_cast<std::chrono::microseconds>(
                         std::chrono::steady_clock::now() - tStart)
                         .count();
  ASSERT_TRUE(stReference.bExited && stReference.nExitStatus == 0) << stReference.sErr;
  ASSERT_EQ(DecodeJob(stReference.sOut).vPages.size(), size_t{kPages * 3});

  std::mt19937 stRandom(1796);
  std::uniform_int_distribution<int64_t> stDelay(0, nDurationUs * 11 / 10);
  int anEndings[3] = {0, 0, 0};
  for (int i = 0; i < kRunsPerMode; ++i) {
    stRequest.nSignal = SIGTERM;
    stRequest.nSignalDelayUs = static_cast<int>(stDelay(stRandom));
    SCOPED_TRACE("SIGTERM " + std::to_string(stRequest.nSignalDelayUs) + " us after the start");
    RunResult stRun = RunProgram(stRequest);
    ASSERT_FALSE(stRun.bTimedOut);
    EXPECT_FALSE(HasSanitizerReport(stRun.sErr)) << stRun.sErr;
    ++anEndings[static_cast<int>(Classify(stRun, stReference.sOut))];
    EXPECT_TRUE(ListDir(sSpool).empty()) << "spool file left behind";
  }
  std::cout << "[ endings ] job of " << nDurationUs / 1000 << " ms: killed early " << anEndings[0]
            << ", complete " << anEndings[1] << ", cancelled " << anEndings[2] << "\n";
}

}  // namespace
}  // namespace hardening
