// Draws a colour test chart as raw PPM pages ("P6") on standard output, at
// the sample model's A4 size at 300 dpi (2480 x 3508 pixels).
//   demo_chart [pages]
// Each page holds colour bars, a grey ramp, red/green/blue gradients, fine
// line patterns, a colour wheel and as many page marks as its number.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kWidth = 2480;
constexpr int kHeight = 3508;
constexpr int kMargin = 120;

struct Rgb {
  uint8_t r, g, b;
};

constexpr Rgb kBars[] = {{255, 255, 255}, {255, 255, 0}, {0, 255, 255}, {0, 255, 0},
                         {255, 0, 255},   {255, 0, 0},   {0, 0, 255},   {0, 0, 0}};

class Page {
 public:
  // Pixels are packed RGB, 3 bytes each, row by row from the top; 2480 × 3508 × 3 = 26,099,520
  // bytes, all 255, so every page starts white.
  Page() : m_vPixels(static_cast<size_t>(kWidth) * kHeight * 3, 255) {}
  void Set(int x, int y, Rgb c) {
    // Coordinates off the page are dropped, so Fill and DrawWheel need no clipping of their own.
    if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) return;
    uint8_t* p = &m_vPixels[(static_cast<size_t>(y) * kWidth + x) * 3];
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
  }
  void Fill(int x0, int y0, int w, int h, Rgb c) {
    for (int y = y0; y < y0 + h; ++y) {
      for (int x = x0; x < x0 + w; ++x) Set(x, y, c);
    }
  }
  bool Write(FILE* pOut) const {
    std::fprintf(pOut, "P6\n%d %d\n255\n", kWidth, kHeight);
    // True only when the whole pixel block was written after the header, whose maxval 255 means
    // one byte per sample.
    return std::fwrite(m_vPixels.data(), 1, m_vPixels.size(), pOut) == m_vPixels.size();
  }

 private:
  std::vector<uint8_t> m_vPixels;
};

uint8_t Level(int nStep, int nSteps) {
  // Maps steps 0 to nSteps - 1 linearly onto 0 to 255, truncating; nSteps must be at least 2. For
  // example, 2240 steps at step 1119 give 255 × 1119 / 2239 = 127.
  return static_cast<uint8_t>(255 * nStep / (nSteps - 1));
}

void DrawBars(Page& page, int y0) {
  // (2480 - 240) / 8 = 280 pixels per bar, which fills the 2240-pixel span exactly.
  const int nBarWidth = (kWidth - 2 * kMargin) / 8;
  for (int i = 0; i < 8; ++i) page.Fill(kMargin + i * nBarWidth, y0, nBarWidth, 500, kBars[i]);
}

void DrawRamps(Page& page, int y0) {
  // Each column of the 2240-pixel span is drawn in four 150-pixel strips on a 170-pixel pitch, so
  // a 20-pixel white gap separates them.
  const int nSpan = kWidth - 2 * kMargin;
  for (int x = 0; x < nSpan; ++x) {
    const uint8_t v = Level(x, nSpan);
    page.Fill(kMargin + x, y0, 1, 150, {v, v, v});
    page.Fill(kMargin + x, y0 + 170, 1, 150, {v, 0, 0});
    page.Fill(kMargin + x, y0 + 340, 1, 150, {0, v, 0});
    page.Fill(kMargin + x, y0 + 510, 1, 150, {0, 0, v});
  }
}

void DrawLines(Page& page, int y0) {
  for (int y = y0; y < y0 + 400; ++y) {
    // The left half gets 2-pixel black lines with 2-pixel gaps. The right half gets blue diagonal
    // bands, because the parity of (x + y) / 4 flips along diagonals.
    for (int x = kMargin; x < kWidth / 2; ++x) {
      if ((x / 2) % 2 == 0) page.Set(x, y, {0, 0, 0});
    }
    for (int x = kWidth / 2; x < kWidth - kMargin; ++x) {
      if (((x + y) / 4) % 2 == 0) page.Set(x, y, {0, 0, 160});
    }
  }
}

void DrawWheel(Page& page, int cx, int cy, int nRadius) {
  for (int y = cy - nRadius; y <= cy + nRadius; ++y) {
    for (int x = cx - nRadius; x <= cx + nRadius; ++x) {
      const double dx = x - cx;
      const double dy = y - cy;
      const double d = std::sqrt(dx * dx + dy * dy);
      if (d > nRadius) continue;
      // atan2 gives -π to π, so h runs from 0 to 6 and f is the position inside the sector. h
      // equal to 6 falls back to sector 0 through the % 6.
      const double h = (std::atan2(dy, dx) + M_PI) / (2 * M_PI) * 6;
      const double f = h - std::floor(h);
      // s goes from 0 at the centre to 1 at the rim, so C blends white (255) into the pure hue
      // level.
      const double s = d / nRadius;
      auto C = [&](double v) { return static_cast<uint8_t>(255 * (1 - s + s * v)); };
      const int nSector = static_cast<int>(h) % 6;
      const double q = 1 - f;
      const Rgb aSector[6] = {{C(1), C(f), C(0)}, {C(q), C(1), C(0)}, {C(0), C(1), C(f)},
                              {C(0), C(q), C(1)}, {C(f), C(0), C(1)}, {C(1), C(0), C(q)}};
      page.Set(x, y, aSector[nSector]);
    }
  }
}

void DrawPageMarks(Page& page, int nPage, int y0) {
  for (int i = 0; i < nPage; ++i) page.Fill(kMargin + i * 160, y0, 120, 120, {0, 0, 0});
}

}  // namespace

int main(int argc, char** argv) {
  // atoi gives 0 for text that is not a number, and the range check then rejects it.
  const int nPages = argc > 1 ? std::atoi(argv[1]) : 2;
  if (nPages < 1 || nPages > 99) {
    std::fprintf(stderr, "usage: %s [pages 1-99]\n", argv[0]);
    return 2;
  }
  for (int nPage = 1; nPage <= nPages; ++nPage) {
    Page page;
    DrawPageMarks(page, nPage, kMargin);
    DrawBars(page, 400);
    DrawRamps(page, 1000);
    DrawLines(page, 1800);
    DrawWheel(page, kWidth / 2, 2850, 500);
    if (!page.Write(stdout)) {
      std::perror("demo_chart");
      return 1;
    }
  }
  // A write error that only shows at the final flush still gives status 1.
  return std::fflush(stdout) == 0 ? 0 : 1;
}
