// Round trips through independent implementations: ghostscript renders real
// PostScript pages, pwgfilter turns them into a job, and libcups decodes the
// job's PWG Raster; every pixel must match ghostscript's (or its grey or
// 180-degree turned form).
#include <cups/raster.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "expected_job.h"
#include "filter_runner.h"
#include "ghostscript.h"
#include "ppm_reader.h"
#include "program_messages.h"

using pwgtest::kReadyMessage;

namespace filter_test {
namespace {

// The PostScript page is 60 x 40 points, which is 60 x 40 pixels when rendered at 72 dpi.
constexpr int kWidth = 60;
constexpr int kHeight = 40;

// Two pages in points at 72 dpi: colour bands, overlapping shapes and text.
constexpr char kPostScript[] = R"(%!PS
/page {
  /seed exch def
  1 1 1 setrgbcolor 0 0 60 40 rectfill
  0 1 11 { /i exch def
    i 12 div seed mul 1 i 12 div sub 0.5 setrgbcolor i 5 mul 0 5 14 rectfill } for
  0.2 0.6 0.9 setrgbcolor 30 25 12 0 360 arc fill
  0 0 0 setrgbcolor /Helvetica findfont 9 scalefont setfont 3 18 moveto (Ab) show
  seed 0.5 gt { 1 0 0 setrgbcolor 48 30 10 8 rectfill } if
  showpage
} def
1 page
0.3 page
0.7 page
)";

struct MemoryReader {
  std::string strData;
  size_t nPos = 0;
};

// Read callback for cupsRasterOpenIO: it copies at most nLength bytes from nPos on and advances
// nPos, so with 10 bytes left a request for 4096 gives 10 and the next request gives 0, the end of
// the stream.
ssize_t ReadFromMemory(void* pContext, unsigned char* pBuffer, size_t nLength) {
  auto* pReader = static_cast<MemoryReader*>(pContext);
  const size_t nCount = std::min(nLength, pReader->strData.size() - pReader->nPos);
  std::memcpy(pBuffer, pReader->strData.data() + pReader->nPos, nCount);
  pReader->nPos += nCount;
  return static_cast<ssize_t>(nCount);
}

// Decodes every page of the PWG Raster stream that starts at "RaS2".
struct DecodedPage {
  cups_page_header2_t stHeader;
  std::vector<uint8_t> vPixels;
};

// Anything before the first "RaS2" is skipped, and a missing sync word or a failed open gives no
// pages. nPages is only a cap: decoding stops at the first header libcups cannot read, so the size
// of the result is the number of pages found; a page whose pixel read fails is kept with its
// remaining lines left at zero.
std::vector<DecodedPage> DecodeWithLibcups(const std::string& strJob, size_t nPages) {
  std::vector<DecodedPage> vPages;
  const size_t nSync = strJob.find("RaS2");
  if (nSync == std::string::npos) return vPages;
  MemoryReader stReader{strJob.substr(nSync)};
  cups_raster_t* pRaster = cupsRasterOpenIO(ReadFromMemory, &stReader, CUPS_RASTER_READ);
  if (pRaster == nullptr) return vPages;
  for (size_t i = 0; i < nPages; ++i) {
    DecodedPage stPage{};
    if (!cupsRasterReadHeader2(pRaster, &stPage.stHeader)) break;
    // One buffer holds the whole page row after row; for example, 60 pixels of 24-bit RGB give 180
    // bytes a line and 7200 bytes for 40 lines.
    stPage.vPixels.resize(static_cast<size_t>(stPage.stHeader.cupsBytesPerLine) *
                          stPage.stHeader.cupsHeight);
    for (unsigned y = 0; y < stPage.stHeader.cupsHeight; ++y) {
      if (cupsRasterReadPixels(pRaster, &stPage.vPixels[y * stPage.stHeader.cupsBytesPerLine],
                               stPage.stHeader.cupsBytesPerLine) == 0) {
        break;
      }
    }
    vPages.push_back(std::move(stPage));
  }
  cupsRasterClose(pRaster);
  return vPages;
}

// The pixels the printer should get for an input page.
std::vector<uint8_t> Transform(const Image& stImage, bool bGrey, bool bReversed) {
  // Builds the pixels in the order libcups returns them, 1 byte a pixel in grey or 3 in RGB. When
  // reversed, both rows and columns run backwards, which is the 180-degree turn, so on a 60 x 40
  // page the first output pixel is source (59, 39).
  std::vector<uint8_t> vOut;
  for (int k = 0; k < stImage.nHeight; ++k) {
    const int y = bReversed ? stImage.nHeight - 1 - k : k;
    for (int i = 0; i < stImage.nWidth; ++i) {
      const int x = bReversed ? stImage.nWidth - 1 - i : i;
      const uint8_t* p = &stImage.vPixels[(static_cast<size_t>(y) * stImage.nWidth + x) * 3];
      if (bGrey) {
        vOut.push_back(GreyOf(p));
      } else {
        vOut.insert(vOut.end(), p, p + 3);
      }
    }
  }
  return vOut;
}

// Renders the three pages of kPostScript into one raw PPM file at the given resolution and pixel
// size; a failing ghostscript run gives an empty vector, which the tests catch by checking for
// three pages.
std::vector<Image> RenderWithGhostscript(const TempDir& dir, const std::string& strResolution,
                                         int nWidth, int nHeight) {
  WriteFile(dir.File("pages.ps"), kPostScript);
  const pwgtest::RunRequest stGs = pwgtest::GhostscriptRun(
      GS_PATH, {"-sDEVICE=ppmraw", "-r" + strResolution,
                "-g" + std::to_string(nWidth) + "x" + std::to_string(nHeight),
                "-sOutputFile=" + dir.File("pages.ppm"), dir.File("pages.ps")});
  if (pwgtest::RunProgram(stGs).Status() != 0) return {};
  std::vector<Image> vPages;
  for (pwgtest::PpmImage& stPage : pwgtest::ParsePpmPages(ReadFile(dir.File("pages.ppm"))))
    vPages.push_back({stPage.nWidth, stPage.nHeight, std::move(stPage.vPixels)});
  return vPages;
}

// A page of the given size, all white.
Image WhitePage(int nWidth, int nHeight) {
  return Image{nWidth, nHeight,
               std::vector<uint8_t>(static_cast<size_t>(nWidth) * nHeight * 3, 0xFF)};
}

// Input pages are numbered from 1, so 0 is free to mark the white back a duplex sheet gets when it
// has no second page.
constexpr int kWhiteBack = 0;

TEST(RoundTrip, GhostscriptPagesDecodeBackWithLibcups) {
  struct RoundTripCase {
    const char* pszSettings;
    bool bGrey;
    bool bLongEdge;           // every second page written is turned
    std::vector<int> vOrder;  // input pages written, from 1; kWhiteBack for a white back
  };
  // In the Copies=2 cases the pages go sheet by sheet: pages 1 and 2 twice, then page 3 with a
  // white back, then page 3 again. With DuplexTumble bLongEdge is false, so every page is compared
  // upright.
  const std::vector<RoundTripCase> vCases = {
      {"", false, false, {1, 2, 3}},
      {"VXMonoColor=Mono\n", true, false, {1, 2, 3}},
      {"VXDuplex=DuplexNoTumble\n", false, true, {1, 2, 3}},
      {"VXDuplex=DuplexNoTumble\nVXMonoColor=Mono\n", true, true, {1, 2, 3}},
      // Uncollated copies of a duplex job, sheet by sheet.
      {"VXDuplex=DuplexNoTumble\nCopies=2\n", false, true, {1, 2, 1, 2, 3, kWhiteBack, 3}},
      {"VXDuplex=DuplexTumble\nCopies=2\nVXMonoColor=Mono\n",
       true,
       false,
       {1, 2, 1, 2, 3, kWhiteBack, 3}},
  };
  TempDir dir;
  const std::vector<Image> vInput = RenderWithGhostscript(dir, "72", kWidth, kHeight);
  ASSERT_EQ(vInput.size(), 3u);
  ASSERT_EQ(vInput[0].nWidth, kWidth);
  ASSERT_EQ(vInput[0].nHeight, kHeight);
  // The first two pages must differ, or a page written in the wrong order could still match.
  ASSERT_NE(vInput[0].vPixels, vInput[1].vPixels);
  const Image stWhite = WhitePage(kWidth, kHeight);

  for (const RoundTripCase& stCase : vCases) {
    SCOPED_TRACE(stCase.pszSettings);
    ModelFiles model(kWidth, kHeight, stCase.pszSettings);
    const RunResult stResult =
        RunFilter(FilterRunOptions{model.Args(), ReadFile(dir.File("pages.ppm"))});
    ASSERT_EQ(stResult.Status(), 0);
    // 20 is above every expected count, so extra pages in the job show up as a size mismatch
    // rather than being cut off.
    const std::vector<DecodedPage> vDecoded = DecodeWithLibcups(stResult.sOut, 20);
    ASSERT_EQ(vDecoded.size(), stCase.vOrder.size());
    for (size_t i = 0; i < vDecoded.size(); ++i) {
      SCOPED_TRACE("page " + std::to_string(i + 1) + " written");
      const cups_page_header2_t& stHeader = vDecoded[i].stHeader;
      EXPECT_EQ(stHeader.cupsWidth, static_cast<unsigned>(kWidth));
      EXPECT_EQ(stHeader.cupsHeight, static_cast<unsigned>(kHeight));
      EXPECT_EQ(stHeader.cupsBitsPerPixel, stCase.bGrey ? 8u : 24u);
      EXPECT_EQ(stHeader.cupsColorSpace, stCase.bGrey ? CUPS_CSPACE_SW : CUPS_CSPACE_SRGB);
      const int nPage = stCase.vOrder[i];
      const Image& stSource = nPage == kWhiteBack ? stWhite : vInput[nPage - 1];
      // Odd indexes are the second side of each sheet. In the copy cases, index 5 is the white
      // back and is compared turned; white is the same either way.
      const bool bReversed = stCase.bLongEdge && i % 2 == 1;
      EXPECT_TRUE(vDecoded[i].vPixels == Transform(stSource, stCase.bGrey, bReversed));
    }
  }
}

// Pages rendered for Letter paper reach an A4 job: each is cut at the right
// and completed with white at the bottom, and every page stays whole.
TEST(RoundTrip, LetterPagesFittedIntoAnA4Job) {
  // Both papers at 36 dpi: Letter 306 x 396, A4 298 x 421 pixels.
  constexpr int kLetterWidth = 306;
  constexpr int kLetterHeight = 396;
  constexpr int kA4Width = 298;
  constexpr int kA4Height = 421;
  TempDir dir;
  // At 36 dpi the Letter pages come out 306 x 396, 8 pixels wider and 25 shorter than A4's 298 x
  // 421.
  const std::vector<Image> vLetter = RenderWithGhostscript(dir, "36", kLetterWidth, kLetterHeight);
  ASSERT_EQ(vLetter.size(), 3u);
  ModelFiles model(kA4Width, kA4Height);
  const RunResult stResult =
      RunFilter(FilterRunOptions{model.Args(), ReadFile(dir.File("pages.ppm"))});
  ASSERT_EQ(stResult.Status(), 0);
  // The warning appears once for the whole job, not once for each of the three pages, and is
  // followed by the ready message.
  EXPECT_EQ(stResult.sErr,
            "WARNING: Pages of 306 x 396 pixels do not fit the paper's 298 x 421 pixels; they "
            "are cut at the right and bottom and completed with white\n" +
                kReadyMessage);
  const std::vector<DecodedPage> vDecoded = DecodeWithLibcups(stResult.sOut, 10);
  ASSERT_EQ(vDecoded.size(), 3u);
  for (size_t i = 0; i < vDecoded.size(); ++i) {
    SCOPED_TRACE("page " + std::to_string(i + 1));
    // The expected page is an all-white A4 page into which the first 298 pixels (894 bytes) of
    // each of the 396 Letter rows are copied. The right 8 columns are dropped, and rows 396 to 420
    // stay white.
    Image stFitted = WhitePage(kA4Width, kA4Height);
    for (int y = 0; y < kLetterHeight; ++y) {
      std::memcpy(stFitted.Pixel(0, y),
                  &vLetter[i].vPixels[static_cast<size_t>(y) * kLetterWidth * 3], 3 * kA4Width);
    }
    EXPECT_EQ(vDecoded[i].stHeader.cupsWidth, static_cast<unsigned>(kA4Width));
    EXPECT_EQ(vDecoded[i].stHeader.cupsHeight, static_cast<unsigned>(kA4Height));
    EXPECT_TRUE(vDecoded[i].vPixels == Transform(stFitted, false, false));
  }
}

}  // namespace
}  // namespace filter_test
