// Black-box tests of copies: uncollated copies replayed from the spool file,
// collated jobs, and spool files that cannot be created or written.
#include <gtest/gtest.h>

#include "expected_job.h"
#include "filter_runner.h"
#include "program_messages.h"

namespace filter_test {
namespace {

using pwgtest::kReadPixelsFailedMessage;
using pwgtest::kReadyMessage;
using pwgtest::kTempFileFailedMessage;

// The job from "RaS2" on; empty when there is none.
std::string AfterRasterStart(const std::string& strJob) {
  const size_t nStart = strJob.find("RaS2");
  return nStart == std::string::npos ? std::string() : strJob.substr(nStart);
}

// An all-white 4 x 3 page: a blank input page, or the white back of a sheet.
const Image kWhitePage{4, 3, std::vector<uint8_t>(36, 0xFF)};

// The raster stream (from "RaS2" on) of a job that writes vPages in this
// order; in a long-edge duplex job every second page written is turned.
std::string RasterOf(const std::vector<Image>& vPages, const std::string& strSettings) {
  const bool bLongEdge = strSettings.find("DuplexNoTumble") != std::string::npos;
  std::string strJob = DefaultJobHeader();
  for (size_t i = 0; i < vPages.size(); ++i) {
    strJob += PwgPage(vPages[i], false, bLongEdge && i % 2 == 1);
  }
  return AfterRasterStart(strJob + JobEnd());
}

// pwgfilter on a 4 x 3 pixel model with the settings and the input, its
// spool in a directory of its own; *pbSpoolLeftEmpty tells whether nothing
// was left in that directory.
RunResult RunWithOwnSpool(const std::string& strSettings, const std::string& strInput,
                          bool* pbSpoolLeftEmpty) {
  ModelFiles model(4, 3, strSettings);
  TempDir spool;
  FilterRunOptions stOptions{model.Args(), strInput};
  stOptions.vEnv = {{"TMPDIR", spool.Path().string()}};
  RunResult stResult = RunFilter(stOptions);
  *pbSpoolLeftEmpty = ListDir(spool.Path().string()).empty();
  return stResult;
}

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
    bool bSpoolLeftEmpty = false;
    const RunResult stResult =
        RunWithOwnSpool(stCase.strSettings, stPages.Input(), &bSpoolLeftEmpty);
    EXPECT_EQ(stResult.Status(), 0);
    EXPECT_EQ(stResult.sErr, kReadyMessage);
    EXPECT_EQ(stResult.sOut, stPages.Job(stCase.vOrder));
    EXPECT_TRUE(bSpoolLeftEmpty);
  }
}

// Uncollated copies of a duplex job are made sheet by sheet; a last sheet
// with a front only gets a white back between its copies; a page dropped as
// blank is no side of a sheet. Page 0 stands for the white back.
TEST(Copies, DuplexCopiesPerSheet) {
  struct SheetCase {
    const char* pszName;
    int nPages;
    int nBlankPage;  // an all-white input page, 0 for none
    std::string strSettings;
    std::vector<int> vOrder;
  };
  const std::vector<SheetCase> vCases = {
      {"two pages", 2, 0, "Copies=2\nVXDuplex=DuplexNoTumble\n", {1, 2, 1, 2}},
      {"three pages", 3, 0, "Copies=2\nVXDuplex=DuplexNoTumble\n", {1, 2, 1, 2, 3, 0, 3}},
      {"three pages, three copies, short edge",
       3,
       0,
       "Copies=3\nVXDuplex=DuplexTumble\n",
       {1, 2, 1, 2, 1, 2, 3, 0, 3, 0, 3}},
      {"four pages", 4, 0, "Copies=2\nVXDuplex=DuplexNoTumble\n", {1, 2, 1, 2, 3, 4, 3, 4}},
      {"white back kept with blank pages skipped",
       3,
       0,
       "Copies=2\nVXDuplex=DuplexNoTumble\nVXSkipBlank=ON\n",
       {1, 2, 1, 2, 3, 0, 3}},
      {"blank page 2 skipped",
       4,
       2,
       "Copies=2\nVXDuplex=DuplexNoTumble\nVXSkipBlank=ON\n",
       {1, 3, 1, 3, 4, 0, 4}},
      {"blank last page skipped",
       3,
       3,
       "Copies=2\nVXDuplex=DuplexNoTumble\nVXSkipBlank=ON\n",
       {1, 2, 1, 2}},
      {"blank page printed when not skipped",
       3,
       2,
       "Copies=2\nVXDuplex=DuplexNoTumble\n",
       {1, 2, 1, 2, 3, 0, 3}},
      {"collated", 3, 0, "Copies=2\nCollate=ON\nVXDuplex=DuplexNoTumble\n", {1, 2, 3}},
      {"one copy", 3, 0, "Copies=1\nVXDuplex=DuplexNoTumble\n", {1, 2, 3}},
      {"one-sided", 2, 0, "Copies=2\nVXDuplex=None\n", {1, 1, 2, 2}},
  };
  for (const SheetCase& stCase : vCases) {
    SCOPED_TRACE(stCase.pszName);
    std::vector<Image> vPages;
    std::string strInput;
    for (int p = 1; p <= stCase.nPages; ++p) {
      vPages.push_back(p == stCase.nBlankPage ? kWhitePage : PatternImage(4, 3, p));
      strInput += PpmPage(vPages.back());
    }
    std::vector<Image> vWritten;
    for (int nPage : stCase.vOrder) vWritten.push_back(nPage == 0 ? kWhitePage : vPages[nPage - 1]);
    bool bSpoolLeftEmpty = false;
    const RunResult stResult = RunWithOwnSpool(stCase.strSettings, strInput, &bSpoolLeftEmpty);
    EXPECT_EQ(stResult.Status(), 0);
    EXPECT_EQ(stResult.sErr, kReadyMessage);
    // The job headers differ in their duplex line; the raster streams must not.
    EXPECT_TRUE(AfterRasterStart(stResult.sOut) == RasterOf(vWritten, stCase.strSettings));
    EXPECT_TRUE(bSpoolLeftEmpty);
  }
}

