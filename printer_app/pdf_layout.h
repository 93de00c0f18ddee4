// The layout step of vxprinter's PDF jobs: cups-filters' pdftopdf places
// each page on the job's paper as CUPS does for a queue (auto-rotation,
// print-scaling, orientation-requested, page-ranges), under the server's
// limits, before ghostscript renders the result at the paper's size.
#pragma once

#include <pappl/pappl.h>

#include <string>

#include "child_process.h"
#include "model_offer.h"
#include "pdf_layout_command.h"
#include "standard_job_options.h"

class JobOutput;

// Where this build found pdftopdf; empty when it did not.
extern const char kPdftopdfPath[];

// The layout the job asks for: its paper as the model's PPD names it (the
// borderless size when the job is borderless), which gives pdftopdf the
// paper and printable area a CUPS queue of the model has (for a size the
// model does not describe: its PWG name and PAPPL's margins), its
// print-scaling (else the printer's default), orientation-requested when
// the job gives one, and its page-ranges.
PdfLayout LayoutForJob(pappl_job_t* pJob, const pappl_pr_options_t& options,
                       const StandardJobOptions& choices, const ModelOffer& offer);

// Lays out the document into the job's directory (pOutput's) with pdftopdf
// under the limits, with the model's PPD written there when the layout
// names a PPD page size. True with the laid-out PDF's path in *pstrLaidOut, or
// with the document's own path when this build has no pdftopdf or the
// document is pdftopdf's own output (a CUPS queue's job). False
// after pOutput->Fail (pdftopdf failed or ran too long), or when the job
// was cancelled meanwhile (pdftopdf is stopped).
bool LayOutPdf(JobOutput* pOutput, const PdfLayout& layout, const ModelOffer& offer,
               const ProcessLimits& limits, const std::string& strDocument,
               std::string* pstrLaidOut);
