// libcups' raster reader over a byte range: its read callback hands out the
// synchronisation word, then the page bytes in order, and reports the end of
// the range as the end of the stream.
#include "cups_raster_source.h"

#include <algorithm>
#include <cstring>

#include "pjl_header.h"

CupsRasterSource::CupsRasterSource(std::span<const uint8_t> pages) : pages_(pages) {
  pRaster_ = cupsRasterOpenIO(&CupsRasterSource::ReadBytes, this, CUPS_RASTER_READ);
}

CupsRasterSource::~CupsRasterSource() {
  if (pRaster_) cupsRasterClose(pRaster_);
}

ssize_t CupsRasterSource::ReadBytes(void* pContext, unsigned char* pBuffer, size_t nLength) {
  auto* pSelf = static_cast<CupsRasterSource*>(pContext);
  size_t nDone = 0;
  while (nDone < nLength && pSelf->nPos_ < kRasterSync.size()) {
    pBuffer[nDone++] = static_cast<unsigned char>(kRasterSync[pSelf->nPos_++]);
  }
  size_t nFrom = pSelf->nPos_ - kRasterSync.size();
  size_t nCount = std::min(nLength - nDone, pSelf->pages_.size() - nFrom);
  if (nCount > 0) std::memcpy(pBuffer + nDone, pSelf->pages_.data() + nFrom, nCount);
  pSelf->nPos_ += nCount;
  return static_cast<ssize_t>(nDone + nCount);
}

bool CupsRasterSource::ReadHeader(cups_page_header2_t* pHeader) {
  return pRaster_ && cupsRasterReadHeader2(pRaster_, pHeader) != 0;
}

bool CupsRasterSource::ReadLine(uint8_t* pLine, uint32_t nBytes) {
  return pRaster_ && cupsRasterReadPixels(pRaster_, pLine, nBytes) == nBytes;
}
