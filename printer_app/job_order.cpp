// The replacements of PAPPL's job thread entry and raster stream processing
// that keep each printer's jobs in order (see job_order.h).
#include "job_order.h"

#include <dlfcn.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <vector>

#include "print_order.h"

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
// nothing wakes it (a job cancelled, the printer paused or deleted).
constexpr auto kLookInterval = std::chrono::milliseconds(200);
// The longest a stream waits for its turn before its job is cancelled
// (its client's connection stays open meanwhile).
constexpr auto kStreamWaitLimit = std::chrono::minutes(10);

std::mutex g_mutex;                     // guards g_orders; never held while calling PAPPL
std::condition_variable g_changed;      // a job ended, a stream ended, a thread started
std::map<int, PrintOrder> g_orders;     // by printer id

ProcessFunction OriginalProcess() {
  static const auto original = reinterpret_cast<ProcessFunction>(dlsym(RTLD_NEXT, kProcessName));
  return original;
}

RasterFunction OriginalRaster() {
  static const auto original = reinterpret_cast<RasterFunction>(dlsym(RTLD_NEXT, kRasterName));
  return original;
}

// The ids of the printer's pending documents (spooled, not held).
std::vector<int> PendingDocuments(pappl_printer_t* printer) {
  std::vector<int> ids;
  papplPrinterIterateActiveJobs(
      printer,
      [](pappl_job_t* job, void* data) {
        if (papplJobGetState(job) == IPP_JSTATE_PENDING && papplJobGetFilename(job) != nullptr)
          static_cast<std::vector<int>*>(data)->push_back(papplJobGetID(job));
      },
      &ids, 1, 0);
  return ids;
}

bool MayPrint(pappl_system_t* system, pappl_printer_t* printer) {
  return papplSystemIsRunning(system) && papplPrinterGetState(printer) != IPP_PSTATE_STOPPED;
}

// Prints one document through PAPPL. False when the printer is gone after
// it (PAPPL deletes a printer marked for deletion when its job ends).
bool PrintDocument(pappl_system_t* system, pappl_printer_t* printer, int nPrinter, int nJob) {
  pappl_job_t* job = papplPrinterFindJob(printer, nJob);
  if (job != nullptr && papplJobGetState(job) == IPP_JSTATE_PENDING) OriginalProcess()(job);
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_orders[nPrinter].Printed(nJob);
  }
  g_changed.notify_all();
  return papplSystemFindPrinter(system, nullptr, nPrinter, nullptr) != nullptr;
}

// The printer's worker: prints pending documents until none is left.
void RunWorker(pappl_system_t* system, int nPrinter) {
  for (;;) {
    pappl_printer_t* printer = papplSystemFindPrinter(system, nullptr, nPrinter, nullptr);
    if (printer == nullptr) return;
    {
      std::lock_guard<std::mutex> lock(g_mutex);
      g_orders[nPrinter].ScanStarts();
    }
    const std::vector<int> pending = PendingDocuments(printer);
    const bool bMayPrint = MayPrint(system, printer);
    std::unique_lock<std::mutex> lock(g_mutex);
    const PrintOrder::Decision decision = g_orders[nPrinter].Next(pending, bMayPrint);
    switch (decision.step) {
      case PrintOrder::Step::kRetire:
        return;
      case PrintOrder::Step::kAgain:
        continue;
      case PrintOrder::Step::kWait:
        g_changed.wait_for(lock, kLookInterval);
        continue;
      case PrintOrder::Step::kPrint:
        lock.unlock();
        if (PrintDocument(system, printer, nPrinter, decision.nJob)) continue;
        lock.lock();
        g_orders.erase(nPrinter);
        return;
    }
  }
}

// Reads what is left of the request's document, so that the connection
// stays in step for the response.
void DiscardDocument(http_t* http) {
  char buffer[8192];
  if (httpGetState(http) != HTTP_STATE_POST_RECV) return;
  while (httpRead2(http, buffer, sizeof(buffer)) > 0) {
  }
}

// Waits until the stream's job may use the device. False when it may not:
// cancelled meanwhile, the server stopping, or waited too long.
bool AwaitStreamTurn(pappl_job_t* job, pappl_printer_t* printer, int nPrinter) {
  const int nJob = papplJobGetID(job);
  const auto deadline = std::chrono::steady_clock::now() + kStreamWaitLimit;
  for (;;) {
    const std::vector<int> pending = PendingDocuments(printer);
    std::unique_lock<std::mutex> lock(g_mutex);
    if (g_orders[nPrinter].StreamMayStart(nJob, pending)) return true;
    lock.unlock();
    if (papplJobGetState(job) != IPP_JSTATE_PENDING ||
        !papplSystemIsRunning(papplPrinterGetSystem(printer)) ||
        std::chrono::steady_clock::now() > deadline) {
      return false;
    }
    lock.lock();
    g_changed.wait_for(lock, kLookInterval);
  }
}

}  // namespace

extern "C" void* _papplJobProcess(pappl_job_t* job) {
  pappl_printer_t* printer = papplJobGetPrinter(job);
  const int nPrinter = papplPrinterGetID(printer);
  bool bWorker = false;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    bWorker = g_orders[nPrinter].ThreadStarted();
  }
  // A worker waiting for a stream looks again.
  g_changed.notify_all();
  if (bWorker) RunWorker(papplPrinterGetSystem(printer), nPrinter);
  return nullptr;
}

extern "C" void _papplJobProcessRaster(pappl_job_t* job, pappl_client_t* client) {
  pappl_printer_t* printer = papplJobGetPrinter(job);
  const int nPrinter = papplPrinterGetID(printer);
  const int nJob = papplJobGetID(job);
  if (AwaitStreamTurn(job, printer, nPrinter) && papplJobGetState(job) == IPP_JSTATE_PENDING) {
    OriginalRaster()(job, client);
  } else {
    // The stream is not read: its job ends without it.
    if (papplJobGetState(job) < IPP_JSTATE_CANCELED) papplJobCancel(job);
    DiscardDocument(papplClientGetHTTP(client));
  }
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_orders[nPrinter].StreamEnded(nJob);
  }
  g_changed.notify_all();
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

bool PrinterIsBusy(pappl_printer_t* printer) {
  if (printer == nullptr) return false;
  if (papplPrinterGetState(printer) == IPP_PSTATE_PROCESSING) return true;
  if (!PendingDocuments(printer).empty()) return true;
  std::lock_guard<std::mutex> lock(g_mutex);
  auto it = g_orders.find(papplPrinterGetID(printer));
  return it != g_orders.end() && it->second.Busy();
}
