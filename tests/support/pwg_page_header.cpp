/*
 * Builds PWG Raster page headers for tests as 1796-byte strings. A zero-filled buffer gets the
 * "PwgRaster" marker, the media type and each numeric field written big-endian at the offsets
 * pwg_header_layout.h names. The five-argument overload fills a PwgHeaderFields for an 8-bit grey
 * or sRGB page, then passes it to the struct overload, which does all the writing.
 */
#include "pwg_page_header.h"

#include <algorithm>

#include "pwg_header_layout.h"

namespace pwgtest {

void PutBigEndian32(std::string* pData, size_t nOffset, uint32_t nValue) {
  // Byte i takes the bits from 24 - 8i down, so 300 (0x12C) becomes the bytes 00 00 01 2C.
  for (size_t i = 0; i < 4; ++i)
    (*pData)[nOffset + i] = static_cast<char>((nValue >> (24 - 8 * i)) & 0xFF);
}

std::string PwgPageHeader(const PwgHeaderFields& stFields) {
  using namespace pwg_header;
  std::string sHeader(kSize, '\0');
  sHeader.replace(kOffsetPwgRaster, 9, "PwgRaster");
  // Keeping at most kTextFieldSize - 1 characters leaves the field's last byte zero, so the media
  // type stays NUL-terminated; a longer name is cut.
  const size_t nMediaType = std::min(stFields.sMediaType.size(), kTextFieldSize - 1);
  sHeader.replace(kOffsetMediaType, nMediaType, stFields.sMediaType, 0, nMediaType);
  PutBigEndian32(&sHeader, kOffsetResolutionCross, stFields.nResolution);
  PutBigEndian32(&sHeader, kOffsetResolutionFeed, stFields.nResolution);
  PutBigEndian32(&sHeader, kOffsetPageWidth, stFields.nPageWidth);
  PutBigEndian32(&sHeader, kOffsetPageHeight, stFields.nPageHeight);
  PutBigEndian32(&sHeader, kOffsetWidth, stFields.nWidth);
  PutBigEndian32(&sHeader, kOffsetHeight, stFields.nHeight);
  PutBigEndian32(&sHeader, kOffsetBitsPerColor, stFields.nBitsPerColor);
  PutBigEndian32(&sHeader, kOffsetBitsPerPixel, stFields.nBitsPerPixel);
  PutBigEndian32(&sHeader, kOffsetBytesPerLine, stFields.nBytesPerLine);
  PutBigEndian32(&sHeader, kOffsetColorSpace, stFields.nColorSpace);
  PutBigEndian32(&sHeader, kOffsetNumColors, stFields.nNumColors);
  return sHeader;
}

std::string PwgPageHeader(uint32_t nWidth, uint32_t nHeight, bool bColour, uint32_t nPageWidth,
                          uint32_t nPageHeight) {
  const uint32_t nColors = bColour ? 3 : 1;
  PwgHeaderFields stFields;
  stFields.nWidth = nWidth;
  stFields.nHeight = nHeight;
  stFields.nBitsPerColor = 8;
  stFields.nBitsPerPixel = 8 * nColors;
  // Each colour takes one byte per pixel, so a 100-pixel line is 100 bytes in grey and 300 in
  // colour.
  stFields.nBytesPerLine = nWidth * nColors;
  stFields.nColorSpace = bColour ? pwg_header::kColorSpaceSrgb : pwg_header::kColorSpaceSgray;
  stFields.nNumColors = nColors;
  stFields.nResolution = 300;
  stFields.nPageWidth = nPageWidth;
  stFields.nPageHeight = nPageHeight;
  stFields.sMediaType = "auto";
  return PwgPageHeader(stFields);
}

}  // namespace pwgtest
