// pwgfilter's input pipe: raised to 1 MiB when standard input is a pipe
// with a smaller buffer, kept when it is larger; the job's bytes and
// messages are the same as from a file, where there is no pipe to raise.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>

#include "descriptor.h"
#include "expected_job.h"
#include "filter_runner.h"
#include "program_messages.h"
#include "wait_until.h"
#include "write_all.h"

namespace filter_test {
namespace {

constexpr int kPipeBytes = 1 << 20;
constexpr int kWidth = 24;
constexpr int kHeight = 16;
using pwgtest::kReadyMessage;

// A pipe into pwgfilter: the write end stays here, to watch its size and
// write the pages.
struct PipedRun {
  RunResult result;
  int nSizeSeen = 0;  // the pipe's size once pwgfilter waited for its input
};

// Runs pwgfilter on strPages through a pipe whose buffer is nStartBytes
// (the kernel's default when 0) to begin with. The size is read once
// pwgfilter has raised it or, where it should not, after its first page.
PipedRun RunThroughPipe(const ModelFiles& model, const std::string& strPages, int nStartBytes) {
  PipedRun run;
  Descriptor readEnd;
  Descriptor writeEnd;
  EXPECT_TRUE(MakePipe(&readEnd, &writeEnd));
  if (nStartBytes > 0) {
    EXPECT_EQ(fcntl(writeEnd.Get(), F_SETPIPE_SZ, nStartBytes), nStartBytes);
  }
  FilterRunOptions options(model.Args());
  options.nInputFd = readEnd.Get();
  FilterProcess filter(options);
  readEnd.Close();
  pwgtest::WaitUntil(std::chrono::seconds(10), std::chrono::milliseconds(5),
                     [&] { return fcntl(writeEnd.Get(), F_GETPIPE_SZ) >= kPipeBytes; });
  run.nSizeSeen = fcntl(writeEnd.Get(), F_GETPIPE_SZ);
  EXPECT_TRUE(WriteAll(writeEnd.Get(), strPages.data(), strPages.size()));
  writeEnd.Close();
  run.result = filter.Finish();
  return run;
}

TEST(InputPipe, RaisedOnAPipeAndTheJobUnchanged) {
  ModelFiles model(kWidth, kHeight);
  const Image first = PatternImage(kWidth, kHeight, 1);
  const Image second = PatternImage(kWidth, kHeight, 2);
  const std::string strPages = PpmPage(first) + PpmPage(second);
  const std::string strJob = DefaultJobHeader() + PwgPage(first) + PwgPage(second) + JobEnd();

  const RunResult fromFile = RunFilter(FilterRunOptions(model.Args(), strPages));
  EXPECT_EQ(fromFile.Status(), 0);
  EXPECT_EQ(fromFile.sErr, kReadyMessage);
  EXPECT_EQ(fromFile.sOut, strJob);

  const PipedRun piped = RunThroughPipe(model, strPages, 0);
  EXPECT_EQ(piped.nSizeSeen, kPipeBytes);
  EXPECT_EQ(piped.result.Status(), 0);
  EXPECT_EQ(piped.result.sErr, kReadyMessage);
  EXPECT_EQ(piped.result.sOut, strJob);
}

// A pipe set larger than 1 MiB keeps its size; only a privileged process
// (root, say) may set one that large (/proc/sys/fs/pipe-max-size).
TEST(InputPipe, ALargerPipeKeepsItsSize) {
  Descriptor readEnd;
  Descriptor writeEnd;
  ASSERT_TRUE(MakePipe(&readEnd, &writeEnd));
  if (fcntl(writeEnd.Get(), F_SETPIPE_SZ, 2 * kPipeBytes) < 0) {
    GTEST_SKIP() << "this process may not make a pipe larger than 1 MiB";
  }
  ModelFiles model(kWidth, kHeight);
  const Image page = PatternImage(kWidth, kHeight, 3);
  const PipedRun piped = RunThroughPipe(model, PpmPage(page), 2 * kPipeBytes);
  EXPECT_EQ(piped.nSizeSeen, 2 * kPipeBytes);
  EXPECT_EQ(piped.result.Status(), 0);
  EXPECT_EQ(piped.result.sErr, kReadyMessage);
  EXPECT_EQ(piped.result.sOut, DefaultJobHeader() + PwgPage(page) + JobEnd());
}

}  // namespace
}  // namespace filter_test
