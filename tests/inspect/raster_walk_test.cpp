// The byte-level walk of the pages: sizes, counts, and where a cancel may cut.
#include "raster_walk.h"

#include <gtest/gtest.h>

#include <span>
#include <string>

#include "job_builder.h"

namespace {

std::span<const uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// Page 1: colour 3 x 2, one line printed twice: a run of 2 pixels, then 1 pixel.
const std::string kColourLines("\x01\x01\x01\x02\x03\x00\x04\x05\x06", 9);
// Page 2: grey 4 x 3: a literal line of 4 pixels, then a line of 4 equal pixels twice.
const std::string kGreyLines("\x00\xFD\x10\x20\x30\x40\x01\x03\x99", 9);

std::string TwoPages() {
  return BuildPageHeader(3, 2, true) + kColourLines + BuildPageHeader(4, 3, false) + kGreyLines;
}

TEST(RasterWalk, CountsPagesLinesAndEncodedBytes) {
  std::string pages = "head" + TwoPages();
  RasterWalk walk = WalkRaster(Bytes(pages), 4, pages.size(), false);
  ASSERT_TRUE(walk.bOk) << walk.error;
  ASSERT_EQ(walk.pages.size(), 2u);
  EXPECT_EQ(walk.pages[0].nHeaderOffset, 4u);
  EXPECT_EQ(walk.pages[0].stFields.nWidth, 3u);
  EXPECT_EQ(walk.pages[0].stFields.nPaperHeight, 842u);
  EXPECT_EQ(walk.pages[0].nEncodedBytes, 9u);
  EXPECT_EQ(walk.pages[1].nHeaderOffset, 4u + 1796 + 9);
  EXPECT_EQ(walk.pages[1].stFields.nColorSpace, kColorSpaceSgray);
  EXPECT_EQ(walk.pages[1].nLinesRead, 3u);
  EXPECT_TRUE(walk.pages[1].bComplete);
  EXPECT_EQ(walk.nCompleteEnd, pages.size());
}

TEST(RasterWalk, AcceptsPagesWithoutPixels) {
  // No lines at all, and lines without pixels (the repeat byte alone).
  std::string pages =
      BuildPageHeader(5, 0, true) + BuildPageHeader(0, 3, false) + std::string("\x01\x00", 2);
  RasterWalk walk = WalkRaster(Bytes(pages), 0, pages.size(), false);
  ASSERT_TRUE(walk.bOk) << walk.error;
  ASSERT_EQ(walk.pages.size(), 2u);
  EXPECT_EQ(walk.pages[1].nEncodedBytes, 2u);
}

TEST(RasterWalk, ACancelMayCutOnlyTheLastPage) {
  std::string pages = TwoPages();
  struct Case {
    size_t nCut;    // bytes of the stream that the cancel let through
    size_t nPages;  // pages reported
    bool bLastComplete;
    uint64_t nLastLines;
  } const kCases[] = {
      {pages.size(), 2, true, 3},
      {pages.size() - 1, 2, false, 1},  // inside the last run of the last line
      {1796 + 9 + 1796, 2, false, 0},   // right after the second header
      {1796 + 9 + 100, 2, false, 0},    // inside the second header
      {1796 + 9, 1, true, 2},           // between the pages
      {0, 0, false, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.nCut);
    RasterWalk cancelled = WalkRaster(Bytes(pages), 0, c.nCut, true);
    ASSERT_TRUE(cancelled.bOk) << cancelled.error;
    ASSERT_EQ(cancelled.pages.size(), c.nPages);
    if (c.nPages == 0) continue;
    EXPECT_EQ(cancelled.pages.back().bComplete, c.bLastComplete);
    EXPECT_EQ(cancelled.pages.back().nLinesRead, c.nLastLines);
    EXPECT_EQ(cancelled.nCompleteEnd, c.bLastComplete ? c.nCut : 1796u + 9);
    // Without a cancel the same cut is a fault unless it falls between pages.
    RasterWalk plain = WalkRaster(Bytes(pages), 0, c.nCut, false);
    EXPECT_EQ(plain.bOk, c.bLastComplete);
  }
}

TEST(RasterWalk, ALineRepeatMayNotRunPastThePage) {
  std::string pages = TwoPages();
  pages[pages.size() - 3] = '\x02';  // the last line printed 3 times, 2 lines left
  RasterWalk walk = WalkRaster(Bytes(pages), 0, pages.size(), false);
  EXPECT_FALSE(walk.bOk);
  EXPECT_EQ(walk.error, "page 2, line 2 (byte " + std::to_string(pages.size() - 3) +
                            "): a line repeated 3 times runs past the page's last line");
}

}  // namespace
