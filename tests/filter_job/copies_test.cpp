// Black-box tests of copies: uncollated copies replayed from the spool file,
// collated jobs, and spool files that cannot be created or written.
#include <gtest/gtest.h>

#include "expected_job.h"
#include "filter_runner.h"

namespace filter_test {
namespace {

const std::string kReady = "INFO: The printer is ready to print.\n";

struct ThreePages {
  std::vector<Image> vPages = {PatternImage(4, 3, 1), PatternImage(4, 3, 2), PatternImage(4, 3, 3)};
  std::string Input() const {
    std::string strInput;
    for (const Image& stPage : vPages) strInput += PpmPage(stPage);
    return strInput;
  }
  // The job with the pages in the given order (1-based page numbers).
  std::string Job(const std::vector<int>& vOrder) const {
    std::string strJob = DefaultJobHeader();
    for (int nPage : vOrder) strJob += PwgPage(vPages[nPage - 1]);
    return strJob + JobEnd();
  }
};

TEST(Copies, PageOrderForCopiesAndCollate) {
  struct CopiesCase {
    std::string strSettings;
    std::vector<int> vOrder;
  };
  const std::vector<CopiesCase> vCases = {
      {"Copies=2\nCollate=OFF\n", {1, 1, 2, 2, 3, 3}},
      {"Copies=3\nCollate=OFF\n", {1, 1, 1, 2, 2, 2, 3, 3, 3}},
      {"Copies=2\nCollate=ON\n", {1, 2, 3}},
      {"Copies=1\n", {1, 2, 3}},
      {"Copies=0\n", {1, 2, 3}},
      {"Copies=-3\n", {1, 2, 3}},
  };
  const ThreePages stPages;
  for (const CopiesCase& stCase : vCases) {
    SCOPED_TRACE(stCase.strSettings);
    ModelFiles model(4, 3, stCase.strSettings);
    TempDir spool;
    RunOptions stOptions{model.Args(), stPages.Input()};
    stOptions.vEnv = {{"TMPDIR", spool.Path().string()}};
    const RunResult stResult = RunFilter(stOptions);
    EXPECT_EQ(stResult.Status(), 0);
    EXPECT_EQ(stResult.sErr, kReady);
    EXPECT_EQ(stResult.sOut, stPages.Job(stCase.vOrder));
    EXPECT_TRUE(ListDir(spool.Path().string()).empty());
  }
}

TEST(Copies, SpoolThatCannotBeCreatedPrintsEveryPageOnce) {
  ModelFiles model(4, 3, "Copies=2\n");
  TempDir spool;
  const ThreePages stPages;
  RunOptions stOptions{model.Args(), stPages.Input()};
  stOptions.vEnv = {{"TMPDIR", spool.File("missing")}};
  const RunResult stResult = RunFilter(stOptions);
  const std::string kMessage = "ERROR: Unable to create a temporay file\n";
  EXPECT_EQ(stResult.Status(), 0);
  EXPECT_EQ(stResult.sErr, kMessage + kMessage + kMessage + kReady);
  EXPECT_EQ(stResult.sOut, stPages.Job({1, 2, 3}));
}

TEST(Copies, SpoolThatCannotBeWrittenPrintsThatPageOnceAndGoesOn) {
  // A file size limit below one page makes every spool write fail, also for
  // root; the output goes to a pipe, which the limit does not touch.
  ModelFiles model(4, 3, "Copies=3\n");
  TempDir spool;
  const ThreePages stPages;
  RunOptions stOptions{model.Args(), stPages.Input()};
  stOptions.vEnv = {{"TMPDIR", spool.Path().string()}};
  stOptions.nFileSizeLimit = 8;
  const RunResult stResult = RunFilter(stOptions);
  const std::string kMessage =
      "ERROR: Writing raster data to temporary file failed,just ONE copy will be printed!\n";
  EXPECT_EQ(stResult.Status(), 0);
  EXPECT_EQ(stResult.sErr, kMessage + kMessage + kMessage + kReady);
  EXPECT_EQ(stResult.sOut, stPages.Job({1, 2, 3}));
  EXPECT_TRUE(ListDir(spool.Path().string()).empty());
}

TEST(Copies, FailedPageReadEndsTheJobAndRemovesTheSpool) {
  // The second page's pixels are missing: its first copy yields nothing, and
  // its second copy finds an empty spool file, which ends the job.
  ModelFiles model(4, 3, "Copies=2\n");
  TempDir spool;
  const ThreePages stPages;
  RunOptions stOptions{model.Args(), PpmPage(stPages.vPages[0]) + "P6\n4 3\n255\n"};
  stOptions.vEnv = {{"TMPDIR", spool.Path().string()}};
  const RunResult stResult = RunFilter(stOptions);
  EXPECT_EQ(stResult.Status(), 0);
  EXPECT_EQ(stResult.sErr,
            "ERROR:   Reading pixels failed\n"
            "ERROR: Reading raster data from temporary file failed!\n" +
                kReady);
  EXPECT_EQ(stResult.sOut, stPages.Job({1, 1}));
  EXPECT_TRUE(ListDir(spool.Path().string()).empty());
}

}  // namespace
}  // namespace filter_test
