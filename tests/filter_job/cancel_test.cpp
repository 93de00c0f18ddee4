// Black-box tests of termination requests: SIGTERM while pwgfilter waits for
// its input, in the middle of a page or between pages, cancels the job; before
// the first page copy it ends the filter at once.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "expected_job.h"
#include "filter_runner.h"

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

class InputPipe {
 public:
  InputPipe() {
    int anFds[2];
    if (pipe2(anFds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    m_nRead = anFds[0];
    m_nWrite = anFds[1];
  }
  ~InputPipe() {
    CloseRead();
    CloseWrite();
  }
  int ReadFd() const { return m_nRead; }
  int WriteFd() const { return m_nWrite; }
  void Write(const std::string& strData) const {
    ASSERT_EQ(write(m_nWrite, strData.data(), strData.size()),
              static_cast<ssize_t>(strData.size()));
  }
  void CloseRead() {
    if (m_nRead >= 0) close(m_nRead);
    m_nRead = -1;
  }
  void CloseWrite() {
    if (m_nWrite >= 0) close(m_nWrite);
    m_nWrite = -1;
  }

 private:
  int m_nRead = -1;
  int m_nWrite = -1;
};

TEST(Cancel, SigtermInTheMiddleOfAPageCancelsTheJob) {
  ModelFiles model(4, 3);
  TempDir spool;
  const Image stPage1 = PatternImage(4, 3, 1);
  const std::string strPage2 = PpmPage(PatternImage(4, 3, 2));
  InputPipe input;
  RunOptions stOptions{model.Args()};
  stOptions.nInputFd = input.ReadFd();
  stOptions.vEnv = {{"TMPDIR", spool.Path().string()}};
  FilterProcess process(stOptions);
  input.CloseRead();

  input.Write(PpmPage(stPage1) + strPage2.substr(0, strPage2.size() / 2));
  ASSERT_TRUE(WaitUntilBlockedOnInput(process.pid(), input.WriteFd()));
  // The renderer upstream goes away at the same moment.
  kill(process.pid(), SIGTERM);
  input.CloseWrite();
  const RunResult stResult = process.Finish();

  EXPECT_EQ(stResult.Status(), 0);
  EXPECT_EQ(stResult.sErr, "");
  EXPECT_EQ(stResult.sOut, DefaultJobHeader() + PwgPage(stPage1) + CancelSequence() + JobEnd());
}

TEST(Cancel, SigtermDuringUncollatedCopiesLeavesNoSpoolFile) {
  ModelFiles model(4, 3, "Copies=2\n");
  TempDir spool;
  const std::string strPage = PpmPage(PatternImage(4, 3, 1));
  InputPipe input;
  RunOptions stOptions{model.Args()};
  stOptions.nInputFd = input.ReadFd();
  stOptions.vEnv = {{"TMPDIR", spool.Path().string()}};
  FilterProcess process(stOptions);
  input.CloseRead();

  input.Write(strPage.substr(0, strPage.size() - 5));
  ASSERT_TRUE(WaitUntilBlockedOnInput(process.pid(), input.WriteFd()));
  // The spool of page 1 is open, but has no name that a kill could leave behind.
  EXPECT_TRUE(ListDir(spool.Path().string()).empty());
  // The input stays open: the request alone must end the wait.
  kill(process.pid(), SIGTERM);
  const RunResult stResult = process.Finish(20);

  EXPECT_EQ(stResult.Status(), 0);
  EXPECT_EQ(stResult.sErr, "");
  EXPECT_EQ(stResult.sOut, DefaultJobHeader() + CancelSequence() + JobEnd());
  EXPECT_TRUE(ListDir(spool.Path().string()).empty());
}

// Between pages the filter waits for the next page header, with part of it
// or none of it read: a request there cancels the job after the pages out.
TEST(Cancel, SigtermWhileWaitingForTheNextPageCancelsTheJob) {
  const std::pair<const char*, size_t> kCases[] = {{"no byte of the next header", 0},
                                                   {"inside the next header", 4},
                                                   {"after the next header", 11}};
  for (const auto& [pszName, nHeaderBytes] : kCases) {
    SCOPED_TRACE(pszName);
    ModelFiles model(4, 3);
    TempDir spool;
    const Image stPage1 = PatternImage(4, 3, 1);
    const std::string strPage2 = PpmPage(PatternImage(4, 3, 2));
    InputPipe input;
    RunOptions stOptions{model.Args()};
    stOptions.nInputFd = input.ReadFd();
    stOptions.vEnv = {{"TMPDIR", spool.Path().string()}};
    FilterProcess process(stOptions);
    input.CloseRead();

    input.Write(PpmPage(stPage1) + strPage2.substr(0, nHeaderBytes));
    ASSERT_TRUE(WaitUntilBlockedOnInput(process.pid(), input.WriteFd()));
    // The input stays open: the request alone must end the wait.
    kill(process.pid(), SIGTERM);
    const RunResult stResult = process.Finish(20);

    EXPECT_EQ(stResult.Status(), 0);
    EXPECT_EQ(stResult.sErr, "");
    EXPECT_EQ(stResult.sOut, DefaultJobHeader() + PwgPage(stPage1) + CancelSequence() + JobEnd());
    EXPECT_TRUE(ListDir(spool.Path().string()).empty());
  }
}

TEST(Cancel, SigtermBeforeTheFirstPageCopyEndsTheFilterAtOnce) {
  ModelFiles model(4, 3);
  InputPipe input;
  RunOptions stOptions{model.Args()};
  stOptions.nInputFd = input.ReadFd();
  FilterProcess process(stOptions);
  input.CloseRead();

  input.Write("P6\n4");
  ASSERT_TRUE(WaitUntilBlockedOnInput(process.pid(), input.WriteFd()));
  kill(process.pid(), SIGTERM);
  const RunResult stResult = process.Finish(20);

  EXPECT_EQ(stResult.Status(), 128 + SIGTERM);
  EXPECT_EQ(stResult.sOut, "");
}

}  // namespace
}  // namespace filter_test
