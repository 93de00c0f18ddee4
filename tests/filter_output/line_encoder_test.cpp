// The line encoder against hand-worked encodings, and the grey conversion.
#include "line_encoder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "pwg_stream.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Encodes a line of nBytesPerPixel-byte pixels with the given repeat count.
Bytes Encode(const Bytes& line, uint32_t nBytesPerPixel, int32_t nRepeat = 1) {
  LineEncoder stEncoder{};
  stEncoder.nLineBytes = static_cast<uint32_t>(line.size());
  stEncoder.nLineRepeat = nRepeat;
  stEncoder.nBytesPerPixel = nBytesPerPixel;
  const int64_t nLength = EncodeLine(&stEncoder, line.data());
  Bytes encoded;
  if (nLength > 0) encoded.assign(stEncoder.pOutput, stEncoder.pOutput + nLength);
  FreeLineEncoder(&stEncoder);
  return encoded;
}

Bytes Repeated(unsigned char c, size_t n) {
  return Bytes(n, c);
}

// 0, 1, 0, 1, ...: every pixel differs from its neighbours.
Bytes Alternating(size_t n) {
  Bytes line(n);
  for (size_t i = 0; i < n; ++i) line[i] = static_cast<unsigned char>(i % 2);
  return line;
}

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// Decodes one encoded line with the independent reader; fails the test on
// a control byte 128, a run that overruns the line or bytes left over.
Bytes Decode(const Bytes& encoded, size_t nBytesPerPixel, size_t nPixels) {
  Bytes line;
  size_t nConsumed = 0;
  int nRepeat = 0;
  EXPECT_EQ(hardening::DecodePwgLine(encoded.data(), encoded.size(), nBytesPerPixel, nPixels, &line,
                                     &nConsumed, &nRepeat),
            "");
  EXPECT_EQ(nConsumed, encoded.size());
  return line;
}

constexpr unsigned char P = 'P', Q = 'Q', R = 'R';

struct EncodeCase {
  const char* pszName;
  Bytes line;
  Bytes expected;  // after the repeat byte 0
};

TEST(EncodeLine, SingleBytePixelExamples) {
  const Bytes first128 = Alternating(128);
  const EncodeCase aCases[] = {
      {"P", {P}, {0, P}},
      {"PP", {P, P}, {1, P}},
      {"PQ", {P, Q}, {255, P, Q}},
      {"PQRR", {P, Q, R, R}, {255, P, Q, 1, R}},
      {"PPQR", {P, P, Q, R}, {1, P, 255, Q, R}},
      {"PQPQ", {P, Q, P, Q}, {253, P, Q, P, Q}},
      {"P then QQ: literal of one", {P, Q, Q}, {0, P, 1, Q}},
      {"128 equal", Repeated(P, 128), {127, P}},
      {"129 equal", Repeated(P, 129), {127, P, 0, P}},
      {"256 equal", Repeated(P, 256), {127, P, 127, P}},
      {"128 alternating", first128, Concat({{129}, first128})},
      {"129 alternating", Alternating(129), Concat({{129}, first128, {0, 0}})},
      {"130 alternating", Alternating(130), Concat({{129}, first128, {255, 0, 1}})},
      {"literal ends before a triple", {1, 2, 3, 3, 3, 4}, {255, 1, 2, 2, 3, 0, 4}},
  };
  for (const EncodeCase& c : aCases) {
    EXPECT_EQ(Encode(c.line, 1), Concat({{0}, c.expected})) << c.pszName;
  }
}

TEST(EncodeLine, ThreeBytePixels) {
  EXPECT_EQ(Encode({10, 20, 30}, 3), (Bytes{0, 0, 10, 20, 30}));
  EXPECT_EQ(Encode({1, 2, 3, 4, 5, 6}, 3), (Bytes{0, 255, 1, 2, 3, 4, 5, 6}));
  // Pixels equal only when all three bytes are: (1,2,3) x2 then (1,2,4).
  EXPECT_EQ(Encode({1, 2, 3, 1, 2, 3, 1, 2, 4}, 3), (Bytes{0, 1, 1, 2, 3, 0, 1, 2, 4}));
  // Byte-wise runs across pixel borders are not pixel runs.
  EXPECT_EQ(Encode({7, 7, 7, 7, 7, 8}, 3), (Bytes{0, 255, 7, 7, 7, 7, 7, 8}));
}

TEST(EncodeLine, RepeatByteAndEmptyLine) {
  EXPECT_EQ(Encode({P}, 1, 5), (Bytes{4, 0, P}));
  EXPECT_EQ(Encode({P}, 1, 256), (Bytes{255, 0, P}));
  EXPECT_EQ(Encode({}, 3), (Bytes{0}));
}

