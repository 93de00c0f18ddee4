#include "page_pump.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace {

constexpr size_t kInputBufferSize = 1 << 20;
constexpr int kNumberDigitsMax = 9;
constexpr int kEndOfInput = -1;
constexpr int kReadFailed = -2;

bool IsSpace(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

}  // namespace

PagePump::PagePump(int nOutFd, int nWidth, int nHeight, const volatile sig_atomic_t* pnCancel,
                   std::function<void()> onPage)
    : m_nOutFd(nOutFd),
      m_nWidth(nWidth),
      m_nHeight(nHeight),
      m_nPageBytes(static_cast<uint64_t>(nWidth) * static_cast<uint64_t>(nHeight) * 3),
      m_pnCancel(pnCancel),
      m_onPage(std::move(onPage)),
      m_input(kInputBufferSize) {}

PumpResult PagePump::Fail(const std::string& strError) {
  m_strError = strError;
  return PumpResult::kFailed;
}

PumpResult PagePump::WriteAll(const uint8_t* pData, size_t nLength) {
  while (nLength > 0) {
    if (*m_pnCancel) return PumpResult::kCancelled;
    ssize_t nWritten = write(m_nOutFd, pData, nLength);
    if (nWritten < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      m_bOutputClosed = true;
      return Fail("pwgfilter stopped reading the pages");
    }
    pData += nWritten;
    nLength -= static_cast<size_t>(nWritten);
  }
  return PumpResult::kDone;
}

// Opens a new page: its PPM header.
PumpResult PagePump::BeginPage() {
  std::string strHeader =
      "P6\n" + std::to_string(m_nWidth) + " " + std::to_string(m_nHeight) + "\n255\n";
  ++m_nPagesBegun;
  return WriteAll(reinterpret_cast<const uint8_t*>(strHeader.data()), strHeader.size());
}

int PagePump::NextByte(int nInFd) {
  if (m_nInputPos == m_nInputEnd) {
    ssize_t nRead;
    do {
      if (*m_pnCancel) {
        m_bReadCancelled = true;
        return kReadFailed;
      }
      nRead = read(nInFd, m_input.data(), m_input.size());
    } while (nRead < 0 && (errno == EINTR || errno == EAGAIN));
    if (nRead < 0) return kReadFailed;
    if (nRead == 0) return kEndOfInput;
    m_nInputPos = 0;
    m_nInputEnd = static_cast<size_t>(nRead);
  }
  return m_input[m_nInputPos++];
}

// Reads "P6", width, height and 255 (comments allowed between them) and the
// one white-space byte after 255. *pbEnd is set when the input ended before
// any byte of a header.
PumpResult PagePump::ReadHeader(int nInFd, bool* pbEnd) {
  *pbEnd = false;
  int c = NextByte(nInFd);
  if (c == kEndOfInput) {
    *pbEnd = true;
    return PumpResult::kDone;
  }
  if (c != 'P' || NextByte(nInFd) != '6') {
    return m_bReadCancelled ? PumpResult::kCancelled
                            : Fail("the renderer's output is not PPM (P6)");
  }
  long anNumbers[3];
  c = NextByte(nInFd);
  for (long& nNumber : anNumbers) {
    while (IsSpace(c) || c == '#') {
      if (c == '#') {
        while (c >= 0 && c != '\n') c = NextByte(nInFd);
      }
      c = NextByte(nInFd);
    }
    int nDigits = 0;
    nNumber = 0;
    while (c >= '0' && c <= '9' && nDigits < kNumberDigitsMax) {
      nNumber = nNumber * 10 + (c - '0');
      ++nDigits;
      c = NextByte(nInFd);
    }
    if (nDigits == 0 || (c >= '0' && c <= '9')) {
      return m_bReadCancelled ? PumpResult::kCancelled
                              : Fail("bad PPM page header from the renderer");
    }
  }
  if (!IsSpace(c)) {
    return m_bReadCancelled ? PumpResult::kCancelled
                            : Fail("bad PPM page header from the renderer");
  }
  if (anNumbers[2] != 255) return Fail("the renderer's pages are not 8 bits per colour");
  if (anNumbers[0] != m_nWidth || anNumbers[1] != m_nHeight) {
    return Fail("the renderer made a page of " + std::to_string(anNumbers[0]) + "x" +
                std::to_string(anNumbers[1]) + " pixels instead of " + std::to_string(m_nWidth) +
                "x" + std::to_string(m_nHeight));
  }
  return PumpResult::kDone;
}

PumpResult PagePump::PumpStream(int nInFd, int* pnPages) {
  *pnPages = 0;
  m_nInputPos = m_nInputEnd = 0;
  for (;;) {
    bool bEnd = false;
    PumpResult result = ReadHeader(nInFd, &bEnd);
    if (result != PumpResult::kDone || bEnd) return result;
    result = BeginPage();
    if (result != PumpResult::kDone) return result;
    uint64_t nLeft = m_nPageBytes;
    while (nLeft > 0) {
      if (m_nInputPos == m_nInputEnd) {
        int c = NextByte(nInFd);
        if (c < 0) {
          return m_bReadCancelled ? PumpResult::kCancelled
                                  : Fail("the renderer's page ended early");
        }
        --m_nInputPos;
      }
      size_t nChunk = static_cast<size_t>(std::min<uint64_t>(nLeft, m_nInputEnd - m_nInputPos));
      result = WriteAll(m_input.data() + m_nInputPos, nChunk);
      if (result != PumpResult::kDone) return result;
      m_nInputPos += nChunk;
      nLeft -= nChunk;
    }
    ++*pnPages;
    if (m_onPage) m_onPage();
  }
}

PumpResult PagePump::SendNewSheet() {
  static constexpr char kMarker[] = "P6\n#new-sheet\n0 0\n255\n";
  return WriteAll(reinterpret_cast<const uint8_t*>(kMarker), sizeof kMarker - 1);
}
