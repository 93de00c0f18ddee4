// The job driver: command line, settings loading, the job and copy loop, the
// operation table and the handling of termination requests.
//
// A termination request (SIGTERM) during a page copy cancels the job. The
// handler only records the request and wakes a waiting reader; the loop and
// the page reader notice it at their next safe point, and the loop then writes
// the cancel sequence and the job end, removes the spool file and ends with
// status 0. Outside page copies SIGTERM is ignored (before the first page copy
// it keeps its default action).
#include "job_driver.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "copy_spool.h"
#include "page_body.h"
#include "page_header.h"
#include "page_input.h"
#include "pjl_framing.h"

PrinterOps g_stPrinterOps = {};
unsigned char* pBandBuffer = nullptr;
int64_t nBandBufferSize = 0;
int nTempFd = -1;
char szTempPath[1024] = {};
int nCopyTotal = 1;
int nCopyIndex = 0;
volatile sig_atomic_t g_nCancelRequested = 0;

namespace {

constexpr char kSetOpsFailed[] = "ERROR: Setting function table failed!\n";
constexpr char kAllocFailed[] = "molloc fasle\n";
constexpr char kJobStartFailed[] = "ERROR: Initializing printer for new job failed.\n";
constexpr char kTempFileFailed[] = "ERROR: Unable to create a temporay file\n";
constexpr char kNoPages[] = "ERROR: No pages found!\n";
constexpr char kReady[] = "INFO: The printer is ready to print.\n";

// The termination handler's wake-up pipe, opened at the first page copy and
// kept for the rest of the run.
struct WakePipe {
  int nReadFd = -1;
  int nWriteFd = -1;
  ~WakePipe() {
    if (nReadFd >= 0) close(nReadFd);
    if (nWriteFd >= 0) close(nWriteFd);
  }
};

WakePipe g_stWakePipe;

// The page work record: allocated once per run, released only at exit.
std::unique_ptr<PageWork> g_pPageWork;

// Page end (and family 3's extra operation): nothing to do.
int16_t DoNothing(JobSettings*, PageState*) {
  return 0;
}

void OpenWakePipe() {
  if (g_stWakePipe.nReadFd >= 0) return;
  int anFds[2];
  if (pipe2(anFds, O_CLOEXEC | O_NONBLOCK) != 0) return;  // reads then rely on EINTR alone
  g_stWakePipe.nReadFd = anFds[0];
  g_stWakePipe.nWriteFd = anFds[1];
}

// Installs a SIGTERM disposition. No SA_RESTART: a read or write that the
// signal interrupts returns with EINTR, so the request is seen at once.
void SetSigtermAction(void (*pfnHandler)(int)) {
  struct sigaction stAction = {};
  stAction.sa_handler = pfnHandler;
  sigemptyset(&stAction.sa_mask);
  stAction.sa_flags = 0;
  sigaction(SIGTERM, &stAction, nullptr);
}

int16_t FillPrinterOps(int nFamily) {
  switch (nFamily) {
    case 3:
    case 4:
    case 5:
      g_stPrinterOps = {WriteJobHeader, WriteJobEnd,   WritePageHeader,
                        DoNothing,      WritePageBody, nFamily == 3 ? DoNothing : nullptr};
      return 0;
    default:
      return 1;
  }
}

// The cancelled end of a job: the cancel sequence, the job end, no ready line.
void CancelJob() {
  SetSigtermAction(SIG_IGN);
  std::clearerr(stdout);  // a write interrupted by the request may have set it
  WriteCancelSequence();
  if (g_stPrinterOps.pfnJobEnd != nullptr) g_stPrinterOps.pfnJobEnd();
  std::fflush(stdout);
  DropSpoolFile();
  FreeBandBuffer();
  ClearPrinterOps();
}

// The end of a job that had at least one page header: job end and ready line.
// Returns the job's result, 0.
int16_t EndJob() {
  SetSigtermAction(SIG_IGN);
  if (g_nCancelRequested) {
    CancelJob();
    return 0;
  }
  DropSpoolFile();
  if (g_stPrinterOps.pfnJobEnd != nullptr) g_stPrinterOps.pfnJobEnd();
  std::fflush(stdout);
  ClearPrinterOps();
  std::fputs(kReady, stderr);
  return 0;
}

int16_t NoPages() {
  ClearPrinterOps();
  std::fputs(kNoPages, stderr);
  return 1;
}

void SetCopyTotal(const JobSettings* pJob) {
  nCopyTotal = pJob->stSettings.nCopies;
  if (pJob->stSettings.nCollate == 1 || nCopyTotal < 2) nCopyTotal = 1;
}

enum class PageOutcome { kNextPage, kEndJob, kCancelled };

// Prepares the spool file for the copy nCopyIndex. False when this page has
// no spool to replay (it could not be created or written): its further copies
// are left out and the job goes on with the next page.
bool PrepareSpool() {
  if (nCopyIndex == 0) {
    nTempFd = CreateTempFile(szTempPath, static_cast<int>(sizeof(szTempPath)));
    if (nTempFd < 0) {
      std::fputs(kTempFileFailed, stderr);
    } else {
      // The spool holds the user's document: it loses its name at once, so
      // that no ending of the process (SIGPIPE, a kill, a crash) leaves it
      // behind. The name is forgotten too, so that the later removal cannot
      // hit another job's file that took the same name meanwhile.
      unlink(szTempPath);
      szTempPath[0] = '\0';
    }
    return true;
  }
  if (nTempFd < 0) return false;
  lseek(nTempFd, 0, SEEK_SET);
  return true;
}

// Emits every copy of the page p whose header has just been read.
PageOutcome EmitPage(JobSettings* pJob, int64_t p, PageState* pState) {
  const bool bSpool = pJob->stSettings.nCollate == 0 && nCopyTotal > 1;
  for (nCopyIndex = 0; nCopyIndex < nCopyTotal; ++nCopyIndex) {
    if (bSpool && !PrepareSpool()) break;
    const int64_t nSequence = nCopyIndex + static_cast<int64_t>(nCopyTotal) * p + 1;
    if (StartPageCopy(pJob, nSequence > INT_MAX ? INT_MAX : static_cast<int>(nSequence), pState) !=
        0) {
      return PageOutcome::kEndJob;
    }
    const int16_t nRead = g_nCancelRequested ? 1 : ReadPage(pJob, pState);
    EndPageCopy(pJob, pState);
    if (g_nCancelRequested) return PageOutcome::kCancelled;
    if (bSpool && nCopyIndex == nCopyTotal - 1) DropSpoolFile();
    if (nRead != 0) return PageOutcome::kEndJob;
  }
  DropSpoolFile();
  return PageOutcome::kNextPage;
}

}  // namespace

