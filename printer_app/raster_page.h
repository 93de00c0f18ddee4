// A page of a PWG or Apple raster stream as the raster driver takes it: its
// header checked as PAPPL's own drivers check theirs, and each row fitted to
// the page image. No PAPPL here (the fuzz target and the unit tests run it
// on libcups' reading of a stream).
#pragma once

#include <cups/raster.h>

#include <cstddef>
#include <cstdint>
#include <string>

// Longest side of a raster page in pixels (over 5 m at 300 dpi).
constexpr unsigned kMaxRasterSide = 65536;

// What a page may be.
struct RasterPageLimits {
  unsigned nDpi = 300;      // the model's resolution, across and down
  uint64_t nMaxPixels = 0;  // width x height at most (the image size limit)
};

// How the rows of an accepted page are laid out.
struct RasterPageLayout {
  unsigned nWidth = 0;          // pixels per row
  unsigned nHeight = 0;         // rows
  size_t nBytesPerLine = 0;     // bytes per row: nWidth x nBytesPerPixel
  unsigned nBytesPerPixel = 3;  // 1 (8-bit grey) or 3 (24-bit RGB)
  bool bBlackIsZero = true;     // for grey: 0 is black (else 0 is white, as for K)
};

// Checks a page header: chunked 8 bits per colour in a colour space the
// driver prints (W, sGray or K with 8 bits per pixel; RGB, sRGB or Adobe
// RGB with 24), bytes per line equal to width x bits per pixel / 8 (counted
// in 64 bits, so that no product wraps), width and height above 0 and at
// most kMaxRasterSide, width x height at most the limit, the model's
// resolution across and down. True with the layout; false with the reason
// in *pstrError.
bool CheckRasterPage(const cups_page_header2_t& header, const RasterPageLimits& limits,
                     RasterPageLayout* pLayout, std::string* pstrError);

// Fits one row of an accepted page to an RGB row of nOutPixels pixels: cut
// at the right, white beyond the row's end, grey made RGB (K inverted).
// Reads at most min(nLineBytes, layout.nBytesPerLine) bytes of pLine and
// writes exactly nOutPixels x 3 bytes to pRgb.
void FitRasterRow(const RasterPageLayout& layout, const uint8_t* pLine, size_t nLineBytes,
                  uint8_t* pRgb, size_t nOutPixels);
