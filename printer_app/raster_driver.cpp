// The raster callbacks: the pages of a PWG or Apple raster stream, each
// checked before PAPPL reads its rows, fitted to the page image and handed
// to the job output in its turn. (JPEG and PNG documents are rendered by
// the image filter instead.)
#include "raster_driver.h"

#include <memory>
#include <vector>

#include "app_context.h"
#include "back_side_page.h"
#include "job_choices.h"
#include "job_output.h"
#include "raster_page.h"
#include "stream_request.h"

namespace {

// One raster job: its output, the page being read and the row being built.
struct RasterJob {
  std::unique_ptr<JobOutput> output;
  std::vector<uint8_t> row;  // one output row, RGB
  RasterPageLayout layout;   // the current page's
  unsigned nRowsRead = 0;    // rows of the current page received so far
  unsigned nPage = 0;        // the current page's number, from 1
  bool bStarted = false;     // the output started (at the first page, whose colour it takes)
  std::unique_ptr<TurnedPage> turned;  // the current page, when a turned back side
  bool bStopped = false;     // a callback of this driver stopped the job
};

// A callback's false: this driver stopped the job.
bool Stop(RasterJob* pRaster) {
  pRaster->bStopped = true;
  return false;
}

RasterJob* JobData(pappl_job_t* job) {
  return static_cast<RasterJob*>(papplJobGetData(job));
}

const ModelDriver* DriverOf(pappl_job_t* job) {
  pappl_pr_driver_data_t data;
  papplPrinterGetDriverData(papplJobGetPrinter(job), &data);
  return static_cast<const ModelDriver*>(data.extension);
}

// The output starts at the first page (StartOutput).
bool StartJob(pappl_job_t* job, pappl_pr_options_t*, pappl_device_t* device) {
  const ModelDriver* pDriver = DriverOf(job);
  if (pDriver == nullptr) {
    papplJobSetMessage(job, "The printer has no model driver");
    return false;
  }
  if (!IsRasterStreamFormat(papplJobGetFormat(job))) {
    papplJobSetMessage(job, "Only raster streams are printed through the raster driver");
    return false;
  }
  auto pRaster = std::make_unique<RasterJob>();
  pRaster->output = std::make_unique<JobOutput>(job, device, *pDriver->pContext, *pDriver);
  papplJobSetData(job, pRaster.release());
  return true;
}

// Starts the job's output at its first page, whose header tells whether the
// stream is grey (a job without print-color-mode then prints grey).
bool StartOutput(pappl_job_t* job, const pappl_pr_options_t& options, const ModelDriver& driver,
                 RasterJob* pRaster) {
  pRaster->bStarted = true;
  const StandardJobOptions choices = ChoicesForJob(job, options, driver.offer, PageSource::kStream,
                                                   RasterPageColor(options.header));
  if (!pRaster->output->Start(choices)) return false;
  pRaster->row.assign(static_cast<size_t>(pRaster->output->Width()) * 3, 0xFF);
  return true;
}

// PAPPL calls this before it allocates the page's row buffer: a page that
// does not pass the check stops the job here. PAPPL gives the client's
// header for every page the driver can print (8 bits per colour).
bool StartPage(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t*, unsigned) {
  RasterJob* pRaster = JobData(job);
  if (pRaster == nullptr) return false;
  const ModelDriver* pDriver = DriverOf(job);
  if (!pRaster->bStarted && !StartOutput(job, *options, *pDriver, pRaster)) return Stop(pRaster);
  RasterPageLimits limits;
  limits.nDpi = static_cast<unsigned>(pDriver->offer.nDpi);
  limits.nMaxPixels = pDriver->pContext->options.nImageSizeLimit;
  std::string strError;
  if (!CheckRasterPage(options->header, limits, &pRaster->layout, &strError)) {
    pRaster->output->Fail(strError);
    return Stop(pRaster);
  }
  pRaster->nRowsRead = 0;
  ++pRaster->nPage;
  pRaster->turned.reset();
  if (IsTurnedBackSide((options->sides & PAPPL_SIDES_TWO_SIDED_LONG_EDGE) != 0, pRaster->nPage)) {
    pRaster->turned = std::make_unique<TurnedPage>(pRaster->layout, pRaster->row.size() / 3,
                                                   static_cast<size_t>(pRaster->output->Height()));
  }
  return pRaster->output->BeginPage() || Stop(pRaster);
}

// PAPPL's row buffer holds the header's bytes per line, which the page
// check has tied to its width.
bool WriteLine(pappl_job_t* job, pappl_pr_options_t*, pappl_device_t*, unsigned,
               const unsigned char* line) {
  RasterJob* pRaster = JobData(job);
  if (pRaster == nullptr) return false;
  ++pRaster->nRowsRead;
  if (pRaster->turned) {
    pRaster->turned->AddRow(line, pRaster->layout.nBytesPerLine);
    return true;
  }
  FitRasterRow(pRaster->layout, line, pRaster->layout.nBytesPerLine, pRaster->row.data(),
               pRaster->row.size() / 3);
  return pRaster->output->WriteRow(pRaster->row.data());
}

// PAPPL ends a page whose rows ran out early as if it were whole (it pads
// it and goes on): such a page fails the job.
bool EndPage(pappl_job_t* job, pappl_pr_options_t*, pappl_device_t*, unsigned) {
  RasterJob* pRaster = JobData(job);
  if (pRaster == nullptr) return false;
  if (papplJobIsCanceled(job)) return true;
  if (pRaster->nRowsRead < pRaster->layout.nHeight) {
    pRaster->output->Fail("The raster stream ends in page " + std::to_string(pRaster->nPage) +
                          " after " + std::to_string(pRaster->nRowsRead) + " of its " +
                          std::to_string(pRaster->layout.nHeight) + " rows");
    return Stop(pRaster);
  }
  if (pRaster->turned) {
    for (int y = 0; y < pRaster->output->Height(); ++y) {
      if (!pRaster->output->WriteRow(pRaster->turned->Row(static_cast<size_t>(y))))
        return Stop(pRaster);
    }
    pRaster->turned.reset();
  }
  return pRaster->output->EndPage() || Stop(pRaster);
}

// PAPPL stops a job itself for a page header it refuses before StartPage
// sees it (no size, colour planes in bands, ...): the job ends in its
// cancelled form, with the message its log line gave it (job_log.h).
bool EndJob(pappl_job_t* job, pappl_pr_options_t*, pappl_device_t*) {
  std::unique_ptr<RasterJob> pRaster(JobData(job));
  papplJobSetData(job, nullptr);
  if (!pRaster) return false;
  if (papplJobGetState(job) == IPP_JSTATE_ABORTED && !pRaster->bStopped) {
    const char* pszWhy = papplJobGetMessage(job);
    pRaster->output->Fail(pszWhy != nullptr ? pszWhy : "The raster stream cannot be printed");
  }
  return pRaster->output->Finish();
}

}  // namespace

void SetRasterCallbacks(pappl_pr_driver_data_t* pData) {
  pData->rstartjob_cb = StartJob;
  pData->rstartpage_cb = StartPage;
  pData->rwriteline_cb = WriteLine;
  pData->rendpage_cb = EndPage;
  pData->rendjob_cb = EndJob;
}
