// papplLogJob in place of PAPPL's: the line goes through papplLog with the
// printer's name before the job's number, and PAPPL's raster job failures
// that have no job message get one. papplLog sanitizes its "%s"
// arguments as PAPPL's papplLogJob does its own (no control characters).
// Every accessor on the logging path reads a field without taking a lock,
// so PAPPL may call this while it holds the job's or the printer's lock;
// only the raster failures below, where PAPPL holds none, set a message.
#include "job_log.h"

#include <dlfcn.h>
#include <pappl/pappl.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// A job line's longest text; longer ones are cut (PAPPL's cut at 1024).
constexpr size_t kLineMax = 2048;

// PAPPL 1.3.1 aborts a raster job for these reasons with an error line and
// no job message (so IPP says "Job aborted."): the job's message for each,
// by the start of PAPPL's line. PAPPL holds no lock where it writes them.
struct RasterAbort {
  const char* pszPapplLine;
  const char* pszMessage;
};
constexpr RasterAbort kRasterAborts[] = {
    {"Unable to open raster stream", "The raster stream cannot be read"},
    {"Unable to read raster stream", "The raster stream ends before its first page header"},
    {"Unable to read page from raster stream", "The raster stream ends in the middle of a page"},
    {"Bad raster data seen", "The raster stream has a page header that cannot be printed"},
    {"Unsupported raster data seen", "The raster stream's colour pages cannot be printed"},
    {"Unable to allocate raster line", "Out of memory for a raster page's line"},
};

// Gives a job that PAPPL aborts with only a log line its message.
void NameRasterAbort(pappl_job_t* job, const char* pszLine) {
  for (const RasterAbort& abort : kRasterAborts) {
    if (std::strncmp(pszLine, abort.pszPapplLine, std::strlen(abort.pszPapplLine)) == 0) {
      if (papplJobGetMessage(job) == nullptr) papplJobSetMessage(job, "%s", abort.pszMessage);
      return;
    }
  }
}

}  // namespace

// PAPPL's function, replaced for the library: logs a job's line as
// "[Printer NAME] [Job N] text" when the system's level lets it through.
extern "C" void papplLogJob(pappl_job_t* job, pappl_loglevel_t level, const char* message, ...) {
  if (job == nullptr || message == nullptr) return;
  if (level == PAPPL_LOGLEVEL_ERROR) NameRasterAbort(job, message);
  pappl_printer_t* printer = papplJobGetPrinter(job);
  pappl_system_t* system = printer != nullptr ? papplPrinterGetSystem(printer) : nullptr;
  if (system == nullptr || level < papplSystemGetLogLevel(system)) return;
  char acText[kLineMax];
  va_list ap;
  va_start(ap, message);
  std::vsnprintf(acText, sizeof acText, message, ap);
  va_end(ap);
  const char* pszPrinter = papplPrinterGetName(printer);
  papplLog(system, level, "[Printer %s] [Job %d] %s", pszPrinter != nullptr ? pszPrinter : "?",
           papplJobGetID(job), acText);
}

bool JobLinesNamePrinters() {
  return dlsym(RTLD_DEFAULT, "papplLogJob") == reinterpret_cast<void*>(&papplLogJob);
}
