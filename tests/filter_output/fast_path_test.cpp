// The fast paths of the line encoder and the page body give exactly the bytes
// of the plain rules: the encoder against a pixel-by-pixel transcription of
// the run rules on lines built to hit every block and window edge, the grey
// tables against the double formula for all 2^24 colours, and the page body's
// repeated-line shortcut, page output buffer and replayed copies against
// line-by-line encoding.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "line_encoder.h"
#include "output_fixture.h"
#include "page_body.h"
#include "stdout_capture.h"

namespace {

// The run rules, one pixel at a time: a repeat run takes the pixels equal to
// its first (at most 128); a literal run stops before a pixel that equals its
// successor and after 128 pixels; a literal run of one is written as 0.
Bytes ReferenceEncode(const Bytes& line, size_t nPixelBytes, unsigned char nRepeatByte) {
  const size_t m = line.size() / nPixelBytes;
  auto Equal = [&](size_t a, size_t b) {
    return memcmp(&line[a * nPixelBytes], &line[b * nPixelBytes], nPixelBytes) == 0;
  };
  Bytes out = {nRepeatByte};
  size_t i = 0;
  while (i < m) {
    size_t n = 1;
    if (i + 1 < m && Equal(i, i + 1)) {
      while (n < 128 && i + n < m && Equal(i, i + n)) ++n;
      out.push_back(static_cast<unsigned char>(n - 1));
      out.insert(out.end(), &line[i * nPixelBytes], &line[(i + 1) * nPixelBytes]);
    } else {
      while (n < 128 && i + n < m && !(i + n + 1 < m && Equal(i + n, i + n + 1))) ++n;
      out.push_back(static_cast<unsigned char>(n == 1 ? 0 : 257 - n));
      out.insert(out.end(), &line[i * nPixelBytes], &line[(i + n) * nPixelBytes]);
    }
    i += n;
  }
  return out;
}

// Encodes a line that ends exactly where its heap block ends, so that a read
// past the line is caught by the address sanitizer.
Bytes Encode(const Bytes& line, uint32_t nPixelBytes, int32_t nRepeat) {
  std::unique_ptr<unsigned char[]> pExact(new unsigned char[line.size() + 1]);
  unsigned char* pLine = pExact.get() + 1;
  if (!line.empty()) memcpy(pLine, line.data(), line.size());
  LineEncoder stEncoder{static_cast<uint32_t>(line.size()), nRepeat, nPixelBytes, nullptr, 0};
  const int64_t nLength = EncodeLine(&stEncoder, pLine);
  Bytes out;
  if (nLength > 0) out.assign(stEncoder.pOutput, stEncoder.pOutput + nLength);
  FreeLineEncoder(&stEncoder);
  return out;
}

// A line of m pixels drawn from a few shapes: short runs over a tiny palette,
// long runs, noise, or a mix, with stray single-byte differences inside
// 3-byte pixels.
Bytes RandomLine(std::mt19937& rng, size_t m, size_t nPixelBytes) {
  Bytes line(m * nPixelBytes);
  const int nShape = static_cast<int>(rng() % 4);
  const unsigned nPalette = 1 + rng() % 3;
  size_t i = 0;
  while (i < m) {
    size_t nRun = nShape == 1 ? 1 + rng() % 300 : nShape == 2 ? 1 : 1 + rng() % 5;
    if (nShape == 3 && rng() % 4 == 0) nRun = 100 + rng() % 100;
    const unsigned nValue = nShape == 2 ? rng() % 256 : rng() % nPalette;
    for (size_t k = 0; k < nRun && i < m; ++k, ++i) {
      for (size_t b = 0; b < nPixelBytes; ++b) line[i * nPixelBytes + b] = nValue;
      if (nPixelBytes > 1 && rng() % 23 == 0) line[i * nPixelBytes + rng() % nPixelBytes] ^= 1;
    }
  }
  return line;
}

TEST(FastLineEncoder, MatchesTheRunRulesOnRandomLines) {
  std::mt19937 rng(20261215);
  for (uint32_t nPixelBytes : {1u, 3u, 2u}) {
    for (int nCase = 0; nCase < 6000; ++nCase) {
      // Lengths around the 16-pixel blocks, the 64-bit windows and the caps.
      const size_t m = nCase < 300 ? static_cast<size_t>(nCase) : rng() % 700;
      const Bytes line = RandomLine(rng, m, nPixelBytes);
      const int32_t nRepeat = 1 + static_cast<int32_t>(rng() % 256);
      ASSERT_EQ(Encode(line, nPixelBytes, nRepeat),
                ReferenceEncode(line, nPixelBytes, static_cast<unsigned char>(nRepeat - 1)))
          << "pixel bytes " << nPixelBytes << ", pixels " << m << ", case " << nCase;
    }
  }
}

TEST(FastLineEncoder, MatchesTheRunRulesOnWideLines) {
  std::mt19937 rng(7);
  // A4 at 300 dpi, the widest page line, and lines past the bit map's reach.
  for (size_t m : {2480u, 32767u, 32768u, 32769u, 40000u}) {
    for (uint32_t nPixelBytes : {1u, 3u}) {
      const Bytes line = RandomLine(rng, m, nPixelBytes);
      EXPECT_EQ(Encode(line, nPixelBytes, 1), ReferenceEncode(line, nPixelBytes, 0))
          << "pixel bytes " << nPixelBytes << ", pixels " << m;
    }
  }
}

TEST(FastLineEncoder, RunsThatCrossTheCapsAndTheLineEnd) {
  const struct {
    const char* pszName;
    Bytes line;
  } aCases[] = {
      {"129 equal", Bytes(129, 7)},
      {"256 equal", Bytes(256, 7)},
      {"64 equal then 65 different",
       [] {
         Bytes b(64, 1);
         for (int i = 0; i < 65; ++i) b.push_back(static_cast<unsigned char>(10 + i));
         return b;
       }()},
      {"127 different then a pair",
       [] {
         Bytes b;
         for (int i = 0; i < 127; ++i) b.push_back(static_cast<unsigned char>(i));
         b.push_back(200);
         b.push_back(200);
         return b;
       }()},
      {"130 alternating",
       [] {
         Bytes b;
         for (int i = 0; i < 130; ++i) b.push_back(static_cast<unsigned char>(i % 2));
         return b;
       }()},
  };
  for (const auto& c : aCases) {
    EXPECT_EQ(Encode(c.line, 1, 1), ReferenceEncode(c.line, 1, 0)) << c.pszName;
    Bytes rgb;
    for (unsigned char v : c.line) rgb.insert(rgb.end(), {v, v, static_cast<unsigned char>(v ^ 5)});
    EXPECT_EQ(Encode(rgb, 3, 1), ReferenceEncode(rgb, 3, 0)) << c.pszName << " (RGB)";
  }
}

// The grey tables give (int)(0.11 * B + 0.59 * G + 0.3 * R) for every colour.
TEST(FastGrey, EqualsTheFormulaForEveryColour) {
  constexpr int kPixels = 4096;
  Bytes rgb(3 * kPixels);
  Bytes gray(kPixels);
  size_t nDifferent = 0;
  for (int nHigh = 0; nHigh < 4096; ++nHigh) {
    for (int n = 0; n < kPixels; ++n) {
      const int nColour = nHigh * kPixels + n;
      rgb[3 * n] = static_cast<unsigned char>(nColour >> 16);
      rgb[3 * n + 1] = static_cast<unsigned char>(nColour >> 8);
      rgb[3 * n + 2] = static_cast<unsigned char>(nColour);
    }
    RgbToGray(gray.data(), rgb.data(), kPixels);
    for (int n = 0; n < kPixels; ++n) {
      const unsigned char* p = &rgb[3 * n];
      const int nExpected = static_cast<int>(0.11 * p[2] + 0.59 * p[1] + 0.3 * p[0]);
      if (gray[n] != nExpected && ++nDifferent <= 5) {
        ADD_FAILURE() << "RGB " << int{p[0]} << "," << int{p[1]} << "," << int{p[2]} << ": "
                      << int{gray[n]} << " instead of " << nExpected;
      }
    }
  }
  EXPECT_EQ(nDifferent, 0u);
}

class FastPageBodyTest : public OutputTest {
 protected:
  void TearDown() override {
    nCopyIndex = 0;
    nPageNumber = 0;
    OutputTest::TearDown();
  }

