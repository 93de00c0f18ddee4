// vxprinter's MIME filters for the documents it renders: the job's output
// side started, the document's signature checked, the document rendered
// through the shared rendering flow into it under the server's limits, and
// a failure over a limit reported as such.
#include "document_filter.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "app_context.h"
#include "child_process.h"
#include "descriptor.h"
#include "document_format.h"
#include "document_scan.h"
#include "image_render_command.h"
#include "job_choices.h"
#include "job_output.h"
#include "pdf_layout.h"
#include "raster_filter_command.h"
#include "render_failure.h"
#include "render_pipeline.h"
#include "renderer_choice.h"
#include "renderer_messages.h"

namespace {

struct OptionsDeleter {
  void operator()(pappl_pr_options_t* pOptions) const { papplJobDeletePrintOptions(pOptions); }
};
using PrintOptions = std::unique_ptr<pappl_pr_options_t, OptionsDeleter>;

// True when the file begins with the format's signature. ghostscript runs
// a file that begins with "%PDF-" as PDF: its "run" takes a file for
// PostScript when it begins with "%!" or "%%", and otherwise for PDF when
// "%PDF-" is among its first 1024 bytes with no "%!PS" before it, which a
// file that begins with "%PDF-" always passes; PostScript never reaches it.
bool BeginsAsItsFormat(const char* pszPath, DocumentFormat eFormat) {
  Descriptor file(open(pszPath, O_RDONLY | O_CLOEXEC));
  uint8_t aStart[kSignatureBytes] = {};
  size_t nRead = 0;
  while (file.Valid() && nRead < sizeof aStart) {
    const ssize_t n = read(file.Get(), aStart + nRead, sizeof aStart - nRead);
    if (n <= 0) break;
    nRead += static_cast<size_t>(n);
  }
  return MatchSignature(eFormat, aStart, nRead) == SignatureMatch::kMatch;
}

// The renderers' limits. AddressSanitizer reserves terabytes of address
// space for its shadow memory, so a sanitized build of the image renderer
// cannot run under an address space limit: it keeps to the memory limit by
// its own count from the image's header, which every build of it does.
ProcessLimits RendererLimits(const ServerOptions& options, bool bImage) {
  ProcessLimits limits;
  limits.nCpuSeconds = options.nCpuTimeLimit;
#if defined(__SANITIZE_ADDRESS__)
  if (bImage) return limits;
#else
  (void)bImage;
#endif
  limits.nAddressSpaceBytes = uint64_t{options.nMemoryLimit} << 20;
  return limits;
}

// What to render: the document's setup, its renderer and its limits.
RenderJob MakeRenderJob(JobOutput* pOutput, const AppContext& context, const char* pszDocument,
                        DocumentFormat eFormat, const pappl_pr_options_t& options) {
  RenderJob job;
  job.stSetup.strGhostscript = context.strGhostscript;
  job.stSetup.strDocument = pszDocument;
  job.stSetup.nWidth = pOutput->Width();
  job.stSetup.nHeight = pOutput->Height();
  job.vEnvironment = RendererEnvironment(pOutput->DirectoryPath());
  job.bDuplex = pOutput->Duplex();
  const bool bImage = eFormat != DocumentFormat::kPdf;
  job.stLimits = RendererLimits(context.options, bImage);
  job.nRenderers = bImage ? 1 : RenderersForDocument(pszDocument);
  if (bImage) {
    job.fnBuildCommand = [&context, eFormat, &options](const RenderSetup& setup) {
      return BuildImageRenderCommand(context.strImageRenderer, eFormat, setup, options,
                                     context.options);
    };
  }
  return job;
}

// Renders every copy of the document into pwgfilter's input through the
// rendering flow that the CUPS filter uses; a failure is reported on the
// job (Finish then fails it), a cancel is seen through the output's flag.
void RenderCopies(JobOutput* pOutput, const AppContext& context, const char* pszDocument,
                  DocumentFormat eFormat, const pappl_pr_options_t& options,
                  const StandardJobOptions& choices) {
  RendererMessages messages;
  if (!messages.Start()) {
    pOutput->Fail("Cannot create a pipe");
    return;
  }
  RenderJob job = MakeRenderJob(pOutput, context, pszDocument, eFormat, options);
  job.nMessagesFd = messages.WriteFd();
  const bool bCollate = choices.eCollate == StandardJobOptions::Collate::kCollated;
  job.nCopies = bCollate ? choices.nCopies : 1;
  std::string strFlowError;
  RenderEvents events;
  events.onError = [&strFlowError](const std::string& strWhy) { strFlowError = strWhy; };
  const RenderOutcome outcome =
      RenderDocument(job, pOutput->InputFd(), pOutput->CancelFlag(), events);
  messages.Finish();
  if (outcome.bOutputClosed) {
    pOutput->InputClosed(outcome.strOutputError);
  } else if (outcome.result == PumpResult::kFailed) {
    RenderFailure failure;
    failure.strFlowError = strFlowError;
    failure.nRendererStatus = outcome.nRendererStatus;
    failure.strRendererError = messages.LastError();
    failure.bOutOfMemory = messages.OutOfMemory();
    pOutput->Fail(RenderFailureMessage(failure, context.options));
  } else if (outcome.result == PumpResult::kDone && outcome.nPagesBegun == 0 &&
             messages.PagesNotDrawn() > 0) {
    pOutput->Fail(PagesNotDrawnMessage(context.options));
  }
}

// A PDF document laid out on the job's paper (the document itself in a
// build without pdftopdf); its pages times the copies are the job's
// impressions when the laid-out file shows its page count. False after a
// failure on the output, or when the job was cancelled meanwhile.
bool LayOutDocument(pappl_job_t* pJob, JobOutput* pOutput, const AppContext& context,
                    const ModelOffer& offer, const pappl_pr_options_t& options,
                    const StandardJobOptions& choices, std::string* pstrDocument) {
  const PdfLayout layout = LayoutForJob(pJob, options, choices, offer);
  if (!LayOutPdf(pOutput, layout, offer, RendererLimits(context.options, false), *pstrDocument,
                 pstrDocument)) {
    return false;
  }
  const int64_t nPages = ScanDocument(*pstrDocument).nPages;
  if (nPages > 0 && nPages <= INT32_MAX / std::max(choices.nCopies, 1)) {
    papplJobSetImpressions(pJob, static_cast<int>(nPages) * std::max(choices.nCopies, 1));
  }
  return true;
}

}  // namespace

