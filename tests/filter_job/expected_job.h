// Expected printer bytes, built by hand from the output rules: the job header
// of the default settings, PWG Raster pages of small images, the job end.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace filter_test {

// An RGB image, 3 bytes per pixel, lines from the top.
struct Image {
  int nWidth = 0;
  int nHeight = 0;
  std::vector<uint8_t> vPixels;
  uint8_t* Pixel(int x, int y) { return &vPixels[(static_cast<size_t>(y) * nWidth + x) * 3]; }
};

// An image whose pixels follow from a seed, with runs and repeated lines.
Image PatternImage(int nWidth, int nHeight, int nSeed);

// The image as a raw PPM page "P6\n<w> <h>\n255\n" + pixels.
std::string PpmPage(const Image& stImage);

// The PJL job header of the settings "PageSize=A4" and nothing else, up to and
// including "RaS2". bGrey gives the monochrome variant (VXMonoColor=Mono).
std::string DefaultJobHeader(bool bGrey = false);

// The job end without a TITLE: two UELs.
std::string JobEnd();

// 5768 zero bytes.
std::string CancelSequence();

// One page as the printer receives it: the 1796-byte header (paper 595 x 842
// points) and the encoded lines; grey and turned by 180 degrees on request.
std::string PwgPage(const Image& stImage, bool bGrey = false, bool bReversed = false);

// (int)(0.11 * B + 0.59 * G + 0.3 * R), in double precision.
uint8_t GreyOf(const uint8_t* pRgb);

}  // namespace filter_test
