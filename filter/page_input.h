// Page image input: the PPM ("P6") header parser, the page reader with its
// band buffer, and the white back of a sheet. The copy spool file itself is
// copy_spool.h's.
#pragma once

#include <cstdint>
#include <cstdio>

#include "job_driver.h"

// Parses one PPM header: 0 (stream on the first pixel byte), 1 (input ended
// before a header) or -1 (malformed or cut off). A header whose width, height
// and maximum value are plain decimal numbers, the maximum 255, gives the
// size at which ReadPage then reads the page's image: one of another size
// than the paper's is fitted to the paper (cut at the right and bottom,
// completed with white), with one "WARNING: " line per job.
int ReadPpmHeader(FILE* pInput);

// True when the header just read is the new-sheet marker: a plain header of
// 0 x 0 pixels that carries the comment line "#new-sheet". It stands for no
// page; it asks that the next page begin a sheet of its own (a print system
// sends it between collated copies of a duplex document).
bool IsNewSheetMarker();

// Reads one page copy band by band (input, spooling it; or the spool file)
// and runs the page start and page body for each band. An image that ends
// early is completed with white, with a "WARNING: " line naming the page
// (nPageNumber). 0 on success; non-zero when the page could not be read, or
// the status of a page start or page body that failed.
int16_t ReadPage(JobSettings* pJob, PageState* pState);

// Emits the white back of a sheet: a full page of 0xFF through the page start
// and page body, flagged kPageFlagWhiteBack so that the blank test keeps it.
// 0 on success; else 1 without a band buffer, or the failed step's status.
int16_t WriteWhitePage(JobSettings* pJob, PageState* pState);

// Allocates the zero-filled band buffer: 0, or 1 on failure.
int AllocBandBuffer(int64_t nBytesPerLine, int16_t nLines);

// Frees the band buffer, if any, and sets pBandBuffer to nullptr.
void FreeBandBuffer();