int GetCancelWakeFd() {
  return g_stWakePipe.nReadFd;
}

void OnSigterm(int) {
  const int nSavedErrno = errno;
  g_nCancelRequested = 1;
  if (g_stWakePipe.nWriteFd >= 0) {
    const char cWake = 1;
    if (write(g_stWakePipe.nWriteFd, &cWake, 1) < 0) {
      // The pipe is full: a wake-up is already pending.
    }
  }
  errno = nSavedErrno;
}

int ParseArguments(int argc, char** argv, JobSettings* pJob) {
  pJob->pInputFile = stdin;
  pJob->pszPaperInfoPath = nullptr;
  pJob->pszRcPath = nullptr;
  if (argc < 2) return PrintErrorMessage(2, nullptr);

  bool bInputNamed = false;
  for (int i = 1; i < argc; ++i) {
    char* pszArg = argv[i];
    if (std::strcmp(pszArg, "-pi") == 0 || std::strcmp(pszArg, "-rc") == 0) {
      char* pszValue = i + 1 < argc ? argv[++i] : nullptr;
      (pszArg[1] == 'p' ? pJob->pszPaperInfoPath : pJob->pszRcPath) = pszValue;
      continue;
    }
    if (bInputNamed) return PrintErrorMessage(2, pszArg);
    FILE* pFile = std::fopen(pszArg, "rb");
    if (pFile == nullptr) return PrintErrorMessage(1, pszArg);
    pJob->pInputFile = pFile;
    bInputNamed = true;
  }
  if (pJob->pszRcPath != nullptr && pJob->pszPaperInfoPath != nullptr) return 0;
  return PrintErrorMessage(2, nullptr);
}

int LoadJobSettings(JobSettings* pJob) {
  RcInfo* pRcInfo = GetProgramRcInfo();
  const int nResult = ReadRcFile(pJob->pszRcPath, pRcInfo);
  if (nResult != 0) return nResult;
  return SetJobSettings(pRcInfo, pJob);
}

int16_t SetPrinterOps() {
  return FillPrinterOps(nModelFamily);
}

void ClearPrinterOps() {
  g_stPrinterOps = {};
}

int AllocJobBuffers(PageState* pState) {
  g_pPageWork.reset(new (std::nothrow) PageWork{});
  pState->pPageWork = g_pPageWork.get();
  return g_pPageWork ? 0 : 1;
}

int16_t StartPageCopy(JobSettings* pJob, int nSequence, PageState* pState) {
  OpenWakePipe();
  SetSigtermAction(OnSigterm);
  if (nSequence != 1) return 0;
  const int16_t nStatus =
      g_stPrinterOps.pfnJobStart != nullptr ? g_stPrinterOps.pfnJobStart(pJob, pState) : 1;
  if (nStatus != 0) std::fputs(kJobStartFailed, stderr);
  return nStatus;
}

int16_t EndPageCopy(JobSettings* pJob, PageState* pState) {
  const int16_t nStatus =
      g_stPrinterOps.pfnPageEnd != nullptr ? g_stPrinterOps.pfnPageEnd(pJob, pState) : 0;
  if (nStatus == 0) {
    std::fflush(stdout);
    SetSigtermAction(SIG_IGN);
  }
  return nStatus;
}

int16_t RunJob(JobSettings* pJob) {
  PageState stState = {};
  if (SetPrinterOps() != 0) {
    std::fputs(kSetOpsFailed, stderr);
    return 1;
  }
  if (AllocJobBuffers(&stState) != 0) {
    std::fputs(kAllocFailed, stderr);
    return 1;
  }
  for (int64_t p = 0;; ++p) {
    const int nHeader = ReadPpmHeader(pJob->pInputFile);
    if (nHeader == -1) PrintErrorMessage(10, nullptr);
    if (nHeader != 0) return p == 0 ? NoPages() : EndJob();
    if (p == 0) SetCopyTotal(pJob);
    switch (EmitPage(pJob, p, &stState)) {
      case PageOutcome::kNextPage:
        break;
      case PageOutcome::kEndJob:
        return EndJob();
      case PageOutcome::kCancelled:
        CancelJob();
        return 0;
    }
  }
}
