// The page count of a printer job: the PJL header skipped up to the raster
// stream, then each page's header read and its run-length coded lines
// walked (a line's repeat byte, then runs covering its pixels: a code c
// below 128 and one pixel for c + 1 pixels, or a code above 128 and
// 257 - c literal pixels).
#include "printed_pages.h"

#include <algorithm>
#include <cstring>

namespace {

// Where pwgfilter's raster stream begins. No job name or user matches it:
// pwgfilter writes them without line breaks.
constexpr std::string_view kRasterStart = "\n@PJL ENTER LANGUAGE=PWGRASTER\nRaS2";
constexpr std::string_view kPageHeaderStart{"PwgRaster\0", 10};
constexpr uint8_t kReservedRunCode = 128;
// Sides of at most this many pixels; a header outside it ends the count.
constexpr uint32_t kMaxSide = 1u << 20;

uint32_t BigEndian32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

}  // namespace

size_t PrintedPageCounter::TakePjl(const uint8_t* pData, size_t nLength) {
  for (size_t i = 0; i < nLength; ++i) {
    const char c = static_cast<char>(pData[i]);
    if (c == kRasterStart[m_nMatched]) {
      ++m_nMatched;
    } else if (c == '\n') {
      m_nMatched = 1;
    } else {
      // The marker's other '\n' may begin it again: "\n@".
      const bool bAfterLineEnd = m_nMatched > 0 && kRasterStart[m_nMatched - 1] == '\n';
      m_nMatched = bAfterLineEnd && c == kRasterStart[1] ? 2 : 0;
    }
    if (m_nMatched == kRasterStart.size()) {
      m_eState = State::kPageHeader;
      return i + 1;
    }
  }
  return nLength;
}

size_t PrintedPageCounter::TakePageHeader(const uint8_t* pData, size_t nLength) {
  const size_t nTaken = std::min(nLength, m_header.size() - m_nHeaderBytes);
  std::memcpy(m_header.data() + m_nHeaderBytes, pData, nTaken);
  m_nHeaderBytes += nTaken;
  // The job end or a cancel's zero bytes come where a page header would.
  const size_t nCompared = std::min(m_nHeaderBytes, kPageHeaderStart.size());
  if (std::memcmp(m_header.data(), kPageHeaderStart.data(), nCompared) != 0) {
    m_eState = State::kDone;
    return nLength;
  }
  if (m_nHeaderBytes < m_header.size()) return nTaken;
  m_nHeaderBytes = 0;
  m_nWidth = BigEndian32(m_header.data() + pwg_header::kOffsetWidth);
  const uint32_t nHeight = BigEndian32(m_header.data() + pwg_header::kOffsetHeight);
  const uint32_t nBits = BigEndian32(m_header.data() + pwg_header::kOffsetBitsPerPixel);
  m_nPixelBytes = nBits / 8;
  const bool bUsable = m_nWidth > 0 && m_nWidth <= kMaxSide && nHeight > 0 && nHeight <= kMaxSide &&
                       nBits % 8 == 0 && m_nPixelBytes > 0;
  m_nLinesLeft = nHeight;
  m_eState = bUsable ? State::kLineRepeat : State::kDone;
  return nTaken;
}

void PrintedPageCounter::TakeRunCode(uint8_t nCode) {
  if (nCode == kReservedRunCode) {
    m_eState = State::kDone;
    return;
  }
  const uint64_t nPixels = nCode < kReservedRunCode ? nCode + 1u : 257u - nCode;
  if (nPixels > m_nPixelsLeft) {
    m_eState = State::kDone;
    return;
  }
  m_nPixelsLeft -= nPixels;
  m_nRunBytesLeft = (nCode < kReservedRunCode ? 1 : nPixels) * m_nPixelBytes;
  m_eState = State::kRunBytes;
}

// A run's bytes are through: the next run, line or page.
void PrintedPageCounter::EndRun() {
  if (m_nPixelsLeft > 0) {
    m_eState = State::kRunCode;
  } else if (m_nLinesLeft > 0) {
    m_eState = State::kLineRepeat;
  } else {
    m_pageEnds.push_back(m_nTaken);
    m_eState = State::kPageHeader;
  }
}

int PrintedPageCounter::PagesWithin(uint64_t nBytes) const {
  return static_cast<int>(std::upper_bound(m_pageEnds.begin(), m_pageEnds.end(), nBytes) -
                          m_pageEnds.begin());
}

void PrintedPageCounter::Take(const uint8_t* pData, size_t nLength) {
  while (nLength > 0 && m_eState != State::kDone) {
    size_t nTaken = 1;
    bool bRunDone = false;
    switch (m_eState) {
      case State::kPjlHeader:
        nTaken = TakePjl(pData, nLength);
        break;
      case State::kPageHeader:
        nTaken = TakePageHeader(pData, nLength);
        break;
      case State::kLineRepeat:
        m_nLinesLeft -= std::min<uint64_t>(m_nLinesLeft, uint64_t{pData[0]} + 1);
        m_nPixelsLeft = m_nWidth;
        m_eState = State::kRunCode;
        break;
      case State::kRunCode:
        TakeRunCode(pData[0]);
        break;
      case State::kRunBytes:
        nTaken = static_cast<size_t>(std::min<uint64_t>(m_nRunBytesLeft, nLength));
        m_nRunBytesLeft -= nTaken;
        bRunDone = m_nRunBytesLeft == 0;
        break;
      case State::kDone:
        break;
    }
    pData += nTaken;
    nLength -= nTaken;
    m_nTaken += nTaken;
    if (bRunDone) EndRun();
  }
}