TEST(EncodeLine, OutputBufferIsSizedOnceAndGrownOnlyWhenNeeded) {
  LineEncoder stEncoder{};
  stEncoder.nLineRepeat = 1;
  stEncoder.nBytesPerPixel = 1;
  Bytes line = Alternating(40000);
  stEncoder.nLineBytes = 100;
  ASSERT_EQ(EncodeLine(&stEncoder, line.data()), 1 + 1 + 100);
  EXPECT_EQ(stEncoder.nOutputSize, 65536u);
  unsigned char* pFirst = stEncoder.pOutput;
  ASSERT_EQ(EncodeLine(&stEncoder, line.data()), 102);
  EXPECT_EQ(stEncoder.pOutput, pFirst);

  stEncoder.nLineBytes = 40000;
  const int64_t nLength = EncodeLine(&stEncoder, line.data());
  EXPECT_EQ(stEncoder.nOutputSize, 80000u);
  ASSERT_GT(nLength, 0);
  Bytes encoded(stEncoder.pOutput, stEncoder.pOutput + nLength);
  EXPECT_EQ(Decode(encoded, 1, 40000), line);

  stEncoder.nLineBytes = 10;
  EncodeLine(&stEncoder, line.data());
  EXPECT_EQ(stEncoder.nOutputSize, 80000u);
  FreeLineEncoder(&stEncoder);
  EXPECT_EQ(stEncoder.pOutput, nullptr);
  EXPECT_EQ(stEncoder.nOutputSize, 0u);
}

// The worst cases for the output size (isolated pixels between pairs, all
// different pixels) and random lines with short runs all decode back to the
// line, and never use the control byte 128.
TEST(EncodeLine, DecodesBackWithoutControlByte128) {
  std::mt19937 random(7);
  std::vector<Bytes> lines = {Alternating(1000)};
  Bytes pairs;  // P Q Q R S S ...: one control byte per 1.5 pixels
  for (int i = 0; pairs.size() < 999; ++i) {
    pairs.push_back(static_cast<unsigned char>(3 * i));
    pairs.push_back(static_cast<unsigned char>(3 * i + 1));
    pairs.push_back(static_cast<unsigned char>(3 * i + 1));
  }
  lines.push_back(pairs);
  for (int n = 0; n < 200; ++n) {
    Bytes line(1 + random() % 700);
    for (auto& c : line) c = static_cast<unsigned char>(random() % 3);  // many short runs
    lines.push_back(line);
  }
  for (uint32_t nBytesPerPixel : {1u, 3u}) {
    for (const Bytes& line : lines) {
      Bytes whole(line.begin(), line.begin() + line.size() / nBytesPerPixel * nBytesPerPixel);
      EXPECT_EQ(
          Decode(Encode(whole, nBytesPerPixel), nBytesPerPixel, whole.size() / nBytesPerPixel),
          whole);
    }
  }
}

TEST(RgbToGray, Examples) {
  const struct {
    unsigned char anRgb[3];
    unsigned char nGray;
  } aCases[] = {
      {{255, 255, 255}, 255}, {{255, 0, 0}, 76},      {{0, 255, 0}, 150},     {{0, 0, 255}, 28},
      {{23, 23, 23}, 22},     {{46, 46, 46}, 45},     {{252, 252, 252}, 251}, {{0, 0, 0}, 0},
      {{1, 1, 1}, 1},         {{254, 254, 254}, 254}, {{255, 255, 0}, 226},   {{0, 255, 255}, 178},
  };
  for (const auto& c : aCases) {
    unsigned char nGray = 0;
    RgbToGray(&nGray, c.anRgb, 1);
    EXPECT_EQ(nGray, c.nGray) << int(c.anRgb[0]) << "," << int(c.anRgb[1]) << ","
                              << int(c.anRgb[2]);
  }
}

TEST(RgbToGray, ConvertsEachPixelAndNothingForNoPixels) {
  const unsigned char anRgb[] = {255, 0, 0, 0, 255, 0, 0, 0, 255};
  unsigned char anGray[4] = {9, 9, 9, 9};
  RgbToGray(anGray, anRgb, 3);
  EXPECT_EQ(Bytes(anGray, anGray + 4), (Bytes{76, 150, 28, 9}));
  RgbToGray(anGray, anRgb, 0);
  RgbToGray(anGray, anRgb, -1);
  EXPECT_EQ(Bytes(anGray, anGray + 4), (Bytes{76, 150, 28, 9}));
}

}  // namespace
