// An image decoded into memory, the limits a decoder keeps to, and how a
// decoding ended.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct DecodedImage {
  int nWidth = 0;               // pixels per row
  int nHeight = 0;              // rows
  int nDepth = 0;               // bytes per pixel: 1 (grey) or 3 (RGB)
  int nPpi = 0;                 // pixels per inch, 0 when the image does not say
  std::vector<uint8_t> pixels;  // rows top to bottom, nWidth x nDepth bytes each
};

// What a decoder may take, checked from the image's header before any
// pixel is allocated.
struct ImageLimits {
  uint64_t nMaxPixels = 0;  // width x height at most
  uint64_t nMaxMemory = 0;  // bytes of memory at most
};

enum class DecodeStatus {
  kDecoded,   // the image is in memory
  kDamaged,   // the file is not a readable image of its format, or ends early
  kTooLarge,  // it exceeds a limit
};

// How a decoding ended; the message says why when it failed.
struct DecodeResult {
  DecodeStatus eStatus = DecodeStatus::kDecoded;
  std::string strMessage;
};

// Bytes the decoding needs besides the image's own pixels: the libraries'
// working memory, buffers and the program itself.
constexpr uint64_t kDecoderWorkingBytes = uint64_t{32} << 20;

// Checks an image's size against the limits before anything is allocated:
// nBytesPerPixel is what the decoder keeps per pixel in all (the decoded
// pixels and any whole-image buffer of its own), nBytesPerRow what it keeps
// per row besides. kDecoded when it fits.
DecodeResult CheckImageSize(uint64_t nWidth, uint64_t nHeight, uint64_t nBytesPerPixel,
                            uint64_t nBytesPerRow, const ImageLimits& limits);
