// Synthetic page images: text-like, photo-like, noise and white pages.
#include "page_patterns.h"

#include <cmath>
#include <cstring>
#include <iterator>
#include <vector>

namespace {

// splitmix64: small, fast and good enough for test images.
class Random {
 public:
  explicit Random(uint64_t nSeed) : m_nState(nSeed) {}
  uint64_t Next() {
    uint64_t z = (m_nState += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  // Reduces the next 64-bit value by remainder into 0..nLimit-1, so nLimit must be positive;
  // Below(3) gives 0, 1 or 2, and "== 0" is a one-in-three chance.
  int Below(int nLimit) { return static_cast<int>(Next() % static_cast<uint64_t>(nLimit)); }

 private:
  // Grows by a fixed step on each Next(), so a seed always yields the same sequence and a page
  // number always yields the same image.
  uint64_t m_nState;
};

struct Rgb {
  unsigned char r, g, b;
};

// Black fills five of the eight entries, so a uniform pick inks about five lines in eight black.
constexpr Rgb kInkColours[] = {
    {0, 0, 0},     {0, 0, 0},     {0, 0, 0},    {0, 0, 0}, {0, 0, 0},  // mostly black text
    {200, 16, 32}, {16, 64, 180}, {0, 128, 64},
};

constexpr Rgb kBlockColours[] = {{240, 200, 40}, {60, 140, 220}, {220, 80, 140}, {120, 200, 120}};

void PutPixel(unsigned char* pPixels, int nWidth, int x, int y, Rgb stColour) {
  // Pixels are packed RGB rows of nWidth with no padding; y is widened to size_t before the
  // multiply so large pages do not overflow int. Callers keep x and y inside the image.
  unsigned char* p = pPixels + (static_cast<size_t>(y) * nWidth + x) * 3;
  p[0] = stColour.r;
  p[1] = stColour.g;
  p[2] = stColour.b;
}

// One word of "glyphs": vertical strokes and bars of a text line's height.
void DrawWord(unsigned char* pPixels, int nWidth, int x0, int y0, int nWordWidth, int nHeight,
              Rgb stInk, Random& rng) {
  int x = x0;
  while (x < x0 + nWordWidth) {
    // A glyph advances 14 to 23 px but draws only its first nGlyph - 4 columns, leaving a 4 px
    // gap; with nGlyph 14 and nStroke 3, columns 0-2 and 7-9 are stems.
    const int nGlyph = 14 + rng.Below(10);
    const int nStroke = 3 + rng.Below(2);
    // One glyph in three starts at the line's top, the rest a third lower, giving tall and short
    // letters.
    const int nTop = rng.Below(3) == 0 ? 0 : nHeight / 3;
    // Clips at the image's right edge; the loop tests only a glyph's start, so the last glyph may
    // pass x0 + nWordWidth.
    for (int gx = 0; gx < nGlyph - 4 && x + gx < nWidth; ++gx) {
      const bool bStem = gx < nStroke || (gx >= nGlyph - 4 - nStroke);
      for (int gy = nTop; gy < nHeight; ++gy) {
        const bool bBar = gy < nTop + nStroke || gy >= nHeight - nStroke;
        if (bStem || bBar) PutPixel(pPixels, nWidth, x + gx, y0 + gy, stInk);
      }
    }
    x += nGlyph;
  }
}

void FillText(int nPage, int nWidth, int nHeight, unsigned char* pPixels) {
  std::memset(pPixels, 0xFF, static_cast<size_t>(nWidth) * nHeight * 3);
  // Each page gets its own seed, so pages differ from each other yet repeat between runs.
  Random rng(0x7E47ULL + nPage);
  const int nMargin = nWidth / 12;
  // A few colour blocks (graphics) behind the text.
  for (int i = 0; i < 3; ++i) {
    const int bw = nWidth / 4 + rng.Below(nWidth / 4), bh = nHeight / 16 + rng.Below(nHeight / 10);
    // The range is raised to 1 when a block is wider than the space between margins, so Below
    // never gets zero or less; the block then starts at the left margin.
    const int bx =
        nMargin + rng.Below(nWidth - 2 * nMargin - bw > 0 ? nWidth - 2 * nMargin - bw : 1);
    const int by = rng.Below(nHeight - bh > 0 ? nHeight - bh : 1);
    const Rgb stColour = kBlockColours[rng.Below(4)];
    for (int y = by; y < by + bh; ++y)
      for (int x = bx; x < bx + bw; ++x) PutPixel(pPixels, nWidth, x, y, stColour);
  }
  // Lines of text: 42 px glyph height on a 60 px pitch (about 10 pt at 300 dpi).
  for (int y = nMargin; y + 42 < nHeight - nMargin; y += 60) {
    // Skipping still advances y, leaving an empty line.
    if (rng.Below(12) == 0) continue;  // paragraph break
    const Rgb stInk = kInkColours[rng.Below(static_cast<int>(std::size(kInkColours)))];
    int x = nMargin;
    while (true) {
      const int nWord = 40 + rng.Below(220);
      // A word is drawn only if it fits before the right margin; the first word that does not fit
      // ends the line.
      if (x + nWord > nWidth - nMargin) break;
      DrawWord(pPixels, nWidth, x, y, nWord, 42, stInk, rng);
      x += nWord + 25;
    }
  }
}

void FillPhoto(int nPage, int nWidth, int nHeight, unsigned char* pPixels) {
  Random rng(0x9407ULL + nPage);
  // The column wave does not depend on y, so it is computed once per column.
  std::vector<double> adWaveX(nWidth);
  for (int x = 0; x < nWidth; ++x) adWaveX[x] = std::sin((x + 97.0 * nPage) / 310.0);
  for (int y = 0; y < nHeight; ++y) {
    const double dWaveY = std::cos((y + 53.0 * nPage) / 420.0);
    unsigned char* p = pPixels + static_cast<size_t>(y) * nWidth * 3;
    uint64_t nBits = 0;
    int nBitsLeft = 0;
    for (int x = 0; x < nWidth; ++x) {
      // Grain: one of -1, 0, 0, +1 per pixel, the same on all three channels.
      if (nBitsLeft == 0) {
        nBits = rng.Next();
        // Each draw yields 32 two-bit grain values, one per pixel.
        nBitsLeft = 32;
      }
      // Half the pixels get no grain, a quarter +1, a quarter -1.
      constexpr int kGrain[4] = {0, 0, 1, -1};
      const int nGrain = kGrain[nBits & 3];
      nBits >>= 2;
      --nBitsLeft;
      const int r = static_cast<int>(128 + 100 * adWaveX[x] * dWaveY) + nGrain;
      // Green runs from 40 on the top row to nearly 220 on the bottom one.
      const int g = static_cast<int>(40 + 180.0 * y / nHeight) + nGrain;
      const int b = static_cast<int>(200 - 150.0 * x / nWidth + 30 * dWaveY) + nGrain;
      p[0] = static_cast<unsigned char>(r < 0 ? 0 : r > 255 ? 255 : r);
      p[1] = static_cast<unsigned char>(g < 0 ? 0 : g > 255 ? 255 : g);
      p[2] = static_cast<unsigned char>(b < 0 ? 0 : b > 255 ? 255 : b);
      p += 3;
    }
  }
}

void FillNoise(int nPage, int nWidth, int nHeight, unsigned char* pPixels) {
  Random rng(0x4015EULL + nPage);
  const size_t nBytes = static_cast<size_t>(nWidth) * nHeight * 3;
  size_t i = 0;
  for (; i + 8 <= nBytes; i += 8) {
    const uint64_t v = rng.Next();
    std::memcpy(pPixels + i, &v, 8);
  }
  // Covers the last 0 to 7 bytes; a 3x3 page has 27 bytes, so three full draws and then 3 bytes.
  const uint64_t v = rng.Next();
  std::memcpy(pPixels + i, &v, nBytes - i);
}

}  // namespace

bool ParsePageKind(const char* pszName, PageKind* pKind) {
  struct Name {
    const char* pszName;
    PageKind eKind;
  };
  constexpr Name kNames[] = {{"text", PageKind::kText},
                             {"photo", PageKind::kPhoto},
                             {"noise", PageKind::kNoise},
                             {"white", PageKind::kWhite}};
  for (const Name& stName : kNames) {
    // Case-sensitive, so "Text" returns false and leaves *pKind untouched.
    if (std::strcmp(pszName, stName.pszName) == 0) {
      *pKind = stName.eKind;
      return true;
    }
  }
  return false;
}

void FillPage(PageKind eKind, int nPage, int nWidth, int nHeight, unsigned char* pPixels) {
  switch (eKind) {
    case PageKind::kText:
      FillText(nPage, nWidth, nHeight, pPixels);
      break;
    case PageKind::kPhoto:
      FillPhoto(nPage, nWidth, nHeight, pPixels);
      break;
    case PageKind::kNoise:
      FillNoise(nPage, nWidth, nHeight, pPixels);
      break;
    case PageKind::kWhite:
      std::memset(pPixels, 0xFF, static_cast<size_t>(nWidth) * nHeight * 3);
      break;
  }
}
