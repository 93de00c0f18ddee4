// Rows drawn one at a time and written out a MiB at a time.
#include "page_writer.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "page_pump.h"
#include "write_all.h"

namespace {

// Bytes gathered before a write: one pipe buffer of the rendering flow.
constexpr size_t kWriteBytes = 1 << 20;

}  // namespace

bool WritePlacedPage(int nFd, int nPageWidth, int nPageHeight, int64_t nCanvasWidth,
                     int64_t nCanvasHeight, ImagePlacement* pPlacement,
                     const std::vector<uint8_t>& pixels, bool bSmooth) {
  const std::string strHeader = PpmPageHeader(nPageWidth, nPageHeight);
  std::vector<uint8_t> out(strHeader.begin(), strHeader.end());
  out.reserve(kWriteBytes + static_cast<size_t>(nPageWidth) * 3);
  std::vector<uint8_t> canvasRow(static_cast<size_t>(nCanvasWidth) * 3);
  const size_t nRowBytes = static_cast<size_t>(nPageWidth) * 3;
  const size_t nCopied = std::min(nRowBytes, canvasRow.size());
  for (int y = 0; y < nPageHeight; ++y) {
    const size_t nAt = out.size();
    out.resize(nAt + nRowBytes, 0xFF);
    if (y < nCanvasHeight) {
      pPlacement->NextRow(pixels.data(), bSmooth, canvasRow.data());
      std::memcpy(out.data() + nAt, canvasRow.data(), nCopied);
    }
    if (out.size() >= kWriteBytes || y + 1 == nPageHeight) {
      if (!WriteAll(nFd, out.data(), out.size())) return false;
      out.clear();
    }
  }
  return true;
}