bool PrintRenderedDocument(pappl_job_t* job, pappl_device_t* device, void* data) {
  const AppContext& context = *static_cast<const AppContext*>(data);
  pappl_pr_driver_data_t driverData;
  papplPrinterGetDriverData(papplJobGetPrinter(job), &driverData);
  const ModelDriver* pDriver = static_cast<const ModelDriver*>(driverData.extension);
  if (pDriver == nullptr) {
    papplJobSetMessage(job, "The printer has no model driver");
    return false;
  }
  // A job cancelled before it started has no document any more.
  const char* pszDocument = papplJobGetFilename(job);
  if (pszDocument == nullptr) return papplJobIsCanceled(job);
  DocumentFormat eFormat;
  const char* pszFormat = papplJobGetFormat(job);
  if (pszFormat == nullptr || !FormatOfMimeType(pszFormat, &eFormat) ||
      eFormat == DocumentFormat::kPwgRaster || eFormat == DocumentFormat::kAppleRaster) {
    papplJobSetMessage(job, "%s", UnsupportedFormatMessage(pszFormat).c_str());
    return false;
  }
  if (!BeginsAsItsFormat(pszDocument, eFormat)) {
    const std::string strWhy = MislabelledMessage(eFormat);
    papplJobSetMessage(job, "%s", strWhy.c_str());
    papplLogJob(job, PAPPL_LOGLEVEL_ERROR, "%s", strWhy.c_str());
    return false;
  }
  PrintOptions options(papplJobCreatePrintOptions(job, 0, true));
  if (!options) {
    papplJobSetMessage(job, "Out of memory for the job's options");
    return false;
  }
  const StandardJobOptions choices =
      ChoicesForJob(job, *options, pDriver->offer, PageSource::kDocument);
  JobOutput output(job, device, context, *pDriver);
  if (!output.Start(choices)) return false;
  std::string strDocument = pszDocument;
  if (eFormat == DocumentFormat::kPdf &&
      !LayOutDocument(job, &output, context, pDriver->offer, *options, choices, &strDocument)) {
    return output.Finish();
  }
  RenderCopies(&output, context, strDocument.c_str(), eFormat, *options, choices);
  return output.Finish();
}
