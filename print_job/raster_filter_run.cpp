// pwgfilter started, waited for on a process descriptor, stopped with
// SIGTERM and then SIGKILL, and its end judged.
#include "raster_filter_run.h"

#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstring>

namespace {

// Without a process descriptor (a kernel older than 5.3) a wait looks at
// pwgfilter again this often.
constexpr int kNoProcessFdStepMillis = 10;

}  // namespace

std::string RasterFilterEndText(int nStatus) {
  if (nStatus == kPrintingFailedStatus) return "The printer job could not be written";
  if (nStatus < 0) return "pwgfilter did not end when it was stopped";
  if (nStatus > 128) {
    const char* pszSignal = strsignal(nStatus - 128);
    return "pwgfilter ended on signal " + std::to_string(nStatus - 128) +
           (pszSignal != nullptr ? std::string(" (") + pszSignal + ")" : "");
  }
  return "pwgfilter ended with status " + std::to_string(nStatus);
}

std::string CancelledEndFault(int nStatus, int nPagesBegun) {
  if (nStatus == 0 || (nPagesBegun == 0 && nStatus == 128 + SIGTERM)) return "";
  return "pwgfilter did not end the cancelled job cleanly";
}

RasterFilterRun::~RasterFilterRun() {
  m_input.Close();
  if (!m_bEnded) Stop();
}

bool RasterFilterRun::Start(const std::string& strProgram, const RasterFilterCommand& command,
                            int nStdout, int nStderr, std::string* pstrError) {
  Descriptor inputRead;
  if (!MakePipe(&inputRead, &m_input)) {
    *pstrError = "Cannot create a pipe";
    return false;
  }
  std::lock_guard<std::mutex> lock(m_mutex);
  if (!m_child.Start(strProgram, command.argv, command.environment, inputRead.Get(), nStdout,
                     nStderr)) {
    m_input.Close();
    *pstrError = "Cannot start pwgfilter";
    return false;
  }
  m_bEnded = false;
  m_process.Reset(static_cast<int>(syscall(SYS_pidfd_open, m_child.Pid(), 0)));
  return true;
}

void RasterFilterRun::Signal(int nSignal) {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (!m_bEnded) m_child.Signal(nSignal);
}

// Reaps pwgfilter if it has ended, without waiting.
bool RasterFilterRun::Reap() {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (m_bEnded) return true;
  int nStatus = -1;
  if (!m_child.WaitFor(0, &nStatus)) return false;
  m_nStatus = nStatus;
  m_bEnded = true;
  return true;
}

// Sleeps until pwgfilter ends, nWakeFd (when not -1) is readable, a signal
// arrives or nMillis pass (-1: no limit). The lock is not held, so that
// another thread can signal pwgfilter meanwhile.
void RasterFilterRun::WaitForEvent(int nMillis, int nWakeFd) {
  pollfd aFds[2] = {{m_process.Get(), POLLIN, 0}, {nWakeFd, POLLIN, 0}};
  if (m_process.Get() < 0 && (nMillis < 0 || nMillis > kNoProcessFdStepMillis)) {
    nMillis = kNoProcessFdStepMillis;
  }
  poll(aFds, 2, nMillis);
}

bool RasterFilterRun::EndedWithin(int nMillis) {
  struct timespec stStart;
  clock_gettime(CLOCK_MONOTONIC, &stStart);
  for (;;) {
    if (Reap()) return true;
    struct timespec stNow;
    clock_gettime(CLOCK_MONOTONIC, &stNow);
    const long nWaited =
        (stNow.tv_sec - stStart.tv_sec) * 1000L + (stNow.tv_nsec - stStart.tv_nsec) / 1000000L;
    if (nWaited >= nMillis) return false;
    WaitForEvent(static_cast<int>(nMillis - nWaited), -1);
  }
}

int RasterFilterRun::WaitForEnd(const volatile sig_atomic_t* pnCancel, int nWakeFd) {
  for (;;) {
    if (Reap()) return m_nStatus;
    if (*pnCancel) return Stop();
    WaitForEvent(-1, nWakeFd);
  }
}

int RasterFilterRun::Stop() {
  Signal(SIGTERM);
  if (EndedWithin(kStopGraceMillis)) return m_nStatus;
  std::lock_guard<std::mutex> lock(m_mutex);
  if (!m_bEnded) {
    m_child.Signal(SIGKILL);
    int nStatus = -1;
    m_nStatus = m_child.WaitFor(kKilledReapMillis, &nStatus) ? nStatus : -1;
    m_bEnded = true;
  }
  return m_nStatus;
}

int RasterFilterRun::Status() {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_nStatus;
}
