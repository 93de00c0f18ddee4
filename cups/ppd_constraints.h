// The queue's PPD constraints applied to a job, as libcups resolves them.
#pragma once

#include "job_request.h"

// Resolves the constraints of the PPD at pszPpd (two-sided printing on
// borderless sizes, envelope sizes and envelope media types) for the job's
// paper size, media type and two-sided setting with libcups'
// cupsResolveConflicts and the PPD's resolvers. A setting the resolution
// changes is changed in *pRequest, with a warning in the job's own words
// (see constraint_wording.h: "sides=two-sided-long-edge is not possible
// with media=A4.Fullbleed; printing with sides=one-sided instead"). False with
// *pstrError when the PPD cannot be read or its constraints cannot be
// resolved.
bool ApplyPpdConstraints(const char* pszPpd, JobRequest* pRequest, std::string* pstrError);
