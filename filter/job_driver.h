// Command line, job and copy loop, operation table and termination handling.
#pragma once

#include <csignal>
#include <cstdint>

#include "job_settings.h"

// The page work record, allocated once per run and never freed.
struct PageWork {
  uint64_t nPagesWritten;  // page headers written in the current job
};

// Bit 0 of PageState::nPageFlags: the page in hand is blank and skipped.
inline constexpr uint16_t kPageFlagBlank = 0x0001;

// The per-job page state, passed with the job record to every operation.
struct PageState {
  int16_t nBandHeight;     // lines per band; the job start sets the page height
  PageWork* pPageWork;     // the page work record
  uint16_t nPageFlags;     // kPageFlagBlank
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
extern unsigned char* pBandBuffer;   // band being read, or nullptr
extern int64_t nBandBufferSize;      // its size in bytes
extern int nTempFd;                  // copy spool descriptor, -1 = none
extern char szTempPath[1024];        // copy spool path
extern int nCopyTotal;               // times each page is emitted
extern int nCopyIndex;               // 0-based copy being emitted

// Set (async-signal-safely) when a termination request arrives inside a page
// copy; the job loop and the page reader act on it at their next safe point.
extern volatile sig_atomic_t g_nCancelRequested;

int ParseArguments(int argc, char** argv, JobSettings* pJob);
int LoadJobSettings(JobSettings* pJob);
int16_t RunJob(JobSettings* pJob);
int16_t SetPrinterOps();
void ClearPrinterOps();
int AllocJobBuffers(PageState* pState);
int16_t StartPageCopy(JobSettings* pJob, int nSequence, PageState* pState);
int16_t EndPageCopy(JobSettings* pJob, PageState* pState);
void OnSigterm(int nSignal);
