// The page body: repeat-line merging, reversal, grey conversion and the cases
// that write nothing, with hand-worked encoded lines.
#include "page_body.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "job_run.h"
#include "output_fixture.h"
#include "stdout_capture.h"

namespace {

// Line A: two different pixels; B: one pixel repeated; X, Y, Z: three more.
const Bytes kLineA = {1, 2, 3, 4, 5, 6};
const Bytes kLineB = {9, 9, 9, 9, 9, 9};
const Bytes kLineX = {10, 11, 12, 13, 14, 15};
const Bytes kLineY = {20, 20, 20, 21, 21, 21};
const Bytes kLineZ = {30, 31, 32, 30, 31, 32};

// Encoded forms after the repeat byte.
const Bytes kCodeA = {255, 1, 2, 3, 4, 5, 6};
const Bytes kCodeB = {1, 9, 9, 9};
const Bytes kCodeXReversed = {255, 13, 14, 15, 10, 11, 12};
const Bytes kCodeYReversed = {255, 21, 21, 21, 20, 20, 20};
const Bytes kCodeZ = {1, 30, 31, 32};

// An encoded line: its repeat byte, then its code.
Bytes Line(unsigned char nRepeat, const Bytes& code) {
  Bytes line(1 + code.size(), nRepeat);
  std::copy(code.begin(), code.end(), line.begin() + 1);
  return line;
}

std::string Join(std::initializer_list<Bytes> lines) {
  std::string all;
  for (const Bytes& line : lines) all.append(line.begin(), line.end());
  return all;
}

class PageBodyTest : public OutputTest {
 protected:
  std::string WriteBody() {
    return CaptureStdout([this] { EXPECT_EQ(WritePageBody(&m_stJob, &m_stState), 0); });
  }
};

TEST_F(PageBodyTest, RunsOfIdenticalLines) {
  const struct {
    size_t nLines;
    std::string sExpected;
  } aCases[] = {
      {1, Join({Line(0, kCodeA)})},
      {2, Join({Line(1, kCodeA)})},
      {256, Join({Line(255, kCodeA)})},
      {257, Join({Line(255, kCodeA), Line(0, kCodeA)})},
      {300, Join({Line(255, kCodeA), Line(43, kCodeA)})},
      {512, Join({Line(255, kCodeA), Line(255, kCodeA)})},
  };
  for (const auto& c : aCases) {
    SetPage(std::vector<Bytes>(c.nLines, kLineA));
    EXPECT_EQ(WriteBody(), c.sExpected) << c.nLines << " lines";
  }
}

TEST_F(PageBodyTest, OnlyConsecutiveLinesMerge) {
  SetPage({kLineA, kLineA, kLineB, kLineA});
  EXPECT_EQ(WriteBody(), Join({Line(1, kCodeA), Line(0, kCodeB), Line(0, kCodeA)}));
}

TEST_F(PageBodyTest, LongEdgeDuplexTurnsEvenPages) {
  SetPage({kLineX, kLineY, kLineZ});
  m_stJob.stSettings.nDuplex = 2;
  m_stWork.nPagesWritten = 2;
  const std::string sReversed =
      Join({Line(0, kCodeZ), Line(0, kCodeYReversed), Line(0, kCodeXReversed)});
  EXPECT_EQ(WriteBody(), sReversed);

  const std::string sNormal = Join({Line(0, {255, 10, 11, 12, 13, 14, 15}),
                                    Line(0, {255, 20, 20, 20, 21, 21, 21}), Line(0, kCodeZ)});
  m_stWork.nPagesWritten = 3;
  EXPECT_EQ(WriteBody(), sNormal);
  m_stJob.stSettings.nDuplex = 1;
  m_stWork.nPagesWritten = 2;
  EXPECT_EQ(WriteBody(), sNormal) << "short-edge duplex is never turned";

  m_stJob.stSettings.nDuplex = 0;
  m_stWork.nPagesWritten = 1;
  for (int16_t nEnvelope : {73, 80}) {
    m_stJob.stSettings.nPaperSize = nEnvelope;
    EXPECT_EQ(WriteBody(), sReversed) << "paper " << nEnvelope << " is always turned";
  }
}

TEST_F(PageBodyTest, GreyPage) {
  // Grey values: white 255, red 76, (23,23,23) 22.
  const Bytes kGreyLine = {255, 255, 255, 255, 0, 0, 23, 23, 23};
  SetPage({kGreyLine, kGreyLine, {0, 0, 255, 0, 0, 255, 0, 0, 255}});
  m_stJob.stSettings.nColorMode = 0;
  EXPECT_EQ(WriteBody(), Join({Line(1, {254, 255, 76, 22}), Line(0, {2, 28})}));

  m_stJob.stSettings.nPaperSize = 73;
  EXPECT_EQ(WriteBody(), Join({Line(0, {2, 28}), Line(1, {254, 22, 76, 255})}));
}

TEST_F(PageBodyTest, WritesNothing) {
  SetPage({kLineA, kLineB});
  m_stState.nPageFlags = kPageFlagBlank;
  EXPECT_EQ(WriteBody(), "") << "blank page";

  m_stState.nPageFlags = 0;
  m_stJob.stSettings.nPixelHeight = 0;
  EXPECT_EQ(WriteBody(), "") << "no lines";

  SetPage({kLineA, kLineB});
  g_nCancelRequested = 1;
  EXPECT_EQ(WriteBody(), "") << "job cancelled";
}

// A band that does not hold the page is not read, and the body it cannot
// give fails the job rather than leaving a page header without its lines.
TEST_F(PageBodyTest, BandShorterThanThePageIsNotRead) {
  SetPage({kLineA, kLineB});
  for (const bool bBand : {true, false}) {
    SCOPED_TRACE(bBand ? "band one byte short" : "no band");
    StartJobRun();
    pBandBuffer = bBand ? m_band.data() : nullptr;
    nBandBufferSize = bBand ? 11 : 12;
    int16_t nStatus = 0;
    EXPECT_EQ(CaptureStdout([&] { nStatus = WritePageBody(&m_stJob, &m_stState); }), "");
    EXPECT_NE(nStatus, 0);
    EXPECT_EQ(CurrentJobRun().nMakeError, EINVAL);
  }
}

// Lines of more than 7200 pixels, turned and in grey, come out whole.
TEST_F(PageBodyTest, WidePageTurnedAndGrey) {
  const size_t nWidth = 7300;
  Bytes top(3 * nWidth, 0);     // black, its last pixel white
  Bytes bottom(3 * nWidth, 0);  // black, its first pixel red
  top[3 * nWidth - 3] = top[3 * nWidth - 2] = top[3 * nWidth - 1] = 255;
  bottom[0] = 255;
  SetPage({top, bottom});
  m_stJob.stSettings.nColorMode = 0;
  m_stJob.stSettings.nPaperSize = 80;

  // 7299 black pixels: 57 runs of 128 and one of 3.
  Bytes blackRuns;
  for (int i = 0; i < 57; ++i) blackRuns.insert(blackRuns.end(), {127, 0});
  blackRuns.insert(blackRuns.end(), {2, 0});
  Bytes bottomCode = blackRuns;  // turned: the red pixel (grey 76) comes last
  bottomCode.insert(bottomCode.end(), {0, 76});
  Bytes topCode = {0, 255};  // turned: the white pixel comes first
  topCode.insert(topCode.end(), blackRuns.begin(), blackRuns.end());
  EXPECT_EQ(WriteBody(), Join({Line(0, bottomCode), Line(0, topCode)}));
}

TEST_F(PageBodyTest, WidePageTurnedInColour) {
  const size_t nWidth = 7300;
  Bytes line(3 * nWidth);
  for (size_t i = 0; i < nWidth; ++i) {  // pixel i: (i % 2, 0, 7): no two neighbours equal
    line[3 * i] = static_cast<unsigned char>(i % 2);
    line[3 * i + 2] = 7;
  }
  SetPage({line});
  m_stJob.stSettings.nPaperSize = 73;
  const std::string sBody = WriteBody();
  // 7300 = 57 x 128 + 4: 57 literal runs of 128 pixels, then one of 4.
  ASSERT_EQ(sBody.size(), 1 + 58 + 3 * nWidth);
  EXPECT_EQ(static_cast<unsigned char>(sBody[1]), 129);
  EXPECT_EQ(static_cast<unsigned char>(sBody[1 + 57 * (1 + 384)]), 253);
  // Turned: the first pixel written is the last of the line, (1, 0, 7).
  EXPECT_EQ(sBody.substr(2, 6), std::string("\x01\x00\x07\x00\x00\x07", 6));
  EXPECT_EQ(sBody.substr(sBody.size() - 3), std::string("\x00\x00\x07", 3));
}

}  // namespace
