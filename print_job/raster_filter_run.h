// One run of pwgfilter for a job, the same for the CUPS filter and the
// printer application: started with its input on a new pipe, fed by the
// caller, waited for, stopped on a cancel, and its end put into words. The
// callers keep only what is theirs (where pwgfilter's output and messages
// go, how a failure is reported).
#pragma once

#include <signal.h>

#include <mutex>
#include <string>

#include "child_process.h"
#include "descriptor.h"
#include "exit_status.h"
#include "raster_filter_command.h"

// How long pwgfilter may take to end once asked to (SIGTERM) before it is
// killed. It ends the job with the cancel sequence, which goes out at the
// printer's pace behind whatever the printer still buffers: seconds on a
// busy network printer, and the wait only matters for one that no longer
// takes data at all.
inline constexpr int kStopGraceMillis = 20000;

// How long a killed (SIGKILL) pwgfilter may take to be reaped; longer only
// for a process stuck in the kernel, which is then given up.
inline constexpr int kKilledReapMillis = 10000;

// The reason of a failed job for pwgfilter's exit status as ChildProcess
// gives it (-1 when it could not be reaped): "The printer job could not be
// written" for kPrintingFailedStatus, else how pwgfilter ended. pwgfilter's
// own "ERROR: " lines say more.
std::string RasterFilterEndText(int nStatus);

// Why a cancelled job did not end cleanly, empty when it did: pwgfilter
// ends the job with the cancel sequence and status 0, or, before its first
// page (nPagesBegun 0), ends on SIGTERM at once, having written nothing.
std::string CancelledEndFault(int nStatus, int nPagesBegun);

class RasterFilterRun {
 public:
  RasterFilterRun() = default;
  ~RasterFilterRun();  // a pwgfilter still running is stopped (Stop)
  RasterFilterRun(const RasterFilterRun&) = delete;
  RasterFilterRun& operator=(const RasterFilterRun&) = delete;

  // Starts pwgfilter (strProgram) as the command says, its standard input a
  // new pipe (InputFd); nStdout and nStderr become its descriptors 1 and 2,
  // -1 keeps the owner's. False with *pstrError when it cannot be started.
  bool Start(const std::string& strProgram, const RasterFilterCommand& command, int nStdout,
             int nStderr, std::string* pstrError);

  // pwgfilter's standard input, for the pages; -1 once closed.
  int InputFd() const { return m_input.Get(); }
  // Ends pwgfilter's input: it then writes the last pages and ends.
  void CloseInput() { m_input.Close(); }

  // Sends nSignal while pwgfilter runs. Safe from another thread than the
  // one that waits.
  void Signal(int nSignal);

  // True when pwgfilter has ended, waiting up to nMillis milliseconds for
  // it (woken by its end, not by looking again); Status() then has its
  // status.
  bool EndedWithin(int nMillis);

  // Waits for pwgfilter's end however long it takes: it writes the last
  // pages at the pace the printer takes them (a printer out of paper waits
  // for people). Once *pnCancel is raised it stops pwgfilter (Stop).
  // nWakeFd becomes readable when *pnCancel is raised (a wake-up byte
  // written by whoever raises it); a signal that interrupts the wait is
  // seen as well. Returns pwgfilter's status as Status() gives it.
  int WaitForEnd(const volatile sig_atomic_t* pnCancel, int nWakeFd);

  // Asks pwgfilter to end (SIGTERM), kills it after kStopGraceMillis, and
  // returns its status (-1 when it could not be reaped).
  int Stop();

  // pwgfilter's exit status once it has ended (128 + the signal that ended
  // it, -1 when it could not be reaped or never started).
  int Status();

 private:
  bool Reap();
  void WaitForEvent(int nMillis, int nWakeFd);

  std::mutex m_mutex;  // the child, between signals and reaping
  ChildProcess m_child;
  Descriptor m_input;    // pwgfilter's standard input
  Descriptor m_process;  // a descriptor that wakes a poll() at pwgfilter's end
  bool m_bEnded = true;
  int m_nStatus = -1;
};
