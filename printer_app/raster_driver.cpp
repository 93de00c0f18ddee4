// The raster callbacks: pages PAPPL decodes (PWG and Apple raster, JPEG,
// PNG) fitted to the page image and handed to the job output in its turn.
#include "raster_driver.h"

#include <cstring>
#include <memory>
#include <vector>

#include "app_context.h"
#include "job_choices.h"
#include "job_output.h"
#include "stream_request.h"

namespace {

// One raster job: its turn at the device (ended after its output), its
// output, how its pages arrive and the row being built.
struct RasterJob {
  std::unique_ptr<JobTurn> turn;
  std::unique_ptr<JobOutput> output;
  PageSource source = PageSource::kStream;
  std::vector<uint8_t> row;  // one output row, RGB
  unsigned nInWidth = 0;     // the current page's pixels per row
  bool bGrey = false;        // 8-bit grey (else 24-bit RGB)
  bool bBlackIsZero = true;  // grey value 0 is black (else device black, 0 = white)
};

RasterJob* JobData(pappl_job_t* job) {
  return static_cast<RasterJob*>(papplJobGetData(job));
}

const ModelDriver* DriverOf(pappl_job_t* job) {
  pappl_pr_driver_data_t data;
  papplPrinterGetDriverData(papplJobGetPrinter(job), &data);
  return static_cast<const ModelDriver*>(data.extension);
}

bool StartJob(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t* device) {
  const ModelDriver* pDriver = DriverOf(job);
  if (pDriver == nullptr) return false;
  auto pRaster = std::make_unique<RasterJob>();
  const char* pszFormat = papplJobGetFormat(job);
  const bool bStream = IsRasterStreamFormat(pszFormat);
  pRaster->source = bStream ? PageSource::kStream : PageSource::kImage;
  // Streams are read on the client's thread; images on the job's own.
  pRaster->turn = std::make_unique<JobTurn>(pDriver->pContext->pQueue, job, !bStream);
  pRaster->output = std::make_unique<JobOutput>(job, device, *pDriver->pContext, *pDriver);
  if (!pRaster->output->Start(ChoicesForJob(job, *options, pDriver->offer, pRaster->source))) {
    return false;
  }
  pRaster->row.assign(static_cast<size_t>(pRaster->output->Width()) * 3, 0xFF);
  papplJobSetData(job, pRaster.release());
  return true;
}

bool StartPage(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t*, unsigned) {
  RasterJob* pRaster = JobData(job);
  if (pRaster == nullptr) return false;
  const cups_page_header2_t& header = options->header;
  JobOutput& output = *pRaster->output;
  const bool bGrey = header.cupsBitsPerPixel == 8 && header.cupsBitsPerColor == 8;
  const bool bRgb = header.cupsBitsPerPixel == 24 && header.cupsBitsPerColor == 8;
  if (!bGrey && !bRgb) {
    output.Fail("Unsupported raster page: " + std::to_string(header.cupsBitsPerPixel) +
                " bits per pixel");
    return false;
  }
  if (header.HWResolution[0] != header.HWResolution[1] ||
      static_cast<int>(header.HWResolution[0]) != DriverOf(job)->offer.nDpi) {
    output.Fail("Unsupported raster resolution " + std::to_string(header.HWResolution[0]) + "x" +
                std::to_string(header.HWResolution[1]) + " dpi");
    return false;
  }
  pRaster->nInWidth = header.cupsWidth;
  pRaster->bGrey = bGrey;
  pRaster->bBlackIsZero = header.cupsColorSpace != CUPS_CSPACE_K;
  // An image printed duplex: each copy starts on a sheet of its own, with
  // pwgfilter's white back where the sheet before has a front only.
  if (pRaster->source == PageSource::kImage && output.Duplex() && output.PagesBegun() > 0 &&
      !output.SendNewSheet()) {
    return false;
  }
  return output.BeginPage();
}

// Fits a row to the page image width: cut at the right, white beyond the
// row's end; grey becomes RGB.
bool WriteLine(pappl_job_t* job, pappl_pr_options_t*, pappl_device_t*, unsigned,
               const unsigned char* line) {
  RasterJob* pRaster = JobData(job);
  if (pRaster == nullptr) return false;
  const size_t nOut = pRaster->row.size() / 3;
  const size_t nCopy = std::min<size_t>(nOut, pRaster->nInWidth);
  uint8_t* pRow = pRaster->row.data();
  if (pRaster->bGrey) {
    for (size_t x = 0; x < nCopy; ++x) {
      const uint8_t nValue = pRaster->bBlackIsZero ? line[x] : static_cast<uint8_t>(255 - line[x]);
      pRow[3 * x] = pRow[3 * x + 1] = pRow[3 * x + 2] = nValue;
    }
  } else {
    std::memcpy(pRow, line, nCopy * 3);
  }
  std::memset(pRow + nCopy * 3, 0xFF, (nOut - nCopy) * 3);
  return pRaster->output->WriteRow(pRow);
}

bool EndPage(pappl_job_t* job, pappl_pr_options_t*, pappl_device_t*, unsigned) {
  RasterJob* pRaster = JobData(job);
  if (pRaster == nullptr) return false;
  if (papplJobIsCanceled(job)) return true;
  return pRaster->output->EndPage();
}

bool EndJob(pappl_job_t* job, pappl_pr_options_t*, pappl_device_t*) {
  std::unique_ptr<RasterJob> pRaster(JobData(job));
  papplJobSetData(job, nullptr);
  if (!pRaster) return false;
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
