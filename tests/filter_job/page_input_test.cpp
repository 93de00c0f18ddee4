// Black-box tests of the page input: whole jobs of tiny pages compared byte
// for byte with jobs built from the output rules, and malformed input.
#include <gtest/gtest.h>

#include "expected_job.h"
#include "filter_runner.h"
#include "program_messages.h"

using pwgtest::kReadPixelsFailedMessage;

namespace filter_test {
namespace {

using pwgtest::BadPaperInfoMessage;
using pwgtest::kReadyMessage;
// Printed before the final message when the input is not a clean run of pages: a malformed first
// header, or bytes after the last page.
const std::string kPrintPhase = "Error: error occurred at print phase !!\n";
const std::string kNoPages = "ERROR: No pages found!\n";

// Passes the model's -pi and -rc arguments, with strInput as standard input.
RunResult RunOnInput(const ModelFiles& model, const std::string& strInput) {
  return RunFilter(FilterRunOptions{model.Args(), strInput});
}

TEST(PageInput, ColourAndGreyJobsByteForByte) {
  // Seeds 1 and 2 give different pages. At 7 x 5 each page has a repeated third line and a run of
  // three in the left half, so both repeat and literal coding are tested.
  const Image stPage1 = PatternImage(7, 5, 1);
  const Image stPage2 = PatternImage(7, 5, 2);
  for (const bool bGrey : {false, true}) {
    SCOPED_TRACE(bGrey ? "grey" : "colour");
    // VXMonoColor=Mono changes both the job header and the pages, which become one GreyOf byte per
    // pixel.
    ModelFiles model(7, 5, bGrey ? "VXMonoColor=Mono\n" : "");
    const RunResult stResult = RunOnInput(model, PpmPage(stPage1) + PpmPage(stPage2));
    EXPECT_EQ(stResult.Status(), 0);
    EXPECT_EQ(stResult.sErr, kReadyMessage);
    EXPECT_EQ(stResult.sOut, DefaultJobHeader(bGrey) + PwgPage(stPage1, bGrey) +
                                 PwgPage(stPage2, bGrey) + JobEnd());
  }
}

TEST(PageInput, FirstHeaderMalformedOrMissing) {
  const std::string strPixels(12, '\x40');
  // Each case ends the job before anything is written: status 1, no job header, and the two
  // messages. CR LF fails here, while single blanks pass in HeaderFormsThatAreAccepted.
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
  // Unlike a malformed header, empty input gives the no-pages message alone.
  EXPECT_EQ(stResult.sErr, kNoPages);
  EXPECT_EQ(stResult.sOut, "");
}

TEST(PageInput, LineFeedAfterTheLastPageEndsTheJobWithError10) {
  ModelFiles model(3, 2);
  const Image stPage = PatternImage(3, 2, 4);
  // The trailing line feed is taken as the start of another header. The page and the job end are
  // still printed and the status stays 0; only the print-phase message is added.
  const RunResult stResult = RunOnInput(model, PpmPage(stPage) + "\n");
  EXPECT_EQ(stResult.Status(), 0);
  EXPECT_EQ(stResult.sErr, kPrintPhase + kReadyMessage);
  EXPECT_EQ(stResult.sOut, DefaultJobHeader() + PwgPage(stPage) + JobEnd());
}

TEST(PageInput, HeaderFormsThatAreAccepted) {
  // Headers of the paper's size, and headers that are not plain (their page
  // is read at the paper's size, whatever the numbers say).
  const Image stPage = PatternImage(3, 2, 5);
  const std::string strPixels(stPage.vPixels.begin(), stPage.vPixels.end());
  // Each header is used twice in one input. The second page is found only if exactly 18 pixel
  // bytes, the paper's 3 x 2, were read after a header whose numbers say otherwise. None of these
  // forms gives a warning.
  const std::vector<std::pair<const char*, std::string>> vCases = {
      {"single blanks", "P6 3 2 255 "},
      {"comment line", "P6\n# made by a test\n3 2\n255\n"},
      {"comment before the magic", "#c\nP6\n3 2\n255\n"},
      {"width not a number", "P6\n640x 480\n255\n"},
      {"maximum value not 255", "P6\n640 480\n65535\n"},
      {"number of ten digits", "P6\n0000000640 480\n255\n"},
  };
  ModelFiles model(3, 2);
  for (const auto& [pszName, strHeader] : vCases) {
    SCOPED_TRACE(pszName);
    const RunResult stResult = RunOnInput(model, strHeader + strPixels + strHeader + strPixels);
    EXPECT_EQ(stResult.Status(), 0);
    EXPECT_EQ(stResult.sErr, kReadyMessage);
    EXPECT_EQ(stResult.sOut, DefaultJobHeader() + PwgPage(stPage) + PwgPage(stPage) + JobEnd());
  }
}

// An image of another size than the paper's is cut at the right and bottom
// and completed with white, and the next page is found where it begins.
TEST(PageInput, PagesOfAnotherSizeAreFittedToThePaper) {
  struct FitCase {
    const char* pszName;
    int nWidth;
    int nHeight;
  };
  constexpr FitCase kCases[] = {
      {"wider and taller", 7, 6}, {"narrower and shorter", 2, 1},
      {"wider, shorter", 6, 2},   {"narrower, taller", 1, 9},
      {"no pixels", 0, 3},
  };
  constexpr int kPaperWidth = 4;
  constexpr int kPaperHeight = 3;
  ModelFiles model(kPaperWidth, kPaperHeight);
  for (const FitCase& stCase : kCases) {
    SCOPED_TRACE(stCase.pszName);
    const Image stImage = PatternImage(stCase.nWidth, stCase.nHeight, 7);
    const Image stNext = PatternImage(kPaperWidth, kPaperHeight, 8);
    // The expected page is white, with the image's top-left corner copied over it up to the
    // paper's 4 x 3. For 7 x 6, columns 4 to 6 and rows 3 to 5 are dropped; 0 x 3 leaves the page
    // all white.
    Image stFitted{kPaperWidth, kPaperHeight,
                   std::vector<uint8_t>(3 * kPaperWidth * kPaperHeight, 0xFF)};
    for (int y = 0; y < std::min(kPaperHeight, stCase.nHeight); ++y) {
      for (int x = 0; x < std::min(kPaperWidth, stCase.nWidth); ++x) {
        std::copy_n(&stImage.vPixels[3 * (y * stCase.nWidth + x)], 3, stFitted.Pixel(x, y));
      }
    }
    // The image comes again after a paper-sized page, yet stderr holds the warning only once.
    const RunResult stResult =
        RunOnInput(model, PpmPage(stImage) + PpmPage(stNext) + PpmPage(stImage));
    EXPECT_EQ(stResult.Status(), 0);
    EXPECT_EQ(stResult.sErr, "WARNING: Pages of " + std::to_string(stCase.nWidth) + " x " +
                                 std::to_string(stCase.nHeight) +
                                 " pixels do not fit the paper's 4 x 3 pixels; they are cut at "
                                 "the right and bottom and completed with white\n" +
                                 kReadyMessage);
    EXPECT_EQ(stResult.sOut, DefaultJobHeader() + PwgPage(stFitted) + PwgPage(stNext) +
                                 PwgPage(stFitted) + JobEnd());
  }
}

TEST(PageInput, ShortPageIsCompletedWithWhite) {
  struct ShortCase {
    const char* pszName;
    int nImageWidth;  // of the page's header; the paper is 3 x 2
    int nImageHeight;
    size_t nMissing;  // bytes cut off the end of the page
  };
  // nMissing cuts bytes off the end of the input, that is, off the pixel data of its only page.
  constexpr ShortCase kCases[] = {
      {"paper-sized page", 3, 2, 10},
      {"fitted page ending in its kept part", 5, 2, 20},
      {"fitted page ending below the paper", 3, 4, 5},
  };
  ModelFiles model(3, 2);
  for (const ShortCase& stCase : kCases) {
    SCOPED_TRACE(stCase.pszName);
    const Image stImage = PatternImage(stCase.nImageWidth, stCase.nImageHeight, 6);
    const std::string strPpm = PpmPage(stImage);
    const size_t nKept = stImage.vPixels.size() - stCase.nMissing;
    Image stExpected{3, 2, std::vector<uint8_t>(18, 0xFF)};
    // A channel keeps its value only if its offset in the full image lies before nKept, so a pixel
    // can be cut part-way. In the paper-sized case nKept is 8: pixel (2, 0) keeps red and green,
    // its blue stays 0xFF, and row 1 is white.
    for (int y = 0; y < 2; ++y) {
      for (int x = 0; x < 3; ++x) {
        const size_t nAt = 3 * (static_cast<size_t>(y) * stCase.nImageWidth + x);
        for (size_t c = 0; c < 3 && nAt + c < nKept; ++c) {
          stExpected.Pixel(x, y)[c] = stImage.vPixels[nAt + c];
        }
      }
    }
    const RunResult stResult = RunOnInput(model, strPpm.substr(0, strPpm.size() - stCase.nMissing));
    EXPECT_EQ(stResult.Status(), 0);
    // find rather than equality, because the fitted cases also print the size warning before this
    // message.
    EXPECT_NE(stResult.sErr.find("WARNING: Page 1 ended early; its missing part is printed "
                                 "white\n" +
                                 kReadyMessage),
              std::string::npos)
        << stResult.sErr;
    EXPECT_EQ(stResult.sOut, DefaultJobHeader() + PwgPage(stExpected) + JobEnd());
  }
}

TEST(PageInput, HeaderWithoutPixelsGivesJobFrameOnly) {
  ModelFiles model(3, 2);
  // A header without pixels still gives the job frame and status 0, unlike empty input.
  const RunResult stResult = RunOnInput(model, "P6\n3 2\n255\n");
  EXPECT_EQ(stResult.Status(), 0);
  EXPECT_EQ(stResult.sErr, kReadPixelsFailedMessage + kReadyMessage);
  EXPECT_EQ(stResult.sOut, DefaultJobHeader() + JobEnd());
}

// A paper size without pixels, also one that wraps to such a size in 16 bits,
// is refused as a malformed entry before anything is written.
TEST(PageInput, PaperSizesWithoutPixelsAreRefused) {
  // In 16 bits, 65536 wraps to 0 and 40000 to −25536. Status is 6 with nothing written, although
  // the input page itself is well formed.
  const std::pair<int, int> kSizes[] = {{0, 2},      {-4, 2},    {3, 0},
                                        {3, -30000}, {65536, 2}, {3, 40000}};
  for (const auto& [nWidth, nHeight] : kSizes) {
    SCOPED_TRACE(std::to_string(nWidth) + "x" + std::to_string(nHeight));
    ModelFiles model(nWidth, nHeight);
    const RunResult stResult = RunOnInput(model, "P6\n3 2\n255\n" + std::string(18, 'x'));
    EXPECT_EQ(stResult.Status(), 6);
    EXPECT_EQ(stResult.sErr, BadPaperInfoMessage("A4"));
    EXPECT_EQ(stResult.sOut, "");
  }
}

}  // namespace
}  // namespace filter_test
