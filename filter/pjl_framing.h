// PJL job framing: the one output routine, job header, job end, cancel.
#pragma once

#include <cstddef>
#include <cstdint>

#include "job_driver.h"

// Writes a block to standard output: 1 when written (or nLength is 0), 0 on failure.
int WriteOutput(const void* pData, size_t nLength);

// The PJL job header and "RaS2"; sets nBandHeight and zeroes nPagesWritten. Returns 0.
int16_t WriteJobHeader(JobSettings* pJob, PageState* pState);

// The PJL end of job. Returns 0.
int16_t WriteJobEnd();

// 5768 zero bytes that flush a cancelled page out of the printer.
void WriteCancelSequence();
