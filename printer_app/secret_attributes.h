// Request attributes that carry a secret: a job's password (PIN) and a
// document's password. PAPPL 1.3.1 acts on neither; dropped from a request
// before PAPPL creates the job, they are never stored with the job, written
// to the spool or shown to anyone.
#pragma once

#include <cups/ipp.h>

// Deletes every secret attribute from the request, whatever its group.
void DropSecretAttributes(ipp_t* request);
