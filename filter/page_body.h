// The page body: grey conversion, reversal, line compression and output.
#pragma once

#include <cstdint>

#include "job_driver.h"

// Page body operation: writes the page's encoded lines (nothing for a page
// flagged blank). 0 when written, and also when the output failed or the job
// is being cancelled (the job loop sees those by themselves); 1 when the body
// could not be made (no memory for its work areas, a band buffer that does
// not hold the page), with the cause noted in the job's record
// (NoteMakeError) so that the job loop fails the job.
int16_t WritePageBody(JobSettings* pJob, PageState* pState);
