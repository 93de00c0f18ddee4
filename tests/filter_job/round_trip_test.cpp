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

namespace filter_test {
namespace {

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
)";

// Splits concatenated PPM pages (comments allowed in their headers).
std::vector<Image> ParsePpmPages(const std::string& strData) {
  std::vector<Image> vPages;
  size_t nPos = 0;
  auto NextToken = [&]() {
    std::string strToken;
    while (nPos < strData.size()) {
      const char c = strData[nPos];
      if (c == '#') {
        while (nPos < strData.size() && strData[nPos] != '\n') ++nPos;
      } else if (std::isspace(static_cast<unsigned char>(c))) {
        if (!strToken.empty()) break;
        ++nPos;
      } else {
        strToken += c;
        ++nPos;
      }
    }
    ++nPos;  // the single white-space byte after the token
    return strToken;
  };
  while (nPos < strData.size()) {
    if (NextToken() != "P6") break;
    Image stImage;
    stImage.nWidth = std::atoi(NextToken().c_str());
    stImage.nHeight = std::atoi(NextToken().c_str());
    NextToken();
    const size_t nSize = static_cast<size_t>(stImage.nWidth) * stImage.nHeight * 3;
    if (nPos + nSize > strData.size()) break;
    stImage.vPixels.assign(strData.begin() + nPos, strData.begin() + nPos + nSize);
    nPos += nSize;
    vPages.push_back(std::move(stImage));
  }
  return vPages;
}

struct MemoryReader {
  std::string strData;
  size_t nPos = 0;
};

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

std::vector<Image> RenderWithGhostscript(const TempDir& dir) {
  WriteFile(dir.File("pages.ps"), kPostScript);
  const pwgtest::RunRequest stGs = pwgtest::GhostscriptRun(
      GS_PATH,
      {"-sDEVICE=ppmraw", "-r72", "-g" + std::to_string(kWidth) + "x" + std::to_string(kHeight),
       "-sOutputFile=" + dir.File("pages.ppm"), dir.File("pages.ps")});
  if (pwgtest::RunProgram(stGs).Status() != 0) return {};
  return ParsePpmPages(ReadFile(dir.File("pages.ppm")));
}

TEST(RoundTrip, GhostscriptPagesDecodeBackWithLibcups) {
  struct RoundTripCase {
    const char* pszSettings;
    bool bGrey;
    bool bSecondReversed;
  };
  const std::vector<RoundTripCase> vCases = {
      {"", false, false},
      {"VXMonoColor=Mono\n", true, false},
      {"VXDuplex=DuplexNoTumble\n", false, true},
      {"VXDuplex=DuplexNoTumble\nVXMonoColor=Mono\n", true, true},
  };
  TempDir dir;
  const std::vector<Image> vInput = RenderWithGhostscript(dir);
  ASSERT_EQ(vInput.size(), 2u);
  ASSERT_EQ(vInput[0].nWidth, kWidth);
  ASSERT_EQ(vInput[0].nHeight, kHeight);
  ASSERT_NE(vInput[0].vPixels, vInput[1].vPixels);

  for (const RoundTripCase& stCase : vCases) {
    SCOPED_TRACE(stCase.pszSettings);
    ModelFiles model(kWidth, kHeight, stCase.pszSettings);
    const RunResult stResult = RunFilter(RunOptions{model.Args(), ReadFile(dir.File("pages.ppm"))});
    ASSERT_EQ(stResult.Status(), 0);
    const std::vector<DecodedPage> vDecoded = DecodeWithLibcups(stResult.sOut, 2);
    ASSERT_EQ(vDecoded.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
      SCOPED_TRACE("page " + std::to_string(i + 1));
      const cups_page_header2_t& stHeader = vDecoded[i].stHeader;
      EXPECT_EQ(stHeader.cupsWidth, static_cast<unsigned>(kWidth));
      EXPECT_EQ(stHeader.cupsHeight, static_cast<unsigned>(kHeight));
      EXPECT_EQ(stHeader.cupsBitsPerPixel, stCase.bGrey ? 8u : 24u);
      EXPECT_EQ(stHeader.cupsColorSpace, stCase.bGrey ? CUPS_CSPACE_SW : CUPS_CSPACE_SRGB);
      const bool bReversed = stCase.bSecondReversed && i == 1;
      EXPECT_TRUE(vDecoded[i].vPixels == Transform(vInput[i], stCase.bGrey, bReversed));
    }
  }
}

}  // namespace
}  // namespace filter_test
