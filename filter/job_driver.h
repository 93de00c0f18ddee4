// Command line, job and copy loop, operation table and termination handling.
#pragma once

#include <csignal>
#include <cstdint>

#include "job_settings.h"

// The page work record of a job, allocated by AllocJobBuffers and owned by
// the job's record (job_run.h).
struct PageWork {
  uint64_t nPagesWritten;  // page headers written in the current job
};

// Bit 0 of PageState::nPageFlags: the page in hand is blank and skipped.
inline constexpr uint16_t kPageFlagBlank = 0x0001;
// Bit 1: the page in hand is the white back of a sheet, which is printed even
// when blank pages are skipped.
inline constexpr uint16_t kPageFlagWhiteBack = 0x0002;

// The per-job page state, passed with the job record to every operation.
struct PageState {
  int16_t nBandHeight;  // lines per band; the job start sets the page height
  PageWork* pPageWork;  // the page work record
  uint16_t nPageFlags;  // kPageFlagBlank, kPageFlagWhiteBack
};

// The model family's operations. Each returns a 16-bit status, 0 = success.
struct PrinterOps {
  int16_t (*pfnJobStart)(JobSettings* pJob, PageState* pState);
  int16_t (*pfnJobEnd)();
  int16_t (*pfnPageStart)(JobSettings* pJob, PageState* pState);
  int16_t (*pfnPageEnd)(JobSettings* pJob, PageState* pState);
  int16_t (*pfnPageBody)(JobSettings* pJob, PageState* pState);
  int16_t (*pfnExtra)(JobSettings* pJob, PageState* pState);
};

// The model family of this filter.
inline constexpr int nModelFamily = 5;

// The operation table in force.
extern PrinterOps g_stPrinterOps;

// Driver state shared with the page reader (one set per process).
extern unsigned char* pBandBuffer;  // band being read, or nullptr
extern int64_t nBandBufferSize;     // its size in bytes
extern int nTempFd;                 // copy spool descriptor, -1 = none
extern char szTempPath[1024];       // copy spool path
extern int nCopyTotal;              // times each page is emitted
extern int nCopyIndex;              // 0-based copy being emitted
extern int64_t nPageNumber;         // input page being emitted, from 1; 0 for a white back

// Set (async-signal-safely) when a termination request arrives after the
// first page copy began; the job loop and the page reader act on it at their
// next safe point.
extern volatile sig_atomic_t g_nCancelRequested;

// Read end of the pipe that OnSigterm writes one byte to, so that a reader
// waiting in poll() wakes up; -1 before the first page copy.
int GetCancelWakeFd();

// Reads the command line into the job record (opens the input file). 0, or
// error code 1 or 2 with its message printed.
int ParseArguments(int argc, char** argv, JobSettings* pJob);

// Reads the settings file into the program's table and fills the job record.
// 0, or the error code of the settings or paper files (message printed).
int LoadJobSettings(JobSettings* pJob);

// The job and copy loop: every page of the input, every copy, the job end.
// 0 for a job written (also a cancelled or early ended one), 1 when there was
// nothing to print or the job could not be set up, 10 when the job could not
// be written or a page body could not be made. Starts by resetting the job's
// record (job_run.h), so that a process may run several jobs.
int16_t RunJob(JobSettings* pJob);

// Fills g_stPrinterOps for nModelFamily: 0, or 1 for a family without a table.
int16_t SetPrinterOps();

// Sets every slot of g_stPrinterOps to null.
void ClearPrinterOps();

// Allocates the job's page work record into pState->pPageWork (the job's
// record owns it): 0, or 1.
int AllocJobBuffers(PageState* pState);

// Arms the termination handler and, for nSequence 1, writes the job start.
// 0, or the failed job start's status (message printed).
int16_t StartPageCopy(JobSettings* pJob, int nSequence, PageState* pState);

// Runs the page end; when it succeeds flushes the output. The termination
// handler stays armed until the job ends. Returns the page end's status.
int16_t EndPageCopy(JobSettings* pJob, PageState* pState);

// The SIGTERM handler from the first page copy on: records the request in
// g_nCancelRequested and wakes a waiting reader; async-signal-safe. The job
// loop cancels the job at its next safe point.
void OnSigterm(int nSignal);
