// The page body: grey conversion, reversal, line compression and output.
#pragma once

#include <cstdint>

#include "job_driver.h"

// Page body operation: writes the page's encoded lines. Returns 0.
int16_t WritePageBody(JobSettings* pJob, PageState* pState);
