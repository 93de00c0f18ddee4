// Carries rendered pages (raw PPM, "P6") from a renderer's pipe to
// pwgfilter's input, one page at a time.
#pragma once

#include <signal.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The page header pwgfilter takes for a page of nWidth x nHeight RGB pixels.
std::string PpmPageHeader(int nWidth, int nHeight);

// pwgfilter's new-sheet marker: in a duplex job, the next page begins a
// sheet of its own (a sheet with a front only gets a white back, whichever
// pages pwgfilter dropped as blank).
inline constexpr std::string_view kNewSheetMarker = "P6\n#new-sheet\n0 0\n255\n";

enum class PumpResult {
  kDone,       // the page (or the end of the stream) was handled
  kFailed,     // bad or cut-off input, or pwgfilter stopped reading
  kCancelled,  // the cancel flag was raised
};

// Passes pages of one known size on to pwgfilter's input. Each page header
// from a renderer is checked against that size and written anew; the page
// body moves from pipe to pipe with splice(), so that its bytes are not
// copied on the way. Both pipes are used without blocking: every wait is a
// poll() that looks at the cancel flag at least every few milliseconds
// (a SIGTERM without SA_RESTART ends it at once). The caller ignores SIGPIPE.
class PagePump {
 public:
  // nOutFd: pwgfilter's input (a pipe, or any descriptor when splice does
  // not apply); pnCancel: raised by a signal handler or another thread.
  PagePump(int nOutFd, int nWidth, int nHeight, const volatile sig_atomic_t* pnCancel);

  // Reads the next page header from nInFd (a non-blocking pipe). Sets
  // *pbEnd, and passes nothing on, when the stream ended before any byte of
  // a header; otherwise the header has been checked.
  PumpResult ReadHeader(int nInFd, bool* pbEnd);

  // Passes on the page whose header ReadHeader has just read from nInFd:
  // a header of the known size, then the page's bytes.
  PumpResult PassPage(int nInFd);

  // Sends pwgfilter's new-sheet marker (kNewSheetMarker).
  PumpResult SendNewSheet();

  // Pages begun on the output so far, the one in progress included.
  int PagesBegun() const { return m_nPagesBegun; }

  // Why the last call failed, for an "ERROR:" line.
  const std::string& Error() const { return m_strError; }

  // True when the last call failed because pwgfilter stopped reading.
  bool OutputClosed() const { return m_bOutputClosed; }

 private:
  PumpResult BeginPage();
  PumpResult WriteAll(const uint8_t* pData, size_t nLength);
  PumpResult Wait(int nFd, short nEvents);
  PumpResult SpliceBody(int nInFd, uint64_t* pnLeft);
  PumpResult CopyBody(int nInFd, uint64_t* pnLeft);
  int NextByte(int nInFd);
  PumpResult Fail(const std::string& strError);
  PumpResult OutputFailed();

  int m_nOutFd;
  int m_nWidth;
  int m_nHeight;
  uint64_t m_nPageBytes;
  const volatile sig_atomic_t* m_pnCancel;
  bool m_bReadCancelled = false;
  bool m_bOutputClosed = false;
  bool m_bSpliceWorks = true;
  int m_nPagesBegun = 0;
  std::string m_strError;
  std::vector<uint8_t> m_buffer;  // copies where splice() does not apply
};
