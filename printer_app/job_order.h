// Jobs print one at a time per printer, in job-id order, without holding
// new jobs.
//
// PAPPL 1.3.1 starts a thread (_papplJobProcess) for the newest pending job
// whenever it looks for work and no job has marked the printer busy yet;
// the job only does so once its thread runs, so jobs arriving together
// would print side by side, newest first. Raster streams print on their
// client's thread (_papplJobProcessRaster) with no regard for the others.
// libpappl.so.1 reaches both functions through its dynamic linkage (the
// thread's entry through its global offset table, the stream through its
// procedure linkage table), so the program's definitions of the same name
// (exported: see CMakeLists.txt) replace them:
//  - _papplJobProcess: the printer's first such thread becomes its worker
//    and prints the pending documents one by one, lowest job id first,
//    through PAPPL's own _papplJobProcess; later threads leave at once and
//    the worker looks again. Each job's end (where PAPPL closes the device)
//    is over before the next job starts;
//  - _papplJobProcessRaster: the stream waits for its turn at the device.
// The decisions are PrintOrder's (print_order.h).
#pragma once

#include <pappl/pappl.h>

#include <string>

// True when both replacements are in force and PAPPL's originals are there
// to be called; false with the reason otherwise (the server must not start:
// jobs would print side by side).
bool JobOrderActive(std::string* pstrWhy);

// True while the printer prints or has jobs waiting to print: a raster
// stream sent now is answered server-error-busy (the client retries)
// before PAPPL makes its job.
bool PrinterIsBusy(pappl_printer_t* printer);

// Wakes the waiting worker threads and streams (job_events.h): PAPPL
// changed a job or printer.
void WakeJobOrder();
