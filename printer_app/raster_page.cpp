// The raster driver's page check and row fitting.
#include "raster_page.h"

#include <algorithm>
#include <cstring>

namespace {

// The colour spaces the driver prints, each with its bits per pixel.
struct ColorSpaceRow {
  // Held as a plain number because the header's field is compared through RawValue, not as the
  // enumeration.
  uint32_t nSpace;  // cups_cspace_t
  unsigned nBitsPerPixel;
  // False only for K, whose bytes FitRasterRow inverts.
  bool bBlackIsZero;  // grey only
};

// Grey spaces carry 8 bits per pixel and RGB spaces 24; a colour space missing here makes
// CheckRasterPage refuse the page.
constexpr ColorSpaceRow kColorSpaces[] = {
    {CUPS_CSPACE_W, 8, true},    {CUPS_CSPACE_SW, 8, true},    {CUPS_CSPACE_K, 8, false},
    {CUPS_CSPACE_RGB, 24, true}, {CUPS_CSPACE_SRGB, 24, true}, {CUPS_CSPACE_ADOBERGB, 24, true},
};

// Null for a colour space not in the table.
const ColorSpaceRow* FindColorSpace(uint32_t nSpace) {
  for (const ColorSpaceRow& row : kColorSpaces) {
    if (row.nSpace == nSpace) return &row;
  }
  return nullptr;
}

// An enumerated field of a header as the stream gave it: any 32-bit value,
// which need not be one of the enumeration's (reading it as the enumeration
// would then be undefined).
template <typename Enum>
uint32_t RawValue(const Enum& eField) {
  // Ensures the memcpy copies the whole field and nothing beyond it.
  static_assert(sizeof(Enum) == sizeof(uint32_t));
  uint32_t nValue = 0;
  std::memcpy(&nValue, &eField, sizeof nValue);
  return nValue;
}

bool Refuse(const std::string& strWhy, std::string* pstrError) {
  *pstrError = strWhy;
  return false;
}

}  // namespace

bool CheckRasterPage(const cups_page_header2_t& header, const RasterPageLimits& limits,
                     RasterPageLayout* pLayout, std::string* pstrError) {
  const uint32_t nSpace = RawValue(header.cupsColorSpace);
  const ColorSpaceRow* pSpace = FindColorSpace(nSpace);
  // The colour space is checked first because the bytes-per-line check below needs its bits per
  // pixel.
  if (pSpace == nullptr || header.cupsBitsPerColor != 8 ||
      header.cupsBitsPerPixel != pSpace->nBitsPerPixel ||
      RawValue(header.cupsColorOrder) != CUPS_ORDER_CHUNKED) {
    return Refuse("Unsupported raster page: colour space " + std::to_string(nSpace) + ", " +
                      std::to_string(header.cupsBitsPerColor) + " bits per colour, " +
                      std::to_string(header.cupsBitsPerPixel) + " bits per pixel",
                  pstrError);
  }
  // Widened to 64 bits so the products below cannot wrap: 65536 x 65536 is 2^32, which would be 0
  // in 32 bits and pass the pixel limit.
  const uint64_t nWidth = header.cupsWidth;
  const uint64_t nHeight = header.cupsHeight;
  if (nWidth == 0 || nHeight == 0 || nWidth > kMaxRasterSide || nHeight > kMaxRasterSide) {
    return Refuse("Bad raster page size " + std::to_string(nWidth) + " x " +
                      std::to_string(nHeight) + " pixels",
                  pstrError);
  }
  // For example, 1000 RGB pixels give 1000 x 24 / 8 = 3000 bytes and 1000 grey pixels give 1000.
  const uint64_t nBytesPerLine = nWidth * pSpace->nBitsPerPixel / 8;
  if (header.cupsBytesPerLine != nBytesPerLine) {
    return Refuse("Bad raster page: " + std::to_string(header.cupsBytesPerLine) +
                      " bytes per line for " + std::to_string(nWidth) + " pixels of " +
                      std::to_string(pSpace->nBitsPerPixel) + " bits",
                  pstrError);
  }
  // A limit of 0, the default in RasterPageLimits, refuses every page.
  if (nWidth * nHeight > limits.nMaxPixels) {
    return Refuse("The raster page's " + std::to_string(nWidth) + " x " + std::to_string(nHeight) +
                      " pixels exceed the image size limit of " +
                      std::to_string(limits.nMaxPixels) + " pixels",
                  pstrError);
  }
  // Both axes must equal the model's resolution: at 300 dpi, 300x300 passes while 300x600 or
  // 600x600 is refused.
  if (header.HWResolution[0] != header.HWResolution[1] || header.HWResolution[0] != limits.nDpi) {
    return Refuse("Unsupported raster resolution " + std::to_string(header.HWResolution[0]) + "x" +
                      std::to_string(header.HWResolution[1]) + " dpi",
                  pstrError);
  }
  // The layout is written only for an accepted page, and a refusal leaves *pLayout as it was.
  pLayout->nWidth = header.cupsWidth;
  pLayout->nHeight = header.cupsHeight;
  pLayout->nBytesPerLine = static_cast<size_t>(nBytesPerLine);
  pLayout->nBytesPerPixel = pSpace->nBitsPerPixel / 8;
  pLayout->bBlackIsZero = pSpace->bBlackIsZero;
  return true;
}

void FitRasterRow(const RasterPageLayout& layout, const uint8_t* pLine, size_t nLineBytes,
                  uint8_t* pRgb, size_t nOutPixels) {
  const size_t nBytesPerPixel = layout.nBytesPerPixel == 1 ? 1 : 3;
  // Guards against a buffer shorter than the layout claims.
  const size_t nReadable = std::min(nLineBytes, layout.nBytesPerLine);
  // nCopy is the least of the output width, the page width and the whole pixels readable. For a
  // 600-pixel RGB page into an 800-pixel row, 600 pixels are copied and 200 padded; for a
  // 1000-pixel page, 800 are copied and the rest dropped.
  const size_t nCopy = std::min({nOutPixels, size_t{layout.nWidth}, nReadable / nBytesPerPixel});
  if (nBytesPerPixel == 1) {
    for (size_t x = 0; x < nCopy; ++x) {
      // K counts ink, so 0 (no ink) becomes 255 (white) in RGB.
      const uint8_t nValue = layout.bBlackIsZero ? pLine[x] : static_cast<uint8_t>(255 - pLine[x]);
      pRgb[3 * x] = pRgb[3 * x + 1] = pRgb[3 * x + 2] = nValue;
    }
  } else if (nCopy > 0) {
    std::memcpy(pRgb, pLine, nCopy * 3);
  }
  // nCopy never exceeds nOutPixels, so the white padding fills exactly the rest of the row and is
  // empty when the row is full.
  std::memset(pRgb + nCopy * 3, 0xFF, (nOutPixels - nCopy) * 3);
}
