// pwgfilter with nowhere to write: standard output closed, full, or a pipe
// whose reader goes away. A job that cannot be written is a failed job: the
// filter stops at once with status 10 and one "ERROR: " line naming the
// cause, never says the printer is ready, and leaves no spool file (the
// user's document) behind. With SIGPIPE at its default action the signal
// ends the filter. A job being cancelled stays a cancelled job.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "model_files.h"
#include "program_messages.h"
#include "pwg_stream.h"

using pwgtest::WritingFailedMessage;

namespace hardening {
namespace {

constexpr int kWidth = 200;
constexpr int kHeight = 150;
constexpr int kPrintingFailed = 10;

std::string Pages(int nPages) {
  std::string s;
  for (int p = 0; p < nPages; ++p) s += SeededPpmPage(kWidth, kHeight, p + 1);
  return s;
}

struct OutputFault {
  const char* pszName;
  OutputMode eOutput;
  const char* pszOutputPath;  // OutputMode::kFile
  size_t nReadLimit;          // OutputMode::kReaderLeaves
  bool bIgnoreSigpipe;
  InputMode eInput;
  const char* pszCause;  // strerror text in the ERROR line; nullptr: killed by SIGPIPE
};

constexpr OutputFault kOutputFaults[] = {
    {"stdout closed", OutputMode::kClosed, "", 0, false, InputMode::kFile, "Bad file descriptor"},
    {"stdout closed, input through a pipe", OutputMode::kClosed, "", 0, false, InputMode::kPipe,
     "Bad file descriptor"},
    {"stdout on a full disk", OutputMode::kFile, "/dev/full", 0, false, InputMode::kFile,
     "No space left on device"},
    {"reader gone at once, SIGPIPE ignored", OutputMode::kReaderLeaves, "", 0, true,
     InputMode::kFile, "Broken pipe"},
    {"reader gone inside page 2, SIGPIPE ignored", OutputMode::kReaderLeaves, "", 100000, true,
     InputMode::kPipe, "Broken pipe"},
    {"reader gone at once, SIGPIPE default", OutputMode::kReaderLeaves, "", 0, false,
     InputMode::kFile, nullptr},
    {"reader gone inside page 1, SIGPIPE default", OutputMode::kReaderLeaves, "", 3000, false,
     InputMode::kFile, nullptr},
    {"reader gone inside page 2, SIGPIPE default", OutputMode::kReaderLeaves, "", 100000, false,
     InputMode::kPipe, nullptr},
};

TEST(OutputFaults, AJobThatCannotBeWrittenFails) {
  for (const OutputFault& stFault : kOutputFaults) {
    SCOPED_TRACE(stFault.pszName);
    TempDir stRoot;
    std::string sSpool = stRoot.File("spool");
    std::filesystem::create_directory(sSpool);
    std::string sModel = MakeModel(stRoot, "Copies=3\nCollate=OFF\n", kWidth, kHeight);
    RunRequest stRequest = FilterRun(sModel, Pages(3), sSpool);
    stRequest.eOutput = stFault.eOutput;
    stRequest.sOutputPath = stFault.pszOutputPath;
    stRequest.nReadLimit = stFault.nReadLimit;
    stRequest.bIgnoreSigpipe = stFault.bIgnoreSigpipe;
    stRequest.eInput = stFault.eInput;
    stRequest.nTimeoutMs = 30000;
    RunResult stRun = RunProgram(stRequest);
    EXPECT_FALSE(stRun.bTimedOut) << "the filter hung";
    EXPECT_FALSE(HasSanitizerReport(stRun.sErr)) << stRun.sErr;
    if (stFault.pszCause == nullptr) {
      EXPECT_EQ(stRun.Status(), 128 + SIGPIPE) << DescribeEnd(stRun);
    } else {
      EXPECT_EQ(stRun.Status(), kPrintingFailed) << DescribeEnd(stRun);
      EXPECT_EQ(stRun.sErr, WritingFailedMessage(stFault.pszCause));
    }
    EXPECT_TRUE(ListDir(sSpool).empty()) << "spool file left behind";
  }
}

// A termination request while the output is failing: still a cancelled job.
TEST(OutputFaults, ACancelledJobStaysCancelledWhenItsOutputFails) {
  TempDir stRoot;
  std::string sSpool = stRoot.File("spool");
  std::filesystem::create_directory(sSpool);
  std::string sModel = MakeModel(stRoot, "", kWidth, kHeight);
  RunRequest stRequest = FilterRun(sModel, Pages(2), sSpool);
  stRequest.eOutput = OutputMode::kFile;
  stRequest.sOutputPath = "/dev/full";
  // The request comes as the filter reads the rest of page 1 (its first read
  // takes 64 KiB of the input), before any of its output has failed.
  AddFaultShim(&stRequest, {{"FAULT_SIGTERM_AT", "input:70000"}});
  stRequest.nTimeoutMs = 30000;
  RunResult stRun = RunProgram(stRequest);
  EXPECT_EQ(stRun.Status(), 0) << DescribeEnd(stRun);
  EXPECT_EQ(stRun.sErr, "");
  EXPECT_TRUE(ListDir(sSpool).empty()) << "spool file left behind";
}

}  // namespace
}  // namespace hardening
