// The parts behind the pages direct clients get: a back side turned back
// and fitted to the page image, and pdftopdf's options for a layout.
#include <gtest/gtest.h>

#include <vector>

#include "back_side_page.h"
#include "pdf_layout_command.h"

namespace {

// A sent page of w x h pixels whose pixel (x, y) has the value 10 y + x + 1
// in every channel (grey pages: one channel).
std::vector<uint8_t> NumberedPage(unsigned w, unsigned h, unsigned nChannels) {
  std::vector<uint8_t> page;
  for (unsigned y = 0; y < h; ++y) {
    for (unsigned x = 0; x < w; ++x) page.insert(page.end(), nChannels, uint8_t(10 * y + x + 1));
  }
  return page;
}

struct TurnCase {
  const char* pszName;
  unsigned nWidth, nHeight, nChannels;  // the sent page
  size_t nOutWidth, nOutHeight;         // the page image
};

// Pixel (x, y) of the turned page is the sent page's (w-1-x, h-1-y), white
// where the sent page has no pixel; the page image cuts what lies beyond.
TEST(TurnedPageTest, TurnsAndFitsEveryPixel) {
  const TurnCase cases[] = {
      {"same size, RGB", 3, 2, 3, 3, 2},
      {"smaller page, grey", 2, 2, 1, 3, 3},
      {"larger page, cut", 4, 3, 3, 2, 2},
  };
  for (const TurnCase& c : cases) {
    SCOPED_TRACE(c.pszName);
    RasterPageLayout layout;
    layout.nWidth = c.nWidth;
    layout.nHeight = c.nHeight;
    layout.nBytesPerPixel = c.nChannels;
    layout.nBytesPerLine = size_t{c.nWidth} * c.nChannels;
    const std::vector<uint8_t> sent = NumberedPage(c.nWidth, c.nHeight, c.nChannels);
    TurnedPage turned(layout, c.nOutWidth, c.nOutHeight);
    for (unsigned y = 0; y < c.nHeight; ++y) {
      turned.AddRow(&sent[y * layout.nBytesPerLine], layout.nBytesPerLine);
    }
    for (size_t y = 0; y < c.nOutHeight; ++y) {
      for (size_t x = 0; x < c.nOutWidth; ++x) {
        const bool bInside = x < c.nWidth && y < c.nHeight;
        const uint8_t nExpected =
            bInside ? uint8_t(10 * (c.nHeight - 1 - y) + (c.nWidth - 1 - x) + 1) : 0xFF;
        for (int k = 0; k < 3; ++k) {
          ASSERT_EQ(turned.Row(y)[x * 3 + k], nExpected) << "x " << x << " y " << y;
        }
      }
    }
  }
}

// A row shorter than the line is white at its end, so at the turned row's
// start; rows past the page's height are ignored.
TEST(TurnedPageTest, ShortAndExtraRows) {
  RasterPageLayout layout;
  layout.nWidth = 3;
  layout.nHeight = 1;
  layout.nBytesPerPixel = 3;
  layout.nBytesPerLine = 9;
  TurnedPage turned(layout, 3, 1);
  const uint8_t row[9] = {1, 1, 1, 2, 2, 2, 3, 3, 3};
  turned.AddRow(row, 3);  // only the first pixel came
  turned.AddRow(row, 9);  // beyond the page
  const std::vector<uint8_t> expected = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 1, 1, 1};
  EXPECT_EQ(std::vector<uint8_t>(turned.Row(0), turned.Row(0) + 9), expected);
}

TEST(TurnedPageTest, BackSidesOfLongEdgeOnly) {
  EXPECT_FALSE(IsTurnedBackSide(true, 1));
  EXPECT_TRUE(IsTurnedBackSide(true, 2));
  EXPECT_TRUE(IsTurnedBackSide(true, 4));
  EXPECT_FALSE(IsTurnedBackSide(false, 2));
}

TEST(PdfLayoutCommandTest, OptionsOfALayout) {
  PdfLayout layout;
  layout.strMedia = "iso_a4_210x297mm";
  layout.anMargins[0] = 9;
  layout.anMargins[1] = 10;
  layout.anMargins[2] = 11;
  layout.anMargins[3] = 12;
  layout.strScaling = "fill";
  layout.nOrientation = 4;
  layout.ranges = {{2, 3}, {5, 5}};
  EXPECT_EQ(PdfLayoutOptions(layout),
            "media-size=iso_a4_210x297mm page-left=9 page-bottom=10 page-right=11 page-top=12 "
            "sides=one-sided print-scaling=fill orientation-requested=4 page-ranges=2-3,5-5");
  // Unknown scaling is auto; orientation "none" (7) and bad ranges are left out.
  layout.strScaling = "stretch";
  layout.nOrientation = 7;
  layout.ranges = {{0, 3}, {4, 2}};
  EXPECT_EQ(PdfLayoutOptions(layout),
            "media-size=iso_a4_210x297mm page-left=9 page-bottom=10 page-right=11 page-top=12 "
            "sides=one-sided print-scaling=auto");
  // The PPD's page size stands for the size and its margins.
  layout.strPpdPageSize = "A4.Fullbleed";
  EXPECT_EQ(PdfLayoutOptions(layout), "PageSize=A4.Fullbleed sides=one-sided print-scaling=auto");
  const RenderCommand command = BuildPdfLayoutCommand("/p/pdftopdf", layout, "-doc.pdf");
  ASSERT_EQ(command.argv.size(), 7u);
  EXPECT_EQ(command.argv[4], "1");
  EXPECT_EQ(command.argv[6], "-doc.pdf");
}

}  // namespace
