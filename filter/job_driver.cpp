// The job driver: command line, settings loading, the job and copy loop, the
// operation table and the handling of termination requests.
//
// A termination request (SIGTERM) from the first page copy on cancels the
// job, wherever it finds the filter: inside a page copy, between copies and
// pages, or waiting for input. The handler only records the request and wakes
// a waiting reader; the loop and the page reader notice it at their next safe
// point, and the loop then writes the cancel sequence and the job end,
// removes the spool file and ends with status 0. Before the first page copy
// SIGTERM keeps its default action.
//
// A write or flush of the printer job that fails ends the job at once: no
// more input is read, one "ERROR: " line names the cause, and the status is
// 10 (printing failed). A page that cannot be made (out of memory) ends
// the job the same way, except that the output still works: the page in hand
// is flushed out with the cancel sequence and the job end follows.
//
// The job's copy plan (copy_plan.h) gives the order of the copies.
// Uncollated copies of a duplex job are made per sheet (1, 2, 1, 2, 3, 4, 3,
// 4): the spool holds the sheet's two sides, and a last sheet with a front
// only gets a white back between its copies. A new-sheet marker in the input
// (sent between collated copies) gives a sheet with a front only its white
// back.
#include "job_driver.h"

#include <fcntl.h>
#include <stdio_ext.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "copy_plan.h"
#include "copy_spool.h"
#include "descriptor.h"
#include "exit_status.h"
#include "job_run.h"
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
int64_t nPageNumber = 0;
volatile sig_atomic_t g_nCancelRequested = 0;

