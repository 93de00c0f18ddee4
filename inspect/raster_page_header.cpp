// Decoding and checking a PWG Raster page header (PWG 5102.4 layout).
#include "raster_page_header.h"

#include <cstring>

namespace {

using namespace pwg_header;

// sizeof counts the zero byte, so 10 bytes are compared and "PwgRasterX" fails.
constexpr char kPwgTag[] = "PwgRaster";  // with its terminating zero byte

// For example, the bytes 00 00 01 2C give 300.
uint32_t GetBigEndian32(std::span<const uint8_t, kPageHeaderSize> header, size_t nOffset) {
  return static_cast<uint32_t>(header[nOffset]) << 24 |
         static_cast<uint32_t>(header[nOffset + 1]) << 16 |
         static_cast<uint32_t>(header[nOffset + 2]) << 8 | header[nOffset + 3];
}

}  // namespace

bool HasPageTag(std::span<const uint8_t, kPageHeaderSize> header) {
  return std::memcmp(header.data(), kPwgTag, sizeof kPwgTag) == 0;
}

// No field is checked here, so IsDamagedPageHeader can also use this on a header whose tag is
// wrong.
PageHeaderFields ReadPageFields(std::span<const uint8_t, kPageHeaderSize> header) {
  PageHeaderFields f;
  f.nResolutionX = GetBigEndian32(header, kOffsetResolutionCross);
  f.nResolutionY = GetBigEndian32(header, kOffsetResolutionFeed);
  f.nPaperWidth = GetBigEndian32(header, kOffsetPageWidth);
  f.nPaperHeight = GetBigEndian32(header, kOffsetPageHeight);
  f.nWidth = GetBigEndian32(header, kOffsetWidth);
  f.nHeight = GetBigEndian32(header, kOffsetHeight);
  f.nBitsPerColor = GetBigEndian32(header, kOffsetBitsPerColor);
  f.nBitsPerPixel = GetBigEndian32(header, kOffsetBitsPerPixel);
  f.nBytesPerLine = GetBigEndian32(header, kOffsetBytesPerLine);
  f.nColorSpace = GetBigEndian32(header, kOffsetColorSpace);
  f.nNumColors = GetBigEndian32(header, kOffsetNumColors);
  return f;
}

bool CheckPageFields(const PageHeaderFields& f, std::string* pError) {
  // Zero and any value not a multiple of 8 are rejected, which also keeps the walk's pixel size
  // (bits / 8) at 1 byte or more.
  if (f.nBitsPerPixel == 0 || f.nBitsPerPixel % 8 != 0) {
    *pError =
        "bits per pixel " + std::to_string(f.nBitsPerPixel) + " is not a whole number of bytes";
    return false;
  }
  // The product is taken in 64 bits so a huge width cannot wrap; 2480 pixels at 24 bits gives
  // 7440. A width of 0 passes when bytes per line is 0.
  uint64_t nExpected = static_cast<uint64_t>(f.nWidth) * f.nBitsPerPixel / 8;
  if (f.nBytesPerLine != nExpected) {
    *pError = "bytes per line " + std::to_string(f.nBytesPerLine) + " do not match width " +
              std::to_string(f.nWidth) + " x " + std::to_string(f.nBitsPerPixel) +
              " bits per pixel (" + std::to_string(nExpected) + " bytes)";
    return false;
  }
  return true;
}

bool ReadPageHeader(std::span<const uint8_t, kPageHeaderSize> header, PageHeaderFields* pFields,
                    std::string* pError) {
  // The tag is tested first, so the fields of bytes that are no page header are never judged.
  if (!HasPageTag(header)) {
    *pError = "the page header does not start with \"PwgRaster\"";
    return false;
  }
  *pFields = ReadPageFields(header);
  return CheckPageFields(*pFields, pError);
}

// Any other value is named by its number.
std::string ColorSpaceName(uint32_t nColorSpace) {
  if (nColorSpace == kColorSpaceSgray) return "sGray";
  if (nColorSpace == kColorSpaceSrgb) return "sRGB";
  return "colour space " + std::to_string(nColorSpace);
}
