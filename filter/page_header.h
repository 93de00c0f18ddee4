// The 1796-byte PWG Raster page header and blank-page skipping.
#pragma once

#include <cstdint>

#include "job_driver.h"
#include "pwg_header_layout.h"

inline constexpr int kPwgHeaderSize = static_cast<int>(pwg_header::kSize);

// Page start: blank test, then the page header (counted in nPagesWritten
// when written). Returns 0; a failed write is noted for OutputError().
int16_t WritePageHeader(JobSettings* pJob, PageState* pState);

// 1 when VXSkipBlank is ON and the page in the band buffer is all 0xFF
// (never for the white back of a sheet); sets or clears kPageFlagBlank.
int16_t IsBlankPage(JobSettings* pJob, PageState* pState);
