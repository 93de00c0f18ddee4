// Termination requests at random moments of a multi-page job with uncollated
// copies. Every run must end in one of three ways: killed before its first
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
#include "pwg_stream.h"

namespace hardening {
namespace {

constexpr int kPages = 4;
constexpr int kRunsPerMode = 16;
constexpr char kReady[] = "INFO: The printer is ready to print.\n";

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
    EXPECT_NE(stRun.sErr.find(kReady), std::string::npos) << stRun.sErr;
    return Ending::kComplete;
  }
  EXPECT_TRUE(IsCancelledPrefixOf(stRun.sOut, sComplete))
      << "neither complete nor correctly cancelled: " << stRun.sOut.size() << " bytes";
  EXPECT_EQ(stRun.sErr.find(kReady), std::string::npos) << "cancelled job says it is ready";
  return Ending::kCancelled;
}

// Runs the job kRunsPerMode times with a request at a random moment. Pages of
// nWidth x nHeight pixels: they must be large enough that a page copy takes
// far longer than the gap between two copies (where the request is ignored),
// or a fast filter lets most requests fall into the gaps.
void RunAtRandomMoments(InputMode eInput, unsigned nSeed, bool bMustCancel, int nWidth,
                        int nHeight) {
  TempDir stRoot;
  std::string sSpool = stRoot.File("spool");
  std::filesystem::create_directory(sSpool);
  std::string sModel = MakeModel(stRoot, "Copies=3\nCollate=OFF\n", nWidth, nHeight);
  std::string sInput;
  for (int p = 0; p < kPages; ++p) sInput += PpmPage(nWidth, nHeight, p + 1);

  RunRequest stRequest = FilterRun(sModel, sInput, sSpool);
  stRequest.eInput = eInput;
  stRequest.nTrickleChunk = 4096;
  stRequest.nTricklePauseUs = 4000;
  auto tStart = std::chrono::steady_clock::now();
  RunResult stReference = RunProgram(stRequest);
  auto nDurationUs = std::chrono::duration_cast<std::chrono::microseconds>(
                         std::chrono::steady_clock::now() - tStart)
                         .count();
  ASSERT_TRUE(stReference.bExited && stReference.nExitStatus == 0) << stReference.sErr;
  ASSERT_EQ(DecodeJob(stReference.sOut).vPages.size(), size_t{kPages * 3});

  // Half of the requests come at a random time from the start (many before
  // the first page copy); the others shortly after a random amount of the
  // job has reached the printer, so they spread over the pages and copies.
  std::mt19937 stRandom(nSeed);
  std::uniform_int_distribution<int64_t> stDelay(0, nDurationUs * 11 / 10);
  std::uniform_int_distribution<long> stOutput(1, static_cast<long>(stReference.sOut.size()) - 1);
  std::uniform_int_distribution<int> stShortDelay(0, 3000);
  int anEndings[3] = {0, 0, 0};
  int nAfterExit = 0;
  for (int i = 0; i < kRunsPerMode; ++i) {
    stRequest.nSignal = SIGTERM;
    const bool bByOutput = i % 2 == 1;
    stRequest.nSignalAfterOutput = bByOutput ? stOutput(stRandom) : -1;
    stRequest.nSignalDelayUs =
        static_cast<int>(bByOutput ? stShortDelay(stRandom) : stDelay(stRandom));
    SCOPED_TRACE("SIGTERM " + std::to_string(stRequest.nSignalDelayUs) + " us after " +
                 (bByOutput ? std::to_string(stRequest.nSignalAfterOutput) + " output bytes"
                            : std::string("the start")) +
                 " (seed " + std::to_string(nSeed) + ")");
    RunResult stRun = RunProgram(stRequest);
    ASSERT_FALSE(stRun.bTimedOut);
    EXPECT_FALSE(HasSanitizerReport(stRun.sErr)) << stRun.sErr;
    ++anEndings[static_cast<int>(Classify(stRun, stReference.sOut))];
    nAfterExit += !stRun.bSignalSent;
    EXPECT_TRUE(ListDir(sSpool).empty()) << "spool file left behind";
    std::error_code stError;
    for (const auto& sName : ListDir(sSpool))
      std::filesystem::remove(sSpool + "/" + sName, stError);
  }
  std::cout << "[ endings ] job of " << nDurationUs / 1000 << " ms: killed early " << anEndings[0]
            << ", complete " << anEndings[1] << " (" << nAfterExit << " signalled after the end)"
            << ", cancelled " << anEndings[2] << "\n";
  if (bMustCancel) {
    EXPECT_GT(anEndings[static_cast<int>(Ending::kCancelled)], 0) << "none cancelled";
  }
}

// The whole input is there at once: the job runs at full speed.
TEST(SigtermAtRandomMoments, InputFromFile) {
  RunAtRandomMoments(InputMode::kFile, 20261215, true, 1200, 900);
}

// The renderer delivers the pages slowly: most requests arrive while the
// filter waits for input in the middle of a page.
TEST(SigtermAtRandomMoments, InputTricklingThroughPipe) {
  RunAtRandomMoments(InputMode::kTrickle, 1796, true, 120, 90);
}

}  // namespace
}  // namespace hardening
