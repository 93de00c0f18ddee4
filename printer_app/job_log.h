// Job lines that name their printer. PAPPL 1.3.1's papplLogJob writes
// "[Job N]" alone, and job ids are counted per printer, so two printers'
// job 3 could not be told apart in the log. job_log.cpp defines papplLogJob
// in the program (exported, see printer_app/CMakeLists.txt) so that PAPPL's
// own job lines and this program's read "[Printer NAME] [Job N] ...".
// It also gives a job that PAPPL aborts with no more than an error line
// (a raster stream it cannot read) a job-state-message that says why.
#pragma once

// True when PAPPL's calls of papplLogJob reach this program's definition
// (the symbol is exported and comes first in the global scope).
bool JobLinesNamePrinters();
