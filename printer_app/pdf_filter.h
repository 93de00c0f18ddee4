// PDF documents: rendered with ghostscript as the CUPS filter renders them,
// the pages pumped into pwgfilter, copies and collation made here.
#pragma once

#include <pappl/pappl.h>

// PAPPL's MIME filter callback for application/pdf (data: the AppContext).
// Uncollated copies come from pwgfilter's spool (the document is rendered
// once); collated copies are the document rendered once per copy, each duplex
// copy after the first on a new sheet. False after a message on the job when
// the job could not be printed.
bool PrintPdfDocument(pappl_job_t* job, pappl_device_t* device, void* data);
