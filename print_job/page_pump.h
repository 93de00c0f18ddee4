// Carries the rendered pages (raw PPM, "P6") from the renderer to pwgfilter.
#pragma once

#include <signal.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

enum class PumpResult {
  kDone,       // the stream ended after whole pages
  kFailed,     // bad or cut-off input, or pwgfilter stopped reading
  kCancelled,  // the cancel flag was raised
};

// Forwards pages of one known size to pwgfilter's input, checking each page
// header against that size, and counting pages.
class PagePump {
 public:
  // nOutFd: pwgfilter's input; pnCancel: raised by the SIGTERM handler;
  // onPage: called after each page of the renderer has been passed on.
  PagePump(int nOutFd, int nWidth, int nHeight, const volatile sig_atomic_t* pnCancel,
           std::function<void()> onPage = nullptr);

  // Forwards every page read from nInFd up to its end. *pnPages counts the
  // pages of this stream.
  PumpResult PumpStream(int nInFd, int* pnPages);

  // Sends pwgfilter's new-sheet marker: in a duplex job, the next page
  // begins a sheet of its own (a sheet with a front only gets a white back,
  // whichever pages pwgfilter dropped as blank).
  PumpResult SendNewSheet();

  // Pages begun so far, the one in progress included.
  int PagesBegun() const { return m_nPagesBegun; }

  // Why the last call failed, for an "ERROR:" line.
  const std::string& Error() const { return m_strError; }

  // True when the last call failed because pwgfilter stopped reading.
  bool OutputClosed() const { return m_bOutputClosed; }

 private:
  PumpResult BeginPage();
  PumpResult WriteAll(const uint8_t* pData, size_t nLength);
  PumpResult ReadHeader(int nInFd, bool* pbEnd);
  int NextByte(int nInFd);
  PumpResult Fail(const std::string& strError);

  int m_nOutFd;
  int m_nWidth;
  int m_nHeight;
  uint64_t m_nPageBytes;
  const volatile sig_atomic_t* m_pnCancel;
  std::function<void()> m_onPage;
  std::vector<uint8_t> m_input;  // read buffer
  size_t m_nInputPos = 0;
  size_t m_nInputEnd = 0;
  bool m_bReadCancelled = false;
  bool m_bOutputClosed = false;
  int m_nPagesBegun = 0;
  std::string m_strError;
};
