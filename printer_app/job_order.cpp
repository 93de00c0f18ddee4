// The replacements of PAPPL's job thread entry and raster stream processing
// that keep each printer's jobs in order (see job_order.h).
#include "job_order.h"

#include <dlfcn.h>

#include <chrono>

#include "order_board.h"

extern "C" {
// Private to PAPPL 1.3.1 (job-private.h) but exported by libpappl.so.1.
void* _papplJobProcess(pappl_job_t* job);
void _papplJobProcessRaster(pappl_job_t* job, pappl_client_t* client);
}

namespace {

using ProcessFunction = void* (*)(pappl_job_t*);
using RasterFunction = void (*)(pappl_job_t*, pappl_client_t*);

constexpr char kProcessName[] = "_papplJobProcess";
constexpr char kRasterName[] = "_papplJobProcessRaster";

// How often a waiting worker or stream looks at the printer again when
// nothing wakes it. PAPPL's events wake them (WakeJobOrder) for nearly
// every change; the look is a safety net for the changes PAPPL 1.3.1
// reports through no event: papplPrinterCancelAllJobs (a printer deleted)
// marks its jobs cancelled silently, and the stream's own time limit
// passes without one.
constexpr auto kLookInterval = std::chrono::seconds(1);
// The longest a stream waits for its turn before its job is cancelled
// (its client's connection stays open meanwhile).
constexpr auto kStreamWaitLimit = std::chrono::minutes(10);

// Job threads may still run while the process ends: never destroyed.
OrderBoard& Board() {
  static OrderBoard* pBoard = new OrderBoard(kLookInterval);
  return *pBoard;
}

ProcessFunction OriginalProcess() {
  static const auto original = reinterpret_cast<ProcessFunction>(dlsym(RTLD_NEXT, kProcessName));
  return original;
}

RasterFunction OriginalRaster() {
  static const auto original = reinterpret_cast<RasterFunction>(dlsym(RTLD_NEXT, kRasterName));
  return original;
}

// A PAPPL printer, found by its id at every question: PAPPL deletes a
// printer marked for deletion when its job ends.
class PapplPrinter : public OrderBoard::Printer {
 public:
  PapplPrinter(pappl_system_t* system, int nPrinter) : m_system(system), m_nPrinter(nPrinter) {}

  std::vector<int> PendingDocuments() override {
    std::vector<int> ids;
    pappl_printer_t* printer = Find();
    if (printer == nullptr) return ids;
    papplPrinterIterateActiveJobs(
        printer,
        [](pappl_job_t* job, void* data) {
          if (papplJobGetState(job) == IPP_JSTATE_PENDING && papplJobGetFilename(job) != nullptr)
            static_cast<std::vector<int>*>(data)->push_back(papplJobGetID(job));
        },
        &ids, 1, 0);
    return ids;
  }

  bool MayPrint() override {
    pappl_printer_t* printer = Find();
    return printer != nullptr && papplSystemIsRunning(m_system) &&
           papplPrinterGetState(printer) != IPP_PSTATE_STOPPED;
  }

  bool Print(int nJob) override {
    pappl_printer_t* printer = Find();
    if (printer == nullptr) return false;
    pappl_job_t* job = papplPrinterFindJob(printer, nJob);
    if (job != nullptr && papplJobGetState(job) == IPP_JSTATE_PENDING) OriginalProcess()(job);
    return Find() != nullptr;
  }

 private:
  pappl_printer_t* Find() const {
    return papplSystemFindPrinter(m_system, nullptr, m_nPrinter, nullptr);
  }

  pappl_system_t* m_system;
  int m_nPrinter;
};

// Reads what is left of the request's document, so that the connection
// stays in step for the response.
void DiscardDocument(http_t* http) {
  char buffer[8192];
  if (httpGetState(http) != HTTP_STATE_POST_RECV) return;
  while (httpRead2(http, buffer, sizeof(buffer)) > 0) {
  }
}

}  // namespace

extern "C" void* _papplJobProcess(pappl_job_t* job) {
  // PAPPL hands the thread the newest pending job; the worker takes the
  // documents in job-id order instead.
  pappl_printer_t* printer = papplJobGetPrinter(job);
  PapplPrinter view(papplPrinterGetSystem(printer), papplPrinterGetID(printer));
  Board().RunThread(papplPrinterGetID(printer), view);
  return nullptr;
}

extern "C" void _papplJobProcessRaster(pappl_job_t* job, pappl_client_t* client) {
  pappl_printer_t* printer = papplJobGetPrinter(job);
  pappl_system_t* system = papplPrinterGetSystem(printer);
  const int nPrinter = papplPrinterGetID(printer);
  const int nJob = papplJobGetID(job);
  PapplPrinter view(system, nPrinter);
  const auto deadline = std::chrono::steady_clock::now() + kStreamWaitLimit;
  const bool bTurn = Board().AwaitStream(nPrinter, nJob, view, [&] {
    return papplJobGetState(job) != IPP_JSTATE_PENDING || !papplSystemIsRunning(system) ||
           std::chrono::steady_clock::now() > deadline;
  });
  if (bTurn && papplJobGetState(job) == IPP_JSTATE_PENDING) {
    OriginalRaster()(job, client);
  } else {
    // The stream is not read: its job ends without it.
    if (papplJobGetState(job) < IPP_JSTATE_CANCELED) papplJobCancel(job);
    DiscardDocument(papplClientGetHTTP(client));
  }
  Board().StreamEnded(nPrinter, nJob);
}

bool JobOrderActive(std::string* pstrWhy) {
  const struct {
    const char* pszName;
    void* pOurs;
  } replacements[] = {
      {kProcessName, reinterpret_cast<void*>(&_papplJobProcess)},
      {kRasterName, reinterpret_cast<void*>(&_papplJobProcessRaster)},
  };
  for (const auto& replacement : replacements) {
    if (dlsym(RTLD_DEFAULT, replacement.pszName) != replacement.pOurs) {
      *pstrWhy = std::string("refusing to start: ") + replacement.pszName +
                 " is not vxprinter's job order (is it exported by the program?)";
      return false;
    }
    if (dlsym(RTLD_NEXT, replacement.pszName) == nullptr) {
      *pstrWhy = std::string("refusing to start: PAPPL has no ") + replacement.pszName;
      return false;
    }
  }
  return true;
}

void WakeJobOrder() {
  Board().Wake();
}

bool PrinterIsBusy(pappl_printer_t* printer) {
  if (printer == nullptr) return false;
  if (papplPrinterGetState(printer) == IPP_PSTATE_PROCESSING) return true;
  PapplPrinter view(papplPrinterGetSystem(printer), papplPrinterGetID(printer));
  return !view.PendingDocuments().empty() || Board().Busy(papplPrinterGetID(printer));
}
