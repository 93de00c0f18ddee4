// "vxprinter submit": PAPPL 1.3.1's sub-command (_papplMainloopSubmitJob,
// which libpappl.so.1 calls through its procedure linkage table) replaced
// by the program's own of the same name (exported: see CMakeLists.txt).
//
// It sends each file with Print-Job as PAPPL's does, and waits for the
// answer as before: a raster stream is answered once it has printed. A job
// the answer reports as ended other than completed (aborted, cancelled) is
// reported on standard error with its message, its id is not printed, and
// the command ends with status 1; PAPPL's printed the id and ended with 0.
#pragma once

#include <string>

// True when "submit" runs this program's replacement; false with the
// reason otherwise.
bool SubmitCommandActive(std::string* pstrWhy);
