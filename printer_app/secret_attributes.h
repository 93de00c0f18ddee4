// Request attributes vxprinter never takes from a client: those that carry
// a secret (a job's password or PIN, a document's password), and the job
// attributes only the server sets (who sent the job, its number and state).
// PAPPL 1.3.1 acts on no secret, but keeps every job attribute a request
// carries with the job; dropped before PAPPL creates the job, a secret is
// never stored with it, written to the spool or shown to anyone, and a job
// cannot claim another owner.
#pragma once

#include <cups/ipp.h>

// Deletes every secret attribute from the request, whatever its group.
void DropSecretAttributes(ipp_t* request);

// Deletes from the request's job group the attributes the server sets
// itself (job-originating-user-name, job-id, job-state, ...).
void DropServerSetJobAttributes(ipp_t* request);
