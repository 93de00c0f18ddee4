// vxprinter's MIME filter for PDF: the job's output side started, the
// document rendered through the shared rendering flow into it.
#include "pdf_filter.h"

#include <fcntl.h>

#include <memory>
#include <string>

#include "app_context.h"
#include "child_process.h"
#include "descriptor.h"
#include "job_choices.h"
#include "job_output.h"
#include "raster_filter_command.h"
#include "render_pipeline.h"
#include "renderer_choice.h"

namespace {

struct OptionsDeleter {
  void operator()(pappl_pr_options_t* pOptions) const { papplJobDeletePrintOptions(pOptions); }
};

// Renders every copy of the document into pwgfilter's input through the
// rendering flow that the CUPS filter uses; a failure is reported on the
// job (Finish then fails it), a cancel is seen through the output's flag.
void RenderCopies(pappl_job_t* pJob, JobOutput* pOutput, const AppContext& context,
                  const char* pszDocument, const StandardJobOptions& choices) {
  Descriptor devNull(open("/dev/null", O_WRONLY | O_CLOEXEC));
  RenderJob job;
  job.setup.strGhostscript = context.strGhostscript;
  job.setup.strDocument = pszDocument;
  job.setup.nWidth = pOutput->Width();
  job.setup.nHeight = pOutput->Height();
  job.environment = RendererEnvironment(pOutput->DirectoryPath());
  job.nMessagesFd = devNull.Get();
  job.nRenderers = RenderersForDocument(pszDocument);
  const bool bCollate = choices.eCollate == StandardJobOptions::Collate::kCollated;
  job.nCopies = bCollate ? choices.nCopies : 1;
  job.bDuplex = pOutput->Duplex();
  RenderEvents events;
  events.onPage = [pJob] { papplJobSetImpressionsCompleted(pJob, 1); };
  events.onError = [pOutput](const std::string& strWhy) { pOutput->Fail(strWhy); };
  const RenderOutcome outcome =
      RenderDocument(job, pOutput->InputFd(), pOutput->CancelFlag(), events);
  if (outcome.bOutputClosed) pOutput->Fail(outcome.strOutputError);
}

}  // namespace

bool PrintPdfDocument(pappl_job_t* job, pappl_device_t* device, void* data) {
  const AppContext& context = *static_cast<const AppContext*>(data);
  pappl_pr_driver_data_t driverData;
  papplPrinterGetDriverData(papplJobGetPrinter(job), &driverData);
  const ModelDriver* pDriver = static_cast<const ModelDriver*>(driverData.extension);
  if (pDriver == nullptr) return false;
  // A job cancelled before it started has no document any more.
  const char* pszDocument = papplJobGetFilename(job);
  if (pszDocument == nullptr) return papplJobIsCanceled(job);
  std::unique_ptr<pappl_pr_options_t, OptionsDeleter> options(
      papplJobCreatePrintOptions(job, 0, true));
  if (!options) return false;
  const StandardJobOptions choices =
      ChoicesForJob(job, *options, pDriver->offer, PageSource::kDocument);
  JobOutput output(job, device, context, *pDriver);
  if (!output.Start(choices)) return false;
  RenderCopies(job, &output, context, pszDocument, choices);
  return output.Finish();
}