// The new-sheet marker between collated copies of a duplex document: a
// sheet with a front only gets its white back, so that the next copy starts
// on a sheet of its own, whichever pages were dropped as blank. In the
// input, kMarker is the marker and kBlank an all-white page; in the output,
// kBlank is the white back.
TEST(Copies, NewSheetMarker) {
  constexpr int kMarker = -1;
  constexpr int kBlank = 0;
  struct MarkerCase {
    const char* pszName;
    std::string strSettings;
    std::vector<int> vInput;
    std::vector<int> vOrder;
  };
  const std::string kDuplex = "VXDuplex=DuplexNoTumble\n";
  const std::vector<MarkerCase> vCases = {
      {"odd copy", kDuplex, {1, 2, 3, kMarker, 1, 2, 3}, {1, 2, 3, kBlank, 1, 2, 3}},
      {"even copy", kDuplex, {1, 2, kMarker, 1, 2}, {1, 2, 1, 2}},
      {"odd copy, short edge", "VXDuplex=DuplexTumble\n", {1, kMarker, 1}, {1, kBlank, 1}},
      {"blank page skipped makes the copy even",
       kDuplex + "VXSkipBlank=ON\n",
       {1, kBlank, 3, kMarker, 1, kBlank, 3},
       {1, 3, 1, 3}},
      {"blank page skipped makes the copy odd",
       kDuplex + "VXSkipBlank=ON\n",
       {1, 2, kBlank, 4, kMarker, 1},
       {1, 2, 4, kBlank, 1}},
      {"one-sided", "", {1, kMarker, 1}, {1, 1}},
      {"marker first and last", kDuplex, {kMarker, 1, kMarker}, {1, kBlank}},
      {"copies per sheet",
       kDuplex + "Copies=2\n",
       {1, kMarker, 2},
       {1, kBlank, 1, kBlank, 2, kBlank, 2}},
  };
  const std::string kMarkerHeader = "P6\n#new-sheet\n0 0\n255\n";
  const auto PageOf = [](int nPage) {
    return nPage == kBlank ? kWhitePage : PatternImage(4, 3, nPage);
  };
  for (const MarkerCase& stCase : vCases) {
    SCOPED_TRACE(stCase.pszName);
    std::string strInput;
    for (int nPage : stCase.vInput) {
      strInput += nPage == kMarker ? kMarkerHeader : PpmPage(PageOf(nPage));
    }
    std::vector<Image> vWritten;
    for (int nPage : stCase.vOrder) vWritten.push_back(PageOf(nPage));
    bool bSpoolLeftEmpty = false;
    const RunResult stResult = RunWithOwnSpool(stCase.strSettings, strInput, &bSpoolLeftEmpty);
    EXPECT_EQ(stResult.Status(), 0);
    EXPECT_EQ(stResult.sErr, kReadyMessage);
    EXPECT_TRUE(AfterRasterStart(stResult.sOut) == RasterOf(vWritten, stCase.strSettings));
  }
}

