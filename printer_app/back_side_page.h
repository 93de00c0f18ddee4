// The back side of a long-edge duplex sheet sent by a raster client.
//
// vxprinter advertises pwg-raster-document-sheet-back "rotated" (URF DM3):
// a client sends the back side of a long-edge sheet already turned by 180
// degrees, and the back side of a short-edge sheet as it is. pwgfilter turns
// every long-edge back side by 180 degrees itself (the printer takes them
// so), as it must for the pages it renders from PDF and images. A raster
// back side of long-edge duplex is therefore turned back here before
// pwgfilter gets it, so that it leaves pwgfilter as the client sent it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "raster_page.h"

// True when page nPage (from 1) of a raster stream is the back side of a
// long-edge duplex sheet, which the client sent turned (pages 2, 4, ...).
bool IsTurnedBackSide(bool bLongEdgeDuplex, unsigned nPage);

// Collects the rows of one page and gives them back turned by 180 degrees,
// fitted to an RGB page image of nOutWidth x nOutHeight pixels as
// FitRasterRow fits rows: the turned page's pixel (x, y) is the sent page's
// (width - 1 - x, height - 1 - y); what the turned page lacks is white, what
// it has beyond the page image is cut.
class TurnedPage {
 public:
  // The page's layout (from CheckRasterPage) and the page image size.
  TurnedPage(const RasterPageLayout& layout, size_t nOutWidth, size_t nOutHeight);

  // Takes the next row of the sent page (rows beyond the layout's height
  // are ignored); reads at most min(nLineBytes, layout.nBytesPerLine)
  // bytes of pLine.
  void AddRow(const uint8_t* pLine, size_t nLineBytes);

  // The turned page's row y (0 <= y < nOutHeight), nOutWidth x 3 bytes.
  const uint8_t* Row(size_t y) const { return &m_image[y * m_nOutWidth * 3]; }

 private:
  RasterPageLayout m_layout;
  size_t m_nOutWidth;
  size_t m_nOutHeight;
  unsigned m_nRowsAdded = 0;
  std::vector<uint8_t> m_reversed;  // one sent row with its pixels in reverse order
  std::vector<uint8_t> m_image;     // the turned page, white where nothing came
};
