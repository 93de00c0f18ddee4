// What PAPPL 1.3.1 leaves out of or gets wrong in its IPP responses, put
// right before they are sent (from the papplClientRespond replacement).
#pragma once

#include <pappl/pappl.h>

#include <vector>

// Amends the client's IPP response to its current request:
//  - a Print-Job or Create-Job answer whose job group lacks
//    job-state-reasons gets the job's reasons (PAPPL stops its list of
//    reasons before job-hold-until-specified, so a job held on
//    job-hold-until went without any);
//  - up-times (printer-up-time, job-printer-up-time, system-up-time),
//    which PAPPL counts from 0, are at least 1 as their range says.
void AmendResponse(pappl_client_t* client);

// The job-state-reasons keywords of PAPPL's reason bits, in bit order;
// "none" when no bit is set.
std::vector<const char*> JobReasonKeywords(pappl_jreason_t reasons);
