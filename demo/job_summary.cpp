// Walks a printer job written by pwgfilter and reports its size and pages:
// finds the PWG Raster stream ("RaS2"), reads each 1796-byte page header and
// decodes the page's compressed lines to find where the next page begins.
//   demo_job_summary <job file>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace {

constexpr size_t kHeaderSize = 1796;

uint32_t BigEndian32(const std::string& strData, size_t nOffset) {
  uint32_t nValue = 0;
  for (size_t i = 0; i < 4; ++i)
    nValue = (nValue << 8) | static_cast<uint8_t>(strData[nOffset + i]);
  return nValue;
}

// Skips the compressed lines of one page. The position after them, or
// std::string::npos when the data ends early or breaks the line format.
size_t SkipPageLines(const std::string& strJob, size_t nPos, uint32_t nHeight,
                     uint32_t nBytesPerLine, uint32_t nBytesPerPixel) {
  uint32_t nLines = 0;
  while (nLines < nHeight) {
    if (nPos >= strJob.size()) return std::string::npos;
    nLines += static_cast<uint8_t>(strJob[nPos++]) + 1u;
    uint32_t nBytes = 0;
    while (nBytes < nBytesPerLine) {
      if (nPos >= strJob.size()) return std::string::npos;
      const uint8_t nControl = static_cast<uint8_t>(strJob[nPos++]);
      if (nControl == 128) return std::string::npos;
      const uint32_t nPixels = nControl < 128 ? nControl + 1u : 257u - nControl;
      nPos += nControl < 128 ? nBytesPerPixel : nPixels * nBytesPerPixel;
      nBytes += nPixels * nBytesPerPixel;
    }
    if (nBytes != nBytesPerLine) return std::string::npos;
  }
  return nPos <= strJob.size() ? nPos : std::string::npos;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <job file>\n", argv[0]);
    return 2;
  }
  std::ifstream file(argv[1], std::ios::binary);
  const std::string strJob((std::istreambuf_iterator<char>(file)),
                           std::istreambuf_iterator<char>());
  size_t nPos = strJob.find("RaS2");
  if (!file.good() && !file.eof()) {
    std::fprintf(stderr, "%s: cannot read\n", argv[1]);
    return 1;
  }
  if (nPos == std::string::npos) {
    std::fprintf(stderr, "%s: no PWG Raster stream in the job\n", argv[1]);
    return 1;
  }
  nPos += 4;
  int nPages = 0;
  std::string strSizes;
  while (nPos + kHeaderSize <= strJob.size() &&
         strJob.compare(nPos, 10, std::string("PwgRaster\0", 10)) == 0) {
    const uint32_t nWidth = BigEndian32(strJob, nPos + 372);
    const uint32_t nHeight = BigEndian32(strJob, nPos + 376);
    const uint32_t nBitsPerPixel = BigEndian32(strJob, nPos + 388);
    const uint32_t nBytesPerLine = BigEndian32(strJob, nPos + 392);
    nPos = SkipPageLines(strJob, nPos + kHeaderSize, nHeight, nBytesPerLine, nBitsPerPixel / 8);
    if (nPos == std::string::npos || nBitsPerPixel % 8 != 0) {
      std::fprintf(stderr, "%s: page %d is damaged\n", argv[1], nPages + 1);
      return 1;
    }
    ++nPages;
    if (nPages == 1) {
      strSizes = std::to_string(nWidth) + " x " + std::to_string(nHeight) + " pixels, " +
                 (nBitsPerPixel == 8 ? "grey" : "colour");
    }
  }
  std::printf("Job written to %s\n  %d page%s (%s), %zu bytes\n", argv[1], nPages,
              nPages == 1 ? "" : "s", strSizes.c_str(), strJob.size());
  return 0;
}
