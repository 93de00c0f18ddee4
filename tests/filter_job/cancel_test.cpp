// Black-box tests of termination requests: SIGTERM while pwgfilter waits for
// its input, in the middle of a page or between pages, cancels the job; before
// the first page copy it ends the filter at once.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <thread>

#include "descriptor.h"
#include "expected_job.h"
#include "filter_runner.h"
#include "write_all.h"

namespace filter_test {
namespace {

// Scheduler state of a process ('R', 'S', ...), from /proc/<pid>/stat.
char ProcessState(pid_t nPid) {
  std::ifstream stat("/proc/" + std::to_string(nPid) + "/stat");
  std::string strLine;
  std::getline(stat, strLine);
  const size_t nPos = strLine.rfind(')');
  return nPos == std::string::npos || nPos + 2 >= strLine.size() ? '?' : strLine[nPos + 2];
}

// Waits until the filter has taken everything from the pipe and sleeps
// waiting for more.
bool WaitUntilBlockedOnInput(pid_t nPid, int nPipeFd) {
  int nStableChecks = 0;
  for (int i = 0; i < 2000 && nStableChecks < 5; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    int nPending = -1;
    ioctl(nPipeFd, FIONREAD, &nPending);
    nStableChecks = (nPending == 0 && ProcessState(nPid) == 'S') ? nStableChecks + 1 : 0;
  }
  return nStableChecks >= 5;
}

// pwgfilter on a 4 x 3 pixel model, its input a pipe that the test writes
// and its spool directory one of its own.
class PipedFilter {
 public:
  explicit PipedFilter(const std::string& strSettings = "") : m_model(4, 3, strSettings) {
    Descriptor readEnd;
    if (!MakePipe(&readEnd, &m_input)) throw std::runtime_error("pipe failed");
    FilterRunOptions stOptions{m_model.Args()};
    stOptions.nInputFd = readEnd.Get();
    stOptions.vEnv = {{"TMPDIR", m_spool.Path().string()}};
    m_process.emplace(stOptions);
  }

  void Write(const std::string& strData) const {
    ASSERT_TRUE(WriteAll(m_input.Get(), strData.data(), strData.size()));
  }
  // Waits until the filter has taken everything written and sleeps waiting
  // for more.
  bool WaitUntilBlocked() const { return WaitUntilBlockedOnInput(m_process->pid(), m_input.Get()); }
  void Terminate() const { kill(m_process->pid(), SIGTERM); }
  void CloseInput() { m_input.Close(); }
  RunResult Finish(int nTimeoutSeconds) { return m_process->Finish(nTimeoutSeconds); }
  bool SpoolIsEmpty() const { return ListDir(m_spool.Path().string()).empty(); }

 private:
  ModelFiles m_model;
  TempDir m_spool;
  Descriptor m_input;
  std::optional<FilterProcess> m_process;
};

TEST(Cancel, SigtermInTheMiddleOfAPageCancelsTheJob) {
  const Image stPage1 = PatternImage(4, 3, 1);
  const std::string strPage2 = PpmPage(PatternImage(4, 3, 2));
  PipedFilter filter;

  filter.Write(PpmPage(stPage1) + strPage2.substr(0, strPage2.size() / 2));
  ASSERT_TRUE(filter.WaitUntilBlocked());
  // The renderer upstream goes away at the same moment.
  filter.Terminate();
  filter.CloseInput();
  const RunResult stResult = filter.Finish(120);

  EXPECT_EQ(stResult.Status(), 0);
  EXPECT_EQ(stResult.sErr, "");
  EXPECT_EQ(stResult.sOut, DefaultJobHeader() + PwgPage(stPage1) + CancelSequence() + JobEnd());
}

TEST(Cancel, SigtermDuringUncollatedCopiesLeavesNoSpoolFile) {
  const std::string strPage = PpmPage(PatternImage(4, 3, 1));
  PipedFilter filter("Copies=2\n");

  filter.Write(strPage.substr(0, strPage.size() - 5));
  ASSERT_TRUE(filter.WaitUntilBlocked());
  // The spool of page 1 is open, but has no name that a kill could leave behind.
  EXPECT_TRUE(filter.SpoolIsEmpty());
  // The input stays open: the request alone must end the wait.
  filter.Terminate();
  const RunResult stResult = filter.Finish(20);

  EXPECT_EQ(stResult.Status(), 0);
  EXPECT_EQ(stResult.sErr, "");
  EXPECT_EQ(stResult.sOut, DefaultJobHeader() + CancelSequence() + JobEnd());
  EXPECT_TRUE(filter.SpoolIsEmpty());
}

// Between pages the filter waits for the next page header, with part of it
// or none of it read: a request there cancels the job after the pages out.
TEST(Cancel, SigtermWhileWaitingForTheNextPageCancelsTheJob) {
  const std::pair<const char*, size_t> kCases[] = {{"no byte of the next header", 0},
                                                   {"inside the next header", 4},
                                                   {"after the next header", 11}};
  for (const auto& [pszName, nHeaderBytes] : kCases) {
    SCOPED_TRACE(pszName);
    const Image stPage1 = PatternImage(4, 3, 1);
    const std::string strPage2 = PpmPage(PatternImage(4, 3, 2));
    PipedFilter filter;

    filter.Write(PpmPage(stPage1) + strPage2.substr(0, nHeaderBytes));
    ASSERT_TRUE(filter.WaitUntilBlocked());
    // The input stays open: the request alone must end the wait.
    filter.Terminate();
    const RunResult stResult = filter.Finish(20);

    EXPECT_EQ(stResult.Status(), 0);
    EXPECT_EQ(stResult.sErr, "");
    EXPECT_EQ(stResult.sOut, DefaultJobHeader() + PwgPage(stPage1) + CancelSequence() + JobEnd());
    EXPECT_TRUE(filter.SpoolIsEmpty());
  }
}

TEST(Cancel, SigtermBeforeTheFirstPageCopyEndsTheFilterAtOnce) {
  PipedFilter filter;

  filter.Write("P6\n4");
  ASSERT_TRUE(filter.WaitUntilBlocked());
  filter.Terminate();
  const RunResult stResult = filter.Finish(20);

  EXPECT_EQ(stResult.Status(), 128 + SIGTERM);
  EXPECT_EQ(stResult.sOut, "");
}

}  // namespace
}  // namespace filter_test
