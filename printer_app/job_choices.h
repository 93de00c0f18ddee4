// A PAPPL job's standard options, as the job output takes them.
#pragma once

#include <pappl/pappl.h>

#include "model_offer.h"
#include "standard_job_options.h"

// How the pages of a job arrive.
enum class PageSource {
  kDocument,  // a document rendered here (PDF, JPEG, PNG): copies and collation made here
  kStream,    // PWG or Apple raster: the stream holds every copy
};

// What the first page of a raster stream is: grey or colour (unknown for
// documents, which the renderers make RGB).
enum class PageColor { kUnknown, kGrey, kColor };

// The colour of a raster page by its header: grey for one colour.
PageColor RasterPageColor(const cups_page_header2_t& header);

// The job's standard options: media, margins (zero margins ask for a
// borderless size; one the model lacks prints with margins, logged and
// said in the job's message), media-source, media-type, print-color-mode
// (monochrome for a stream of grey pages when the job asks for none or for
// "auto"; else the job's own value, else the printer's default), print-quality, sides, copies and
// multiple-document-handling (collated unless the job asks otherwise, as
// PAPPL advertises). Copies are 1 unless the source is a document.
StandardJobOptions ChoicesForJob(pappl_job_t* pJob, const pappl_pr_options_t& options,
                                 const ModelOffer& offer, PageSource source,
                                 PageColor firstPage = PageColor::kUnknown);
