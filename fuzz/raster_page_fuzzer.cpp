// Fuzzes the raster driver's page check and row fitting on PWG and Apple
// raster streams as libcups reads them (cupsRasterOpenIO, the reader PAPPL
// uses). Every accepted page must have the layout its header promises
// (bytes per line equal to width x bytes per pixel, counted without
// wrapping, sizes within the limits), and every row fitted from a line of
// exactly its bytes per line must hold the line's pixels (grey repeated,
// K inverted) up to the narrower of line and page, white beyond. A refused
// page must say why.
//
// Input: byte 0 is the page image width in pixels (1 to 64); the rest is
// the stream.
//
// libcups allocates a page's bytes per line, up to 4 GiB, as it reads the
// header, before anything here can look at it; an allocation over 64 MiB
// (far more than a line the limits below let through) returns NULL here,
// and libcups fails the header, instead of ending the run as out of memory
// or slowing it to a crawl.
#include <cups/raster.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "raster_page.h"

namespace {

// Pages and rows looked at per input: enough for every header path.
constexpr int kMaxPages = 4;
constexpr unsigned kMaxRows = 8;

struct MemoryStream {
  const uint8_t* pData;
  size_t nLeft;
};

ssize_t ReadMemory(void* pContext, unsigned char* pBuffer, size_t nBytes) {
  MemoryStream* pStream = static_cast<MemoryStream*>(pContext);
  const size_t n = std::min(nBytes, pStream->nLeft);
  std::memcpy(pBuffer, pStream->pData, n);
  pStream->pData += n;
  pStream->nLeft -= n;
  return static_cast<ssize_t>(n);
}

void CheckLayout(const cups_page_header2_t& header, const RasterPageLimits& limits,
                 const RasterPageLayout& layout) {
  const uint64_t nWidth = header.cupsWidth;
  const uint64_t nHeight = header.cupsHeight;
  if (layout.nWidth != nWidth || layout.nHeight != nHeight) std::abort();
  if (nWidth == 0 || nHeight == 0 || nWidth > kMaxRasterSide || nHeight > kMaxRasterSide) {
    std::abort();
  }
  if (nWidth * nHeight > limits.nMaxPixels) std::abort();
  if (layout.nBytesPerPixel != 1 && layout.nBytesPerPixel != 3) std::abort();
  if (layout.nBytesPerLine != nWidth * layout.nBytesPerPixel) std::abort();
  if (header.cupsBytesPerLine != layout.nBytesPerLine) std::abort();
  if (header.cupsBitsPerPixel != layout.nBytesPerPixel * 8 || header.cupsBitsPerColor != 8) {
    std::abort();
  }
}

// The fitted row against the line it came from.
void CheckRow(const RasterPageLayout& layout, const std::vector<uint8_t>& line,
              const std::vector<uint8_t>& row) {
  const size_t nOut = row.size() / 3;
  const size_t nCopied = std::min<size_t>(nOut, layout.nWidth);
  for (size_t x = 0; x < nOut; ++x) {
    for (size_t c = 0; c < 3; ++c) {
      uint8_t nExpected = 0xFF;
      if (x < nCopied && layout.nBytesPerPixel == 3) {
        nExpected = line[3 * x + c];
      } else if (x < nCopied) {
        nExpected = layout.bBlackIsZero ? line[x] : static_cast<uint8_t>(255 - line[x]);
      }
      if (row[3 * x + c] != nExpected) std::abort();
    }
  }
}

void ReadPage(cups_raster_t* pRaster, const cups_page_header2_t& header,
              const RasterPageLimits& limits, size_t nOutPixels) {
  RasterPageLayout layout;
  std::string strError;
  if (!CheckRasterPage(header, limits, &layout, &strError)) {
    if (strError.empty()) std::abort();
    return;
  }
  CheckLayout(header, limits, layout);
  // PAPPL's row buffer: exactly the header's bytes per line.
  std::vector<uint8_t> line(header.cupsBytesPerLine);
  std::vector<uint8_t> row(nOutPixels * 3);
  for (unsigned y = 0; y < std::min(layout.nHeight, kMaxRows); ++y) {
    if (cupsRasterReadPixels(pRaster, line.data(), header.cupsBytesPerLine) == 0) return;
    FitRasterRow(layout, line.data(), line.size(), row.data(), nOutPixels);
    CheckRow(layout, line, row);
  }
}

}  // namespace

extern "C" const char* __asan_default_options() {
  return "allocator_may_return_null=1:max_allocation_size_mb=64";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  if (nSize < 1) return 0;
  const size_t nOutPixels = 1 + pData[0] % 64;
  MemoryStream stream = {pData + 1, nSize - 1};
  cups_raster_t* pRaster = cupsRasterOpenIO(ReadMemory, &stream, CUPS_RASTER_READ);
  if (pRaster == nullptr) return 0;
  // Small limits keep the lines small; the checks are the same.
  RasterPageLimits limits;
  limits.nDpi = 300;
  limits.nMaxPixels = 1 << 16;
  cups_page_header2_t header;
  for (int nPage = 0; nPage < kMaxPages && cupsRasterReadHeader2(pRaster, &header); ++nPage) {
    ReadPage(pRaster, header, limits, nOutPixels);
  }
  cupsRasterClose(pRaster);
  return 0;
}
