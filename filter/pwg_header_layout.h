// The layout of a PWG Raster page header (the same layout as the CUPS raster
// version 2 header): its size, the byte offsets of the fields this
// system writes and reads, and the colour space codes. Numeric fields are
// unsigned 32-bit big-endian numbers; text fields are NUL-padded.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pwg_header {

inline constexpr size_t kSize = 1796;
inline constexpr size_t kTextFieldSize = 64;

inline constexpr size_t kOffsetPwgRaster = 0;
inline constexpr size_t kOffsetMediaType = 128;
inline constexpr size_t kOffsetResolutionCross = 276;
inline constexpr size_t kOffsetResolutionFeed = 280;
inline constexpr size_t kOffsetPageWidth = 352;
inline constexpr size_t kOffsetPageHeight = 356;
inline constexpr size_t kOffsetTumble = 368;
inline constexpr size_t kOffsetWidth = 372;
inline constexpr size_t kOffsetHeight = 376;
inline constexpr size_t kOffsetBitsPerColor = 384;
inline constexpr size_t kOffsetBitsPerPixel = 388;
inline constexpr size_t kOffsetBytesPerLine = 392;
inline constexpr size_t kOffsetColorSpace = 400;
inline constexpr size_t kOffsetNumColors = 420;

inline constexpr uint32_t kColorSpaceSgray = 18;
inline constexpr uint32_t kColorSpaceSrgb = 19;

}  // namespace pwg_header