// A header of 0 x 0 pixels without the marker's comment, or the comment on
// a page with pixels, is an ordinary page.
TEST(Copies, OnlyTheExactMarkerStartsASheet) {
  const Image stPage = PatternImage(4, 3, 1);
  const std::string strPixels(stPage.vPixels.begin(), stPage.vPixels.end());
  ModelFiles model(4, 3, "VXDuplex=DuplexTumble\n");
  const RunResult stResult =
      RunFilter(FilterRunOptions{model.Args(), PpmPage(stPage) + "P6\n#new-sheets\n0 0\n255\n" +
                                                   "P6\n#new-sheet\n4 3\n255\n" + strPixels});
  EXPECT_EQ(stResult.Status(), 0);
  EXPECT_TRUE(AfterRasterStart(stResult.sOut) ==
              RasterOf({stPage, kWhitePage, stPage}, "VXDuplex=DuplexTumble\n"));
}

// Without a spool each page is printed once, and each page (each sheet, for
// copies per sheet) tries a spool of its own.
TEST(Copies, SpoolThatCannotBeCreatedPrintsEveryPageOnce) {
  const std::pair<const char*, int> kCases[] = {{"Copies=2\n", 3},
                                                {"Copies=2\nVXDuplex=DuplexTumble\n", 2}};
  const ThreePages stPages;
  const std::string& kMessage = kTempFileFailedMessage;
  for (const auto& [pszSettings, nAttempts] : kCases) {
    SCOPED_TRACE(pszSettings);
    ModelFiles model(4, 3, pszSettings);
    TempDir spool;
    FilterRunOptions stOptions{model.Args(), stPages.Input()};
    stOptions.vEnv = {{"TMPDIR", spool.File("missing")}};
    const RunResult stResult = RunFilter(stOptions);
    std::string strMessages;
    for (int i = 0; i < nAttempts; ++i) strMessages += kMessage;
    EXPECT_EQ(stResult.Status(), 0);
    EXPECT_EQ(stResult.sErr, strMessages + kReadyMessage);
    EXPECT_EQ(AfterRasterStart(stResult.sOut), AfterRasterStart(stPages.Job({1, 2, 3})));
  }
}

TEST(Copies, SpoolThatCannotBeWrittenPrintsThatPageOnceAndGoesOn) {
  // A file size limit below one page makes every spool write fail, also for
  // root; the output goes to a pipe, which the limit does not touch.
  const std::pair<const char*, int> kCases[] = {{"Copies=3\n", 3},
                                                {"Copies=3\nVXDuplex=DuplexTumble\n", 2}};
  const ThreePages stPages;
  const std::string kMessage =
      "ERROR: Writing raster data to temporary file failed,just ONE copy will be printed!\n";
  for (const auto& [pszSettings, nFailures] : kCases) {
    SCOPED_TRACE(pszSettings);
    ModelFiles model(4, 3, pszSettings);
    TempDir spool;
    FilterRunOptions stOptions{model.Args(), stPages.Input()};
    stOptions.vEnv = {{"TMPDIR", spool.Path().string()}};
    stOptions.nFileSizeLimit = 8;
    const RunResult stResult = RunFilter(stOptions);
    std::string strMessages;
    for (int i = 0; i < nFailures; ++i) strMessages += kMessage;
    EXPECT_EQ(stResult.Status(), 0);
    EXPECT_EQ(stResult.sErr, strMessages + kReadyMessage);
    EXPECT_EQ(AfterRasterStart(stResult.sOut), AfterRasterStart(stPages.Job({1, 2, 3})));
    EXPECT_TRUE(ListDir(spool.Path().string()).empty());
  }
}

TEST(Copies, FailedPageReadEndsTheJobAndRemovesTheSpool) {
  // The second page's pixels are missing: its first copy yields nothing, and
  // its second copy finds an empty spool file, which ends the job.
  ModelFiles model(4, 3, "Copies=2\n");
  TempDir spool;
  const ThreePages stPages;
  FilterRunOptions stOptions{model.Args(), PpmPage(stPages.vPages[0]) + "P6\n4 3\n255\n"};
  stOptions.vEnv = {{"TMPDIR", spool.Path().string()}};
  const RunResult stResult = RunFilter(stOptions);
  EXPECT_EQ(stResult.Status(), 0);
  EXPECT_EQ(stResult.sErr, kReadPixelsFailedMessage +
                               "ERROR: Reading raster data from temporary file failed!\n" +
                               kReadyMessage);
  EXPECT_EQ(stResult.sOut, stPages.Job({1, 1}));
  EXPECT_TRUE(ListDir(spool.Path().string()).empty());
}

}  // namespace
}  // namespace filter_test
