// The renderers' messages: lines read to the end of the pipe, each line cut
// at a bounded length, only the facts vxprinter acts on kept.
#include "renderer_messages.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace {

// The longest part of a line that is looked at.
constexpr size_t kLineMax = 1024;
// How often the reader looks whether it should give up.
constexpr int kPollMillis = 100;
// How long Finish waits for the pipe's end.
constexpr std::chrono::seconds kFinishWait{5};

constexpr char kErrorPrefix[] = "ERROR: ";
// ghostscript's line for a page it leaves out.
constexpr char kPageNotDrawn[] = "Could not draw this page at all";

}  // namespace

RendererMessages::~RendererMessages() {
  Finish();
}

bool RendererMessages::Start() {
  if (!MakePipe(&m_read, &m_write)) return false;
  m_reader = std::thread(&RendererMessages::Read, this);
  return true;
}

void RendererMessages::Finish() {
  m_write.Close();
  m_finishBy = std::chrono::steady_clock::now() + kFinishWait;
  m_bFinishing = true;
  if (m_reader.joinable()) m_reader.join();
  m_read.Close();
}

void RendererMessages::Read() {
  char acBuffer[4096];
  std::string strLine;
  for (;;) {
    if (m_bFinishing && std::chrono::steady_clock::now() > m_finishBy) break;
    pollfd stFd = {m_read.Get(), POLLIN, 0};
    if (poll(&stFd, 1, kPollMillis) <= 0) continue;
    const ssize_t nRead = read(m_read.Get(), acBuffer, sizeof acBuffer);
    if (nRead < 0 && errno == EINTR) continue;
    if (nRead <= 0) break;
    for (ssize_t i = 0; i < nRead; ++i) {
      if (acBuffer[i] == '\n') {
        TakeLine(strLine);
        strLine.clear();
      } else if (strLine.size() < kLineMax) {
        strLine += acBuffer[i];
      }
    }
  }
  if (!strLine.empty()) TakeLine(strLine);
}

void RendererMessages::TakeLine(const std::string& strLine) {
  if (strLine.rfind(kErrorPrefix, 0) == 0) m_strLastError = strLine.substr(sizeof kErrorPrefix - 1);
  if (strLine.find("VMerror") != std::string::npos) m_bOutOfMemory = true;
  if (strLine.find(kPageNotDrawn) != std::string::npos) ++m_nPagesNotDrawn;
}
