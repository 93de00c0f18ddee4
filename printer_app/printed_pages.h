// Counts the pages of a printer job as its bytes go to the printer: the
// sides the printer gets (IPP's impressions), whatever pwgfilter left out
// (blank pages it drops) or added (copies, the white back of a duplex
// sheet with a front only).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "pwg_header_layout.h"

class PrintedPageCounter {
 public:
  // Takes the next nLength bytes of the job as they leave for the printer.
  void Take(const uint8_t* pData, size_t nLength);
  // Pages whose every line has been taken.
  int Pages() const { return static_cast<int>(m_pageEnds.size()); }
  // Pages whose every line lies within the job's first nBytes bytes (those
  // the device has written: it keeps a buffer of its own).
  int PagesWithin(uint64_t nBytes) const;

 private:
  enum class State {
    kPjlHeader,   // before the raster stream
    kPageHeader,  // collecting a page header (or meeting the job end)
    kLineRepeat,  // a line's repeat byte
    kRunCode,     // a run's code byte
    kRunBytes,    // a run's pixel bytes
    kDone,        // the job end, a cancel, or bytes that are no page
  };

  size_t TakePjl(const uint8_t* pData, size_t nLength);
  size_t TakePageHeader(const uint8_t* pData, size_t nLength);
  void TakeRunCode(uint8_t nCode);
  void EndRun();

  State m_eState = State::kPjlHeader;
  size_t m_nMatched = 0;  // bytes of kRasterStart matched so far
  std::array<uint8_t, pwg_header::kSize> m_header{};
  size_t m_nHeaderBytes = 0;
  uint32_t m_nWidth = 0;
  uint32_t m_nPixelBytes = 0;
  uint64_t m_nLinesLeft = 0;
  uint64_t m_nPixelsLeft = 0;
  uint64_t m_nRunBytesLeft = 0;
  uint64_t m_nTaken = 0;             // bytes of the job taken so far
  std::vector<uint64_t> m_pageEnds;  // the byte count after each page's last line
};
