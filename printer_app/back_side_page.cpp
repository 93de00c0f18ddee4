// Back sides of long-edge duplex raster jobs turned back before pwgfilter.
#include "back_side_page.h"

#include <algorithm>

bool IsTurnedBackSide(bool bLongEdgeDuplex, unsigned nPage) {
  return bLongEdgeDuplex && nPage % 2 == 0;
}

TurnedPage::TurnedPage(const RasterPageLayout& layout, size_t nOutWidth, size_t nOutHeight)
    : m_layout(layout),
      m_nOutWidth(nOutWidth),
      m_nOutHeight(nOutHeight),
      m_reversed(layout.nBytesPerLine),
      m_image(nOutWidth * nOutHeight * 3, 0xFF) {}

void TurnedPage::AddRow(const uint8_t* pLine, size_t nLineBytes) {
  if (m_nRowsAdded >= m_layout.nHeight) return;
  // Row r of the sent page is row height - 1 - r of the turned page.
  const size_t nTarget = m_layout.nHeight - 1 - m_nRowsAdded;
  ++m_nRowsAdded;
  if (nTarget >= m_nOutHeight) return;
  const size_t nPixelBytes = m_layout.nBytesPerPixel == 1 ? 1 : 3;
  const size_t nReadable = std::min(nLineBytes, m_layout.nBytesPerLine);
  const size_t nPixels = std::min<size_t>(m_layout.nWidth, nReadable / nPixelBytes);
  // A short line's missing pixels are white at its right end, so at the
  // left end of the turned row.
  std::fill(m_reversed.begin(), m_reversed.end(), m_layout.bBlackIsZero ? 0xFF : 0x00);
  for (size_t x = 0; x < nPixels; ++x) {
    const size_t nTo = (m_layout.nWidth - 1 - x) * nPixelBytes;
    std::copy_n(pLine + x * nPixelBytes, nPixelBytes, m_reversed.begin() + nTo);
  }
  FitRasterRow(m_layout, m_reversed.data(), m_reversed.size(), &m_image[nTarget * m_nOutWidth * 3],
               m_nOutWidth);
}
