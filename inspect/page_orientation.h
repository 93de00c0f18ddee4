// Which pages the filter turned by 180 degrees, as far as the job's settings tell.
#pragma once

#include "setting_log_decode.h"

// True when page nPageNumber (1 for the first page of the stream) was
// written turned: every even page of a long-edge duplex job, and every page
// on the EnvChou3 and EnvChou4 envelopes.
bool IsPageTurned(const JobSettingLog& log, int nPageNumber);
