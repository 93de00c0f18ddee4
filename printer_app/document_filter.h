// The documents vxprinter renders itself: PDF with ghostscript, JPEG and
// PNG with the image renderer; each rendered under the server's limits in
// processes of its own, the pages pumped into pwgfilter, copies and
// collation made here.
#pragma once

#include <pappl/pappl.h>

// PAPPL's MIME filter callback for application/pdf, image/jpeg and
// image/png (data: the AppContext). The document must begin with its
// format's signature: ghostscript runs only PDF, which pdftopdf first lays
// out on the job's paper (pdf_layout.h). Uncollated copies come
// from pwgfilter's spool (the document is rendered once); collated copies
// are the document rendered once per copy, each duplex copy after the
// first on a new sheet. False after a message on the job when the job
// could not be printed: a renderer over a limit says which.
bool PrintRenderedDocument(pappl_job_t* job, pappl_device_t* device, void* data);
