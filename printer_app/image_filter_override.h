// vxprinter's filter for JPEG and PNG documents in place of PAPPL's own.
#pragma once

#include <pappl/pappl.h>

// Sets the filter that takes the place of PAPPL's JPEG and PNG filters in
// the systems created from now on. Call before papplSystemCreate.
void ReplaceImageFilters(pappl_mime_filter_cb_t cb, void* data);

// True when both of PAPPL's image filters (image/jpeg and image/png) of the
// systems created since ReplaceImageFilters were replaced (the start-up
// self-check); false after a message on standard error.
bool ImageFiltersReplaced();
