// The page pump: page headers read byte by byte, page bodies moved by splice
// where it can, and waits that see a cancel request.
#include "page_pump.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// The longest a wait goes without looking at the cancel flag.
constexpr int kCancelCheckMillis = 50;
// Bytes moved by one splice(), read() or write() call.
constexpr size_t kChunkSize = 1 << 20;
constexpr int kNumberDigitsMax = 9;
constexpr int kEndOfInput = -1;
constexpr int kReadFailed = -2;

bool IsSpace(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// True when a failed call only has to wait or to be made again.
bool MustWait(int nError) {
  return nError == EAGAIN || nError == EWOULDBLOCK;
}

}  // namespace

std::string PpmPageHeader(int nWidth, int nHeight) {
  return "P6\n" + std::to_string(nWidth) + " " + std::to_string(nHeight) + "\n255\n";
}

PagePump::PagePump(int nOutFd, int nWidth, int nHeight, const volatile sig_atomic_t* pnCancel)
    : m_nOutFd(nOutFd),
      m_nWidth(nWidth),
      m_nHeight(nHeight),
      m_nPageBytes(static_cast<uint64_t>(nWidth) * static_cast<uint64_t>(nHeight) * 3),
      m_pnCancel(pnCancel) {}

PumpResult PagePump::Fail(const std::string& strError) {
  m_strError = strError;
  return PumpResult::kFailed;
}

PumpResult PagePump::OutputFailed() {
  m_bOutputClosed = true;
  return Fail("pwgfilter stopped reading the pages");
}

PumpResult PagePump::Wait(int nFd, short nEvents) {
  for (;;) {
    if (*m_pnCancel) return PumpResult::kCancelled;
    pollfd stFd = {nFd, nEvents, 0};
    const int nReady = poll(&stFd, 1, kCancelCheckMillis);
    if (nReady > 0) return PumpResult::kDone;
    if (nReady < 0 && errno != EINTR) return Fail(std::string("poll: ") + std::strerror(errno));
  }
}

PumpResult PagePump::WriteAll(const uint8_t* pData, size_t nLength) {
  while (nLength > 0) {
    if (*m_pnCancel) return PumpResult::kCancelled;
    const ssize_t nWritten = write(m_nOutFd, pData, std::min(nLength, kChunkSize));
    if (nWritten < 0 && errno == EINTR) continue;
    if (nWritten < 0 && MustWait(errno)) {
      const PumpResult result = Wait(m_nOutFd, POLLOUT);
      if (result != PumpResult::kDone) return result;
      continue;
    }
    if (nWritten < 0) return OutputFailed();
    pData += nWritten;
    nLength -= static_cast<size_t>(nWritten);
  }
  return PumpResult::kDone;
}

// Opens a new page on the output: its PPM header.
PumpResult PagePump::BeginPage() {
  const std::string strHeader = PpmPageHeader(m_nWidth, m_nHeight);
  ++m_nPagesBegun;
  return WriteAll(reinterpret_cast<const uint8_t*>(strHeader.data()), strHeader.size());
}

// One byte of a page header. A header is read byte by byte, so that the
// page's bytes stay in the pipe for splice().
int PagePump::NextByte(int nInFd) {
  for (;;) {
    if (*m_pnCancel) {
      m_bReadCancelled = true;
      return kReadFailed;
    }
    uint8_t nByte = 0;
    const ssize_t nRead = read(nInFd, &nByte, 1);
    if (nRead == 1) return nByte;
    if (nRead == 0) return kEndOfInput;
    if (errno == EINTR) continue;
    if (!MustWait(errno)) return kReadFailed;
    const PumpResult result = Wait(nInFd, POLLIN);
    if (result == PumpResult::kCancelled) m_bReadCancelled = true;
    if (result != PumpResult::kDone) return kReadFailed;
  }
}

// Reads "P6", width, height and 255 (comments allowed between them) and the
// one white-space byte after 255.
PumpResult PagePump::ReadHeader(int nInFd, bool* pbEnd) {
  *pbEnd = false;
  m_bReadCancelled = false;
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

// Moves page bytes from pipe to pipe without copying them, until the page
// is through or splice() turns out not to apply to these descriptors.
PumpResult PagePump::SpliceBody(int nInFd, uint64_t* pnLeft) {
  while (*pnLeft > 0) {
    if (*m_pnCancel) return PumpResult::kCancelled;
    const size_t nAsk = static_cast<size_t>(std::min<uint64_t>(*pnLeft, kChunkSize));
    const ssize_t nMoved =
        splice(nInFd, nullptr, m_nOutFd, nullptr, nAsk, SPLICE_F_MOVE | SPLICE_F_NONBLOCK);
    if (nMoved > 0) {
      *pnLeft -= static_cast<uint64_t>(nMoved);
      continue;
    }
    if (nMoved == 0) return Fail("the renderer's page ended early");
    if (errno == EINTR) continue;
    if (errno == EINVAL) {
      m_bSpliceWorks = false;
      return PumpResult::kDone;
    }
    if (errno == EPIPE) return OutputFailed();
    if (!MustWait(errno)) return Fail(std::string("splice: ") + std::strerror(errno));
    // Either the renderer's pipe is empty or pwgfilter's is full.
    int nWaiting = 0;
    const bool bInputWaiting = ioctl(nInFd, FIONREAD, &nWaiting) == 0 && nWaiting > 0;
    const PumpResult result = bInputWaiting ? Wait(m_nOutFd, POLLOUT) : Wait(nInFd, POLLIN);
    if (result != PumpResult::kDone) return result;
  }
  return PumpResult::kDone;
}

// Moves page bytes through a buffer.
PumpResult PagePump::CopyBody(int nInFd, uint64_t* pnLeft) {
  m_buffer.resize(kChunkSize);
  while (*pnLeft > 0) {
    if (*m_pnCancel) return PumpResult::kCancelled;
    const size_t nAsk = static_cast<size_t>(std::min<uint64_t>(*pnLeft, m_buffer.size()));
    const ssize_t nRead = read(nInFd, m_buffer.data(), nAsk);
    if (nRead == 0) return Fail("the renderer's page ended early");
    if (nRead < 0) {
      if (errno == EINTR) continue;
      if (!MustWait(errno)) return Fail(std::string("read: ") + std::strerror(errno));
      const PumpResult result = Wait(nInFd, POLLIN);
      if (result != PumpResult::kDone) return result;
      continue;
    }
    const PumpResult result = WriteAll(m_buffer.data(), static_cast<size_t>(nRead));
    if (result != PumpResult::kDone) return result;
    *pnLeft -= static_cast<uint64_t>(nRead);
  }
  return PumpResult::kDone;
}

PumpResult PagePump::PassPage(int nInFd) {
  PumpResult result = BeginPage();
  if (result != PumpResult::kDone) return result;
  uint64_t nLeft = m_nPageBytes;
  if (m_bSpliceWorks) result = SpliceBody(nInFd, &nLeft);
  if (result == PumpResult::kDone && nLeft > 0) result = CopyBody(nInFd, &nLeft);
  return result;
}

PumpResult PagePump::SendNewSheet() {
  return WriteAll(reinterpret_cast<const uint8_t*>(kNewSheetMarker.data()), kNewSheetMarker.size());
}
