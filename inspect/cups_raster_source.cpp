// libcups' raster reader over a byte range: its read callback hands out the
// synchronisation word, then the page bytes in order, and reports the end of
// the range as the end of the stream.
#include "cups_raster_source.h"

#include <algorithm>
#include <cstring>

#include "pjl_header.h"

CupsRasterSource::CupsRasterSource(std::span<const uint8_t> pages) : m_pages(pages) {
  m_pRaster = cupsRasterOpenIO(&CupsRasterSource::ReadBytes, this, CUPS_RASTER_READ);
}

CupsRasterSource::~CupsRasterSource() {
  if (m_pRaster) cupsRasterClose(m_pRaster);
}

ssize_t CupsRasterSource::ReadBytes(void* pContext, unsigned char* pBuffer, size_t nLength) {
  auto* pSelf = static_cast<CupsRasterSource*>(pContext);
  size_t nDone = 0;
  while (nDone < nLength && pSelf->m_nPos < kRasterSync.size()) {
    pBuffer[nDone++] = static_cast<unsigned char>(kRasterSync[pSelf->m_nPos++]);
  }
  size_t nFrom = pSelf->m_nPos - kRasterSync.size();
  size_t nCount = std::min(nLength - nDone, pSelf->m_pages.size() - nFrom);
  if (nCount > 0) std::memcpy(pBuffer + nDone, pSelf->m_pages.data() + nFrom, nCount);
  pSelf->m_nPos += nCount;
  return static_cast<ssize_t>(nDone + nCount);
}

bool CupsRasterSource::ReadHeader(cups_page_header2_t* pHeader) {
  return m_pRaster && cupsRasterReadHeader2(m_pRaster, pHeader) != 0;
}

bool CupsRasterSource::ReadLine(uint8_t* pLine, uint32_t nBytes) {
  return m_pRaster && cupsRasterReadPixels(m_pRaster, pLine, nBytes) == nBytes;
}