namespace {

constexpr char kSetOpsFailed[] = "ERROR: Setting function table failed!\n";
constexpr char kAllocFailed[] = "molloc fasle\n";
constexpr char kJobStartFailed[] = "ERROR: Initializing printer for new job failed.\n";
constexpr char kTempFileFailed[] = "ERROR: Unable to create a temporay file\n";
constexpr char kNoPages[] = "ERROR: No pages found!\n";
constexpr char kReady[] = "INFO: The printer is ready to print.\n";
constexpr char kOutputFailed[] = "ERROR: Writing the printer job failed: %s\n";
constexpr char kMakeFailed[] = "ERROR: Making the printer job failed: %s\n";


// The termination handler's wake-up pipe, opened at the first page copy and
// kept for the rest of the run (the handler stays armed between jobs).
struct WakePipe {
  Descriptor stReadEnd;
  Descriptor stWriteEnd;
};

WakePipe g_stWakePipe;

// Page end (and family 3's extra operation): nothing to do.
int16_t DoNothing(JobSettings*, PageState*) {
  return 0;
}

void OpenWakePipe() {
  if (g_stWakePipe.stReadEnd.Valid()) return;
  // Without the pipe, reads rely on EINTR alone.
  MakePipe(&g_stWakePipe.stReadEnd, &g_stWakePipe.stWriteEnd, O_NONBLOCK);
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

// The end of a job whose page in hand is dropped: the cancel sequence, the
// job end, and the job's resources released.
void EndDroppedJob() {
  WriteCancelSequence();
  if (g_stPrinterOps.pfnJobEnd != nullptr) g_stPrinterOps.pfnJobEnd();
  FlushOutput();
  DropSpoolFile();
  FreeBandBuffer();
  ClearPrinterOps();
}

// The cancelled end of a job: the cancel sequence, the job end, no ready line.
void CancelJob() {
  SetSigtermAction(SIG_IGN);
  std::clearerr(stdout);  // a write interrupted by the request may have set it
  EndDroppedJob();
}

// Stops taking termination requests; a job that one reached meanwhile is
// ended as cancelled. True when it was.
bool EndedAsCancelled() {
  SetSigtermAction(SIG_IGN);
  if (!g_nCancelRequested) return false;
  CancelJob();
  return true;
}

// The end of a job whose output failed: nothing more is written or read, the
// spool goes, one line names the cause. A job being cancelled meanwhile ends
// as cancelled. Returns the job's result: 10, or 0 when cancelled.
int16_t FailJob() {
  if (EndedAsCancelled()) return 0;
  DropSpoolFile();
  FreeBandBuffer();
  ClearPrinterOps();
  __fpurge(stdout);  // what is still buffered cannot reach the printer either
  std::fprintf(stderr, kOutputFailed, std::strerror(OutputError()));
  return kPrintingFailedStatus;
}

// The end of a job a part of which could not be made (a band buffer or page
// body without the memory it needs): the page in hand is flushed out of the printer as a
// cancelled one, the job end follows, one line names the cause. A job being
// cancelled meanwhile ends as cancelled. Returns 10, or 0 when cancelled.
int16_t AbortJob() {
  if (EndedAsCancelled()) return 0;
  EndDroppedJob();
  std::fprintf(stderr, kMakeFailed, std::strerror(CurrentJobRun().nMakeError));
  return kPrintingFailedStatus;
}

// The end of a job that had at least one page header: job end and ready line.
// Returns the job's result: 0, or 10 when the output failed.
int16_t EndJob() {
  if (EndedAsCancelled()) return 0;
  DropSpoolFile();
  if (g_stPrinterOps.pfnJobEnd != nullptr) g_stPrinterOps.pfnJobEnd();
  // A write of the job end that failed counts even when the flush succeeds.
  if (!FlushOutput() || OutputError() != 0) return FailJob();
  ClearPrinterOps();
  std::fputs(kReady, stderr);
  return 0;
}

int16_t NoPages() {
  ClearPrinterOps();
  std::fputs(kNoPages, stderr);
  return 1;
}

// Plans the job's copies from its settings (at its first page).
void PlanJobCopies(const JobSettings* pJob) {
  CopyPlan& stPlan = CurrentJobRun().stCopyPlan;
  stPlan = PlanCopies(pJob->stSettings);
  nCopyTotal = stPlan.nCopies;
}

// kFailed: the output failed; kAborted: a part of the job could not be made.
enum class JobStep { kGoOn, kEndJob, kCancelled, kFailed, kAborted };

// How the job goes on after a page copy whose page reading gave nRead.
JobStep AfterPageCopy(int16_t nRead) {
  if (g_nCancelRequested) return JobStep::kCancelled;
  if (OutputError() != 0) return JobStep::kFailed;
  if (CurrentJobRun().nMakeError != 0) return JobStep::kAborted;
  return nRead != 0 ? JobStep::kEndJob : JobStep::kGoOn;
}

// Emits one page copy: the page start (with the job start before the first
// copy of the job), the page from the input or the spool (or a white back),
// the page end.
JobStep EmitPageCopy(JobSettings* pJob, PageState* pState, bool bWhiteBack) {
  int& nStarted = CurrentJobRun().nPageCopiesStarted;
  const int nSequence = nStarted < INT_MAX ? ++nStarted : INT_MAX;
  if (StartPageCopy(pJob, nSequence, pState) != 0) {
    const JobStep eStep = AfterPageCopy(0);
    return eStep == JobStep::kGoOn ? JobStep::kEndJob : eStep;
  }
  int16_t nRead = 1;
  if (!g_nCancelRequested && OutputError() == 0) {
    nRead = bWhiteBack ? WriteWhitePage(pJob, pState) : ReadPage(pJob, pState);
  }
  EndPageCopy(pJob, pState);
  return AfterPageCopy(nRead);
}

// Opens the spool file for the page or sheet about to be read. The spool
// holds the user's document: it has no name that any ending of the process
// (SIGPIPE, a kill, a crash) could leave behind.
void OpenSpool() {
  nTempFd = OpenUnnamedSpool();
  if (nTempFd < 0) std::fputs(kTempFileFailed, stderr);
}

// Emits the copies from nFirstCopy on of the page (nSides 1) or sheet in
// hand, as the job's copy plan lists them: copy 0 from the input, the others
// from the spool (which stops them when it is gone), each copy after the
// first rewinding the spool to its start. anPageNumber holds the input pages
// of the sides. Closes the spool.
JobStep EmitCopies(JobSettings* pJob, PageState* pState, int nSides, const int64_t* anPageNumber,
                   int nFirstCopy) {
  const CopyPlan& stPlan = CurrentJobRun().stCopyPlan;
  const int nOutputs = OutputCount(stPlan, nSides);
  JobStep eStep = JobStep::kGoOn;
  for (int i = 0; i < nOutputs && eStep == JobStep::kGoOn; ++i) {
    const CopyOutput stOutput = OutputAt(stPlan, nSides, i);
    if (stOutput.nCopyIndex < nFirstCopy) continue;
    const bool bCopyStart =
        i == 0 || OutputAt(stPlan, nSides, i - 1).nCopyIndex != stOutput.nCopyIndex;
    if (bCopyStart && stOutput.nCopyIndex > 0 && nTempFd < 0) break;
    nCopyIndex = stOutput.nCopyIndex;
    if (stOutput.nSide == kWhiteBackSide) {
      nPageNumber = 0;
      eStep = EmitPageCopy(pJob, pState, true);
      continue;
    }
    if (stOutput.nSide == 0 && stOutput.nCopyIndex > 0 && nTempFd >= 0) {
      lseek(nTempFd, 0, SEEK_SET);
    }
    nPageNumber = anPageNumber[stOutput.nSide];
    eStep = EmitPageCopy(pJob, pState, false);
  }
  DropSpoolFile();
  return eStep;
}

// Emits every copy of the page whose header has just been read: copy 1 from
// the input, spooled when uncollated copies are wanted, the others from the
// spool. A page whose spool could not be made or written is printed once.
JobStep EmitPageCopies(JobSettings* pJob, PageState* pState) {
  if (CurrentJobRun().stCopyPlan.bSpool) OpenSpool();
  const int64_t nPage = nPageNumber;
  return EmitCopies(pJob, pState, 1, &nPage, 0);
}

// Emits copies 2 and later of the sheet in hand from the spool; a sheet with
// a front only gets a white back between its copies. Ends the sheet.
JobStep RepeatSheet(JobSettings* pJob, PageState* pState) {
  SheetInHand& stSheet = CurrentJobRun().stSheet;
  const SheetInHand stSides = stSheet;
  stSheet = {};
  return EmitCopies(pJob, pState, stSides.nSides, stSides.anPageNumber.data(), 1);
}

// Emits the page whose header has just been read as the next side of the
// sheet in hand, from the input into the sheet's spool. A page dropped as
// blank is no side: it leaves the spool as it was. A sheet with both sides
// is then repeated.
JobStep EmitSheetSide(JobSettings* pJob, PageState* pState) {
  SheetInHand& stSheet = CurrentJobRun().stSheet;
  if (stSheet.nSides == 0 && nTempFd < 0) OpenSpool();
  nCopyIndex = 0;
  const off_t nSpoolStart = nTempFd >= 0 ? lseek(nTempFd, 0, SEEK_CUR) : -1;
  pState->nPageFlags &= static_cast<uint16_t>(~kPageFlagBlank);
  const JobStep eStep = EmitPageCopy(pJob, pState, false);
  if (eStep != JobStep::kGoOn) return eStep;
  // A page whose pixels could not be read reached neither the printer nor
  // the spool: like a blank page, it is no side.
  const bool bBlank = (pState->nPageFlags & kPageFlagBlank) != 0;
  const bool bSpooled = nTempFd < 0 || lseek(nTempFd, 0, SEEK_CUR) > nSpoolStart;
  if (RollsBackSide(bBlank, bSpooled)) {
    if (nTempFd >= 0 && nSpoolStart >= 0 &&
        (ftruncate(nTempFd, nSpoolStart) != 0 || lseek(nTempFd, nSpoolStart, SEEK_SET) < 0)) {
      DropSpoolFile();
    }
    return JobStep::kGoOn;
  }
  stSheet.anPageNumber[static_cast<size_t>(stSheet.nSides++)] = nPageNumber;
  return stSheet.nSides == 2 ? RepeatSheet(pJob, pState) : JobStep::kGoOn;
}

// A new-sheet marker: in a duplex job whose last sheet has a front only (an
// odd count of pages written), that sheet gets its white back, so that the
// next page begins a sheet of its own. Under copies per sheet the sheet in
// hand is finished first, copies included.
JobStep StartNewSheet(JobSettings* pJob, PageState* pState) {
  if (!IsDuplex(pJob->stSettings)) return JobStep::kGoOn;
  const bool bSheetInHand = CurrentJobRun().stSheet.nSides > 0;
  JobStep eStep = bSheetInHand ? RepeatSheet(pJob, pState) : JobStep::kGoOn;
  if (eStep == JobStep::kGoOn && pState->pPageWork->nPagesWritten % 2 == 1) {
    nCopyIndex = 0;
    nPageNumber = 0;
    eStep = EmitPageCopy(pJob, pState, true);
  }
  return eStep;
}

// The job's end for the way its pages ended.
int16_t FinishJob(JobStep eStep) {
  switch (eStep) {
    case JobStep::kCancelled:
      CancelJob();
      return 0;
    case JobStep::kFailed:
      return FailJob();
    case JobStep::kAborted:
      return AbortJob();
    case JobStep::kGoOn:
    case JobStep::kEndJob:
      break;
  }
  return EndJob();
}

}  // namespace

int GetCancelWakeFd() {
  return g_stWakePipe.stReadEnd.Get();
}

void OnSigterm(int) {
  const int nSavedErrno = errno;
  g_nCancelRequested = 1;
  if (g_stWakePipe.stWriteEnd.Valid()) {
    const char cWake = 1;
    if (write(g_stWakePipe.stWriteEnd.Get(), &cWake, 1) < 0) {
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
  std::unique_ptr<PageWork>& pPageWork = CurrentJobRun().pPageWork;
  pPageWork.reset(new (std::nothrow) PageWork{});
  pState->pPageWork = pPageWork.get();
  return pPageWork ? 0 : 1;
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
  if (nStatus == 0) FlushOutput();
  return nStatus;
}

int16_t RunJob(JobSettings* pJob) {
  PageState stState = {};
  StartJobRun();
  if (SetPrinterOps() != 0) {
    std::fputs(kSetOpsFailed, stderr);
    return 1;
  }
  if (AllocJobBuffers(&stState) != 0) {
    std::fputs(kAllocFailed, stderr);
    return 1;
  }
  bool bSheets = false;
  for (int64_t p = 0;; ++p) {
    const int nHeader = ReadPpmHeader(pJob->pInputFile);
    // From the first page copy on, a request ends the job wherever it finds it.
    if (g_nCancelRequested) return FinishJob(JobStep::kCancelled);
    if (nHeader == -1) PrintErrorMessage(10, nullptr);
    if (nHeader != 0) {
      if (p == 0) return NoPages();
      // A sheet with a front only still gets all its copies.
      const bool bSheetInHand = CurrentJobRun().stSheet.nSides > 0;
      return FinishJob(bSheetInHand ? RepeatSheet(pJob, &stState) : JobStep::kEndJob);
    }
    if (IsNewSheetMarker()) {
      // Before the first page there is no sheet to finish.
      const JobStep eStep = p == 0 ? JobStep::kGoOn : StartNewSheet(pJob, &stState);
      if (eStep != JobStep::kGoOn) return FinishJob(eStep);
      --p;  // no page of the input
      continue;
    }
    if (p == 0) {
      PlanJobCopies(pJob);
      bSheets = CurrentJobRun().stCopyPlan.bPerSheet;
    }
    nPageNumber = p + 1;
    const JobStep eStep = bSheets ? EmitSheetSide(pJob, &stState) : EmitPageCopies(pJob, &stState);
    if (eStep != JobStep::kGoOn) return FinishJob(eStep);
  }
}
