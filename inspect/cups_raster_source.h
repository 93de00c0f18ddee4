// Decoded page lines from PWG Raster bytes in memory, through libcups' reader.
#pragma once

#include <cups/raster.h>

#include <cstddef>
#include <cstdint>
#include <span>

// Feeds libcups "RaS2" followed by the bytes of one or more whole pages
// (header and lines) and reads them back. The bytes must outlive the object.
class CupsRasterSource {
 public:
  explicit CupsRasterSource(std::span<const uint8_t> pages);
  ~CupsRasterSource();
  CupsRasterSource(const CupsRasterSource&) = delete;
  CupsRasterSource& operator=(const CupsRasterSource&) = delete;

  // Reads the next page header; false at the end of the stream or on a bad header.
  bool ReadHeader(cups_page_header2_t* pHeader);

  // Reads one decoded line of nBytes bytes into pLine; false when libcups cannot.
  bool ReadLine(uint8_t* pLine, uint32_t nBytes);

 private:
  static ssize_t ReadBytes(void* pContext, unsigned char* pBuffer, size_t nLength);

  std::span<const uint8_t> m_pages;
  size_t m_nPos = 0;  // counts the sync word first, then the page bytes
  cups_raster_t* m_pRaster = nullptr;
};
