// The check of a job's document before PAPPL takes the job: its format must
// be one the printer prints and its first bytes that format's signature.
#pragma once

#include <pappl/pappl.h>

#include <cstddef>

// PAPPL's MIME callback (papplSystemSetMIMECallback): the printable format
// of an application/octet-stream document by its first bytes, or nullptr.
// PAPPL asks only when its own list of signatures found none.
const char* DetectDocumentFormat(const unsigned char* header, size_t headersize, void* data);

// True when PAPPL's document check of Print-Job, Send-Document, Create-Job
// and Validate-Job goes through this program's (the start-up self-check);
// false after a message on standard error.
bool DocumentCheckIsActive();
