// The size check every decoder makes before it allocates the image.
#include "decoded_image.h"

DecodeResult CheckImageSize(uint64_t nWidth, uint64_t nHeight, uint64_t nBytesPerPixel,
                            uint64_t nBytesPerRow, const ImageLimits& limits) {
  const std::string strSize = std::to_string(nWidth) + " x " + std::to_string(nHeight);
  if (nWidth == 0 || nHeight == 0) {
    return {DecodeStatus::kDamaged, "The image has no pixels (" + strSize + ")"};
  }
  // Either side is below 2^32, so the product fits; the pixel limit keeps
  // the sums below from wrapping.
  const uint64_t nPixels = nWidth * nHeight;
  if (nPixels > limits.nMaxPixels) {
    return {DecodeStatus::kTooLarge, "The image's " + strSize +
                                         " pixels exceed the image size limit of " +
                                         std::to_string(limits.nMaxPixels) + " pixels"};
  }
  const uint64_t nNeeded = nPixels * nBytesPerPixel + nHeight * nBytesPerRow + kDecoderWorkingBytes;
  if (nNeeded > limits.nMaxMemory) {
    return {DecodeStatus::kTooLarge, "The image's " + strSize + " pixels need more than " +
                                         std::to_string(limits.nMaxMemory >> 20) +
                                         " MiB of memory"};
  }
  return {};
}
