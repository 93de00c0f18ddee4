// PJL job framing: the one output routine, job header, job end, cancel.
#pragma once

#include <cstddef>
#include <cstdint>

#include "job_driver.h"

// Writes a block to standard output: 1 when written (or nLength is 0), 0 on
// failure. A failure is remembered for OutputError().
int WriteOutput(const void* pData, size_t nLength);

// Flushes standard output: true when everything buffered was written; a
// failure is remembered for OutputError().
bool FlushOutput();

// The errno of the first write or flush of the job that failed, or 0. A write
// that fails while a termination request is pending is not counted: the job
// is being cancelled, and an interrupted write is part of that. A new job
// (RunJob) starts with none.
int OutputError();

// The PJL job header and "RaS2"; sets nBandHeight and zeroes nPagesWritten. Returns 0.
int16_t WriteJobHeader(JobSettings* pJob, PageState* pState);

// The PJL end of job. Returns 0.
int16_t WriteJobEnd();

// 5768 zero bytes that flush a cancelled page out of the printer.
void WriteCancelSequence();
