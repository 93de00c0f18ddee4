// pwgfilter with nowhere to write: standard output closed, or a pipe whose
// reader goes away (SIGPIPE with its default action, or EPIPE when the signal
// is ignored). The filter must end, without hanging and without leaving its
// spool file (the user's document) behind.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "model_files.h"
#include "pwg_stream.h"

namespace hardening {
namespace {

constexpr int kWidth = 200;
constexpr int kHeight = 150;

std::string Pages(int nPages) {
  std::string s;
  for (int p = 0; p < nPages; ++p) s += PpmPage(kWidth, kHeight, p + 1);
  return s;
}

struct OutputFault {
  const char* pszName;
  OutputMode eOutput;
  size_t nReadLimit;
  bool bIgnoreSigpipe;
  InputMode eInput;
};

// Output that fails with EBADF or EPIPE: the filter sees the failed writes.
constexpr OutputFault kFailingWrites[] = {
    {"stdout closed", OutputMode::kClosed, 0, false, InputMode::kFile},
    {"stdout closed, input through a pipe", OutputMode::kClosed, 0, false, InputMode::kPipe},
    {"reader gone at once, SIGPIPE ignored (EPIPE)", OutputMode::kReaderLeaves, 0, true,
     InputMode::kFile},
    {"reader gone inside page 2, SIGPIPE ignored (EPIPE)", OutputMode::kReaderLeaves, 100000, true,
     InputMode::kPipe},
};

// The spooler's usual case: SIGPIPE keeps its default action when the
// printer's side of the pipe goes away.
constexpr OutputFault kSigpipe[] = {
    {"reader gone at once, SIGPIPE default", OutputMode::kReaderLeaves, 0, false, InputMode::kFile},
    {"reader gone inside page 1, SIGPIPE default", OutputMode::kReaderLeaves, 3000, false,
     InputMode::kFile},
    {"reader gone inside page 2, SIGPIPE default", OutputMode::kReaderLeaves, 100000, false,
     InputMode::kPipe},
};

void RunOutputFault(const OutputFault& stFault) {
  SCOPED_TRACE(stFault.pszName);
  TempDir stRoot;
  std::string sSpool = stRoot.File("spool");
  std::filesystem::create_directory(sSpool);
  std::string sModel = MakeModel(stRoot, "Copies=3\nCollate=OFF\n", kWidth, kHeight);
  RunRequest stRequest = FilterRun(sModel, Pages(3), sSpool);
  stRequest.eOutput = stFault.eOutput;
  stRequest.nReadLimit = stFault.nReadLimit;
  stRequest.bIgnoreSigpipe = stFault.bIgnoreSigpipe;
  stRequest.eInput = stFault.eInput;
  stRequest.nTimeoutMs = 30000;
  RunResult stRun = RunProgram(stRequest);
  std::cout << "[ fault ] " << stFault.pszName << ": " << DescribeEnd(stRun) << "\n";
  EXPECT_FALSE(stRun.bTimedOut) << "the filter hung";
  EXPECT_FALSE(HasSanitizerReport(stRun.sErr)) << stRun.sErr;
  EXPECT_TRUE(stRun.bExited || stRun.nTermSignal == SIGPIPE) << DescribeEnd(stRun);
  EXPECT_TRUE(ListDir(sSpool).empty()) << "spool file left behind";
}

TEST(OutputFaults, FailingWritesEndWithoutSpoolFile) {
  for (const OutputFault& stFault : kFailingWrites) RunOutputFault(stFault);
}

TEST(OutputFaults, SigpipeLeavesNoSpoolFile) {
  for (const OutputFault& stFault : kSigpipe) RunOutputFault(stFault);
}

}  // namespace
}  // namespace hardening
