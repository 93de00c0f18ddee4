// Requests that send a raster stream: PAPPL prints PWG and Apple raster
// while it arrives instead of spooling it, and only when the printer does
// not hold new jobs.
#pragma once

#include <pappl/pappl.h>

// True for the document formats PAPPL prints while they arrive: PWG and
// Apple raster.
bool IsRasterStreamFormat(const char* pszFormat);

// True for a Print-Job or Send-Document request whose document is PWG or
// Apple raster, by its document-format or, for application/octet-stream or
// none, by its first bytes (as PAPPL types it).
bool SendsRasterStream(pappl_client_t* client);
