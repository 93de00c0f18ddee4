// Page image input (raw PPM "P6") and the copy spool file.
#pragma once

#include <cstdint>
#include <cstdio>

#include "job_driver.h"

// Parses one PPM header: 0 (stream on the first pixel byte), 1 (input ended
// before a header) or -1 (malformed or cut off).
int ReadPpmHeader(FILE* pInput);

// Reads one page copy band by band (input, spooling it; or the spool file)
// and runs the page start and page body for each band. 0 on success.
int16_t ReadPage(JobSettings* pJob, PageState* pState);

// Allocates the zero-filled band buffer: 0, or 1 on failure.
int AllocBandBuffer(int64_t nBytesPerLine, int16_t nLines);

// Frees the band buffer, if any, and sets pBandBuffer to nullptr.
void FreeBandBuffer();

// Creates a new spool file in TMPDIR (or /tmp), O_EXCL, mode 0600; leaves its
// path in pszPath. The open descriptor, or -1.
int CreateTempFile(char* pszPath, int nSize);
