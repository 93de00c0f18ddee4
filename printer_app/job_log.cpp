// papplLogJob in place of PAPPL's: the line goes through papplLog with the
// printer's name before the job's number. papplLog sanitizes its "%s"
// arguments as PAPPL's papplLogJob does its own (no control characters).
// Every accessor used here reads a field without taking a lock, so PAPPL
// may call this while it holds the job's or the printer's lock.
#include "job_log.h"

#include <dlfcn.h>
#include <pappl/pappl.h>

#include <cstdarg>
#include <cstdio>

namespace {

// A job line's longest text; longer ones are cut (PAPPL's cut at 1024).
constexpr size_t kLineMax = 2048;

}  // namespace

// PAPPL's function, replaced for the library: logs a job's line as
// "[Printer NAME] [Job N] text" when the system's level lets it through.
extern "C" void papplLogJob(pappl_job_t* job, pappl_loglevel_t level, const char* message, ...) {
  if (job == nullptr || message == nullptr) return;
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
