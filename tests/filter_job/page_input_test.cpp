// Black-box tests of the page input: whole jobs of tiny pages compared byte
// for byte with jobs built from the output rules, and malformed input.
#include <gtest/gtest.h>

#include "expected_job.h"
#include "filter_runner.h"

namespace filter_test {
namespace {

const std::string kReady = "INFO: The printer is ready to print.\n";
const std::string kPrintPhase = "Error: error occurred at print phase !!\n";
const std::string kNoPages = "ERROR: No pages found!\n";

RunResult RunOnInput(const ModelFiles& model, const std::string& strInput) {
  return RunFilter(RunOptions{model.Args(), strInput});
}

TEST(PageInput, ColourAndGreyJobsByteForByte) {
  const Image stPage1 = PatternImage(7, 5, 1);
  const Image stPage2 = PatternImage(7, 5, 2);
  for (const bool bGrey : {false, true}) {
    SCOPED_TRACE(bGrey ? "grey" : "colour");
    ModelFiles model(7, 5, bGrey ? "VXMonoColor=Mono\n" : "");
    const RunResult stResult = RunOnInput(model, PpmPage(stPage1) + PpmPage(stPage2));
    EXPECT_EQ(stResult.Status(), 0);
    EXPECT_EQ(stResult.sErr, kReady);
    EXPECT_EQ(stResult.sOut, DefaultJobHeader(bGrey) + PwgPage(stPage1, bGrey) +
                                 PwgPage(stPage2, bGrey) + JobEnd());
  }
}

TEST(PageInput, FirstHeaderMalformedOrMissing) {
  const std::string strPixels(12, '\x40');
  const std::vector<std::pair<const char*, std::string>> vCases = {
      {"blank line after P6", "P6\n\n2 2\n255\n" + strPixels},
      {"CR LF line ends", "P6\r\n2 2\r\n255\r\n" + strPixels},
      {"magic P5", "P5\n2 2\n255\n" + strPixels},
      {"cut off inside the header", "P6\n2 2\n25"},
      {"token longer than its buffer", "P6\n" + std::string(100, '7') + " 2\n255\n" + strPixels},
  };
  ModelFiles model(2, 2);
  for (const auto& [pszName, strInput] : vCases) {
    SCOPED_TRACE(pszName);
    const RunResult stResult = RunOnInput(model, strInput);
    EXPECT_EQ(stResult.Status(), 1);
    EXPECT_EQ(stResult.sErr, kPrintPhase + kNoPages);
    EXPECT_EQ(stResult.sOut, "");
  }
}

TEST(PageInput, EmptyInputPrintsNothing) {
  ModelFiles model(2, 2);
  const RunResult stResult = RunOnInput(model, "");
  EXPECT_EQ(stResult.Status(), 1);
  EXPECT_EQ(stResult.sErr, kNoPages);
  EXPECT_EQ(stResult.sOut, "");
}

TEST(PageInput, LineFeedAfterTheLastPageEndsTheJobWithError10) {
  ModelFiles model(3, 2);
  const Image stPage = PatternImage(3, 2, 4);
  const RunResult stResult = RunOnInput(model, PpmPage(stPage) + "\n");
  EXPECT_EQ(stResult.Status(), 0);
  EXPECT_EQ(stResult.sErr, kPrintPhase + kReady);
  EXPECT_EQ(stResult.sOut, DefaultJobHeader() + PwgPage(stPage) + JobEnd());
}

TEST(PageInput, HeaderFormsThatAreAccepted) {
  // The header's numbers are not used: the paper files give the page size.
  const Image stPage = PatternImage(3, 2, 5);
  const std::string strPixels(stPage.vPixels.begin(), stPage.vPixels.end());
  const std::vector<std::pair<const char*, std::string>> vCases = {
      {"single blanks", "P6 640 480 255 "},
      {"comment line", "P6\n# made by a test\n640 480\n255\n"},
      {"comment before the magic", "#c\nP6\n3 2\n255\n"},
      {"width not a number", "P6\n640x 480\n255\n"},
  };
  ModelFiles model(3, 2);
  for (const auto& [pszName, strHeader] : vCases) {
    SCOPED_TRACE(pszName);
    const RunResult stResult = RunOnInput(model, strHeader + strPixels + strHeader + strPixels);
    EXPECT_EQ(stResult.Status(), 0);
    EXPECT_EQ(stResult.sErr, kReady);
    EXPECT_EQ(stResult.sOut, DefaultJobHeader() + PwgPage(stPage) + PwgPage(stPage) + JobEnd());
  }
}

TEST(PageInput, ShortPageIsCompletedWithBlack) {
  ModelFiles model(3, 2);
  Image stPage = PatternImage(3, 2, 6);
  const std::string strPpm = PpmPage(stPage);
  const RunResult stResult = RunOnInput(model, strPpm.substr(0, strPpm.size() - 10));
  std::fill(stPage.vPixels.end() - 10, stPage.vPixels.end(), 0);
  EXPECT_EQ(stResult.Status(), 0);
  EXPECT_EQ(stResult.sErr, kReady);
  EXPECT_EQ(stResult.sOut, DefaultJobHeader() + PwgPage(stPage) + JobEnd());
}

TEST(PageInput, HeaderWithoutPixelsGivesJobFrameOnly) {
  ModelFiles model(3, 2);
  const RunResult stResult = RunOnInput(model, "P6\n3 2\n255\n");
  EXPECT_EQ(stResult.Status(), 0);
  EXPECT_EQ(stResult.sErr, "ERROR:   Reading pixels failed\n" + kReady);
  EXPECT_EQ(stResult.sOut, DefaultJobHeader() + JobEnd());
}

TEST(PageInput, ZeroOrNegativePaperSizesNeitherCrashNorAllocate) {
  struct SizeCase {
    int nWidth;
    int nHeight;
    std::string strErr;
  };
  const std::vector<SizeCase> vCases = {
      {0, 2, "Invalid Parameter(s).\nERROR:   Reading pixels failed\n" + kReady},
      {-4, 2, "Invalid Parameter(s).\nERROR:   Reading pixels failed\n" + kReady},
      {3, 0, kReady},
      {3, -30000, kReady},
  };
  for (const SizeCase& stCase : vCases) {
    SCOPED_TRACE(std::to_string(stCase.nWidth) + "x" + std::to_string(stCase.nHeight));
    ModelFiles model(stCase.nWidth, stCase.nHeight);
    const RunResult stResult = RunOnInput(model, "P6\n3 2\n255\n");
    EXPECT_EQ(stResult.Status(), 0);
    EXPECT_EQ(stResult.sErr, stCase.strErr);
    EXPECT_EQ(stResult.sOut.substr(0, 9), "\x1b%-12345X");
    EXPECT_TRUE(stResult.sOut.ends_with("RaS2" + JobEnd()));
  }
}

}  // namespace
}  // namespace filter_test
