// The fields of a 1796-byte PWG Raster page header that the inspection uses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "pwg_header_layout.h"

inline constexpr size_t kPageHeaderSize = pwg_header::kSize;

// PWG colour spaces that the filter writes.
using pwg_header::kColorSpaceSgray;
using pwg_header::kColorSpaceSrgb;

struct PageHeaderFields {
  uint32_t nResolutionX = 0;  // HWResolution, dots per inch
  uint32_t nResolutionY = 0;
  uint32_t nPaperWidth = 0;  // PageSize, points
  uint32_t nPaperHeight = 0;
  uint32_t nWidth = 0;   // pixels per line
  uint32_t nHeight = 0;  // lines
  uint32_t nBitsPerColor = 0;
  uint32_t nBitsPerPixel = 0;
  uint32_t nBytesPerLine = 0;
  uint32_t nColorSpace = 0;
  uint32_t nNumColors = 0;
};

// True when header begins with the "PwgRaster" tag and its zero byte.
bool HasPageTag(std::span<const uint8_t, kPageHeaderSize> header);

// The fields of header (big-endian), read without any check.
PageHeaderFields ReadPageFields(std::span<const uint8_t, kPageHeaderSize> header);

// Checks what the line walk relies on: whole bytes per pixel, and bytes per
// line equal to width x bits per pixel / 8. False with the reason in *pError.
bool CheckPageFields(const PageHeaderFields& fields, std::string* pError);

// HasPageTag, ReadPageFields and CheckPageFields in one: false with the
// reason in *pError.
bool ReadPageHeader(std::span<const uint8_t, kPageHeaderSize> header, PageHeaderFields* pFields,
                    std::string* pError);

// "sGray", "sRGB" or "colour space N".
std::string ColorSpaceName(uint32_t nColorSpace);