  std::string WriteBody() {
    return CaptureStdout([this] { EXPECT_EQ(WritePageBody(&m_stJob, &m_stState), 0); });
  }
};

std::string AsString(const Bytes& b) {
  return std::string(b.begin(), b.end());
}

// Lines whose RGB bytes differ but whose grey is the same merge on a grey page,
// and a run of equal lines past 256 restarts its group on any page.
TEST_F(FastPageBodyTest, RepeatedLinesOnGreyAndTurnedPages) {
  const Bytes kRed = {255, 0, 0, 255, 0, 0};      // grey 76
  const Bytes kAlsoRed = {254, 1, 0, 254, 1, 0};  // grey 76 as well
  std::vector<Bytes> rows(258, kRed);
  rows.insert(rows.begin(), kAlsoRed);
  SetPage(rows);
  m_stJob.stSettings.nColorMode = 0;
  EXPECT_EQ(WriteBody(), AsString({255, 1, 76, 2, 1, 76}));

  // Turned (Chou 3 envelope): the same lines bottom up, in colour.
  m_stJob.stSettings.nColorMode = 1;
  m_stJob.stSettings.nPaperSize = 73;
  EXPECT_EQ(WriteBody(), AsString({255, 1, 255, 0, 0, 1, 1, 255, 0, 0, 0, 1, 254, 1, 0}));
}

// A page whose output is several times the page output buffer leaves in
// order and complete: every line is different, so it is the lines one by one.
TEST_F(FastPageBodyTest, LargePageIsWrittenWhole) {
  std::mt19937 rng(99);
  constexpr size_t kWidth = 1000;
  constexpr size_t kHeight = 1500;  // about 4.5 MB of encoded noise
  std::vector<Bytes> rows(kHeight, Bytes(3 * kWidth));
  std::string sExpected;
  for (Bytes& row : rows) {
    for (unsigned char& b : row) b = static_cast<unsigned char>(rng());
    sExpected += AsString(ReferenceEncode(row, 3, 0));
  }
  SetPage(rows);
  EXPECT_EQ(WriteBody(), sExpected);
}

// Further uncollated copies of a page get the body of the copy before them,
// as long as the page keeps its direction; a copy that does not follow the
// kept one, or a page too large to keep, is encoded afresh.
TEST_F(FastPageBodyTest, FurtherCopiesGetTheSameBody) {
  const Bytes kLeft = {1, 2, 3, 9, 9, 9};
  const Bytes kRight = {9, 9, 9, 1, 2, 3};
  SetPage({kLeft, kLeft, kRight});
  const std::string sUpright = AsString({1, 255, 1, 2, 3, 9, 9, 9, 0, 255, 9, 9, 9, 1, 2, 3});
  const std::string sTurned = AsString({0, 255, 1, 2, 3, 9, 9, 9, 1, 255, 9, 9, 9, 1, 2, 3});
  m_stJob.stSettings.nDuplex = 2;  // long edge: even page headers are turned
  m_stWork.nPagesWritten = 1;
  EXPECT_EQ(WriteBody(), sUpright);
  nCopyIndex = 1;
  EXPECT_EQ(WriteBody(), sUpright);
  m_stWork.nPagesWritten = 2;
  nCopyIndex = 2;
  EXPECT_EQ(WriteBody(), sTurned);
  m_stWork.nPagesWritten = 3;
  nCopyIndex = 3;
  EXPECT_EQ(WriteBody(), sUpright);

  // Not the copy after the kept one: the band is encoded as it stands.
  SetPage({kRight, kRight, kRight});
  nCopyIndex = 5;
  EXPECT_EQ(WriteBody(), AsString({2, 255, 9, 9, 9, 1, 2, 3}));

  // Copies of a page whose body is larger than the page output buffer.
  std::mt19937 rng(5);
  std::vector<Bytes> rows(1500, Bytes(3000));
  std::string sExpected;
  for (Bytes& row : rows) {
    for (unsigned char& b : row) b = static_cast<unsigned char>(rng());
    sExpected += AsString(ReferenceEncode(row, 3, 0));
  }
  SetPage(rows);
  m_stJob.stSettings.nDuplex = 0;
  for (int nCopy = 0; nCopy < 2; ++nCopy) {
    nCopyIndex = nCopy;
    EXPECT_EQ(WriteBody(), sExpected) << "copy " << nCopy;
  }
}

// Copies per sheet (uncollated duplex copies) write the sides of a sheet
// and its white back in turn: each keeps its body, so a further copy of a
// side is the kept body even when the band has changed since (the spool
// replays the same pixels, so only a kept body can give the old bytes).
TEST_F(FastPageBodyTest, CopiesPerSheetKeepEachSidesBody) {
  const Bytes kLeft = {1, 2, 3, 9, 9, 9};
  const Bytes kRight = {9, 9, 9, 1, 2, 3};
  const Bytes kWhite = {255, 255, 255, 255, 255, 255};
  const std::string sFront = AsString(ReferenceEncode(kLeft, 3, 0));
  const std::string sBack = AsString(ReferenceEncode(kRight, 3, 0));
  const std::string sWhite = AsString(ReferenceEncode(kWhite, 3, 0));
  m_stJob.stSettings.nDuplex = 1;  // short edge: no page is turned
  m_stJob.stSettings.nCollate = 0;
  m_stJob.stSettings.nCopies = 2;
  struct Side {
    int64_t nPage;  // 0: the white back
    int nCopy;
    const Bytes* pBand;
    const std::string* pExpected;
  };
  // Sheet 1 (pages 1 and 2) twice, then sheet 2 (page 3 and a white back),
  // whose repeat comes after the white back of copy 1.
  const Side kSides[] = {
      {1, 0, &kLeft, &sFront}, {2, 0, &kRight, &sBack}, {1, 1, &kWhite, &sFront},
      {2, 1, &kWhite, &sBack}, {3, 0, &kRight, &sBack}, {0, 1, &kWhite, &sWhite},
      {3, 1, &kLeft, &sBack},
  };
  for (const Side& side : kSides) {
    SCOPED_TRACE("page " + std::to_string(side.nPage) + " copy " + std::to_string(side.nCopy));
    SetPage({*side.pBand});
    nPageNumber = side.nPage;
    nCopyIndex = side.nCopy;
    EXPECT_EQ(WriteBody(), *side.pExpected);
  }
}

}  // namespace
