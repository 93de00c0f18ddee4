// PWG Raster page headers built by hand for test jobs and fixtures, from the
// layout the filter and the inspector share (pwg_header_layout.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace pwgtest {

// Writes nValue big-endian into the four bytes of *pData at nOffset, which
// must lie inside it.
void PutBigEndian32(std::string* pData, size_t nOffset, uint32_t nValue);

// The fields a test page header sets; every other byte is zero, and so is
// a field left at its default.
struct PwgHeaderFields {
  uint32_t nWidth = 0;         // pixels
  uint32_t nHeight = 0;        // lines
  uint32_t nBitsPerColor = 0;  // 8 for the pages this system prints
  uint32_t nBitsPerPixel = 0;
  uint32_t nBytesPerLine = 0;
  uint32_t nColorSpace = 0;  // pwg_header::kColorSpace*
  uint32_t nNumColors = 0;   // 1 grey, 3 RGB
  uint32_t nResolution = 0;  // dots per inch, across and along the feed
  uint32_t nPageWidth = 0;   // points
  uint32_t nPageHeight = 0;  // points
  std::string sMediaType;    // at most 63 characters
};

// The 1796 bytes of a page header ("PwgRaster" and the fields given).
std::string PwgPageHeader(const PwgHeaderFields& stFields);

// The header of an 8-bit sRGB (bColour) or sGray page of nWidth x nHeight
// pixels at 300 dpi, media type "auto", on paper of nPageWidth x nPageHeight
// points: the pages pwgfilter writes.
std::string PwgPageHeader(uint32_t nWidth, uint32_t nHeight, bool bColour, uint32_t nPageWidth,
                          uint32_t nPageHeight);

}  // namespace pwgtest
