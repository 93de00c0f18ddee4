// One run of the CUPS filter: a document in, the printer job out.
#pragma once

#include <signal.h>

#include "filter_paths.h"

// Runs the filter as CUPS calls it: argv = job-id user title copies options
// [file], with PPD and TMPDIR in the environment. Makes the job's settings
// file with the settings tool, renders the document with ghostscript and
// pipes the pages into pwgfilter, whose output (the printer job) goes to
// standard output unchanged. *pnCancel is raised by the SIGTERM handler,
// which also makes nCancelWakeFd readable (a wake-up byte): the request is
// passed on to pwgfilter (which ends the job with the cancel sequence) and
// the renderer. Returns the exit status: 0 for a printed or cancelled job,
// 1 after "ERROR: " lines that say why the job failed.
int RunCupsFilter(const FilterPaths& paths, int argc, char* argv[],
                  const volatile sig_atomic_t* pnCancel, int nCancelWakeFd);
