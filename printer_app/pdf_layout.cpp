// PDF jobs laid out on their paper by pdftopdf before they are rendered.
#include "pdf_layout.h"

#include <fcntl.h>
#include <time.h>

#include <algorithm>
#include <fstream>

#include "descriptor.h"
#include "job_output.h"
#include "ppd_writer.h"
#include "prepared_document.h"
#include "raster_filter_command.h"
#include "standard_names.h"

#ifndef VX_PDFTOPDF_PATH
#define VX_PDFTOPDF_PATH ""
#endif

const char kPdftopdfPath[] = VX_PDFTOPDF_PATH;

namespace {

constexpr int kPollMillis = 100;
constexpr int kStopGraceMillis = 5000;
// pdftopdf's time on the clock: its processor time limit twice over, and
// at least this.
constexpr unsigned kMinWallSeconds = 60;

struct PrintScalingName {
  pappl_scaling_t scaling;
  const char* pszKeyword;
};
constexpr PrintScalingName kScalings[] = {
    {PAPPL_SCALING_AUTO, "auto"}, {PAPPL_SCALING_AUTO_FIT, "auto-fit"},
    {PAPPL_SCALING_FILL, "fill"}, {PAPPL_SCALING_FIT, "fit"},
    {PAPPL_SCALING_NONE, "none"},
};

const char* ScalingKeyword(pappl_scaling_t scaling) {
  for (const PrintScalingName& name : kScalings) {
    if (scaling == name.scaling) return name.pszKeyword;
  }
  return "auto";
}

// Hundredths of millimetres to points, rounded.
int HundredthsMmToPoints(int nValue) {
  return (nValue * 72 + 1270) / 2540;
}

// The job's paper: the model PPD's PageSize choice for it when the model
// offers it with its geometry, else PAPPL's margins in points.
void SetPaper(const pappl_media_col_t& media, const StandardJobOptions& choices,
              const ModelOffer& offer, PdfLayout* pLayout) {
  const PageSizeName* pName = FindPageSizeByPwg(choices.strMedia, choices.bBorderless);
  const auto it = pName != nullptr ? offer.papers.find(pName->pszItem) : offer.papers.end();
  if (it != offer.papers.end() && it->second.bHasArea && it->second.bHasDimension &&
      offer.pageSizes.Offers(pName->pszItem)) {
    pLayout->strPpdPageSize = pName->pszPpd;
    return;
  }
  const bool bBorderless = choices.bBorderless;
  pLayout->anMargins[0] = bBorderless ? 0 : HundredthsMmToPoints(media.left_margin);
  pLayout->anMargins[1] = bBorderless ? 0 : HundredthsMmToPoints(media.bottom_margin);
  pLayout->anMargins[2] = bBorderless ? 0 : HundredthsMmToPoints(media.right_margin);
  pLayout->anMargins[3] = bBorderless ? 0 : HundredthsMmToPoints(media.top_margin);
}

double SecondsSince(const timespec& start) {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec - start.tv_sec) +
         static_cast<double>(now.tv_nsec - start.tv_nsec) / 1e9;
}

// Waits for pdftopdf's end, watching the job's cancel flag and the clock.
// Its status; -1 when it was stopped.
int WaitForLayout(ChildProcess* pProcess, const volatile sig_atomic_t* pnCancel,
                  unsigned nWallSeconds) {
  timespec start;
  clock_gettime(CLOCK_MONOTONIC, &start);
  for (;;) {
    int nStatus = -1;
    if (pProcess->WaitFor(kPollMillis, &nStatus)) return nStatus;
    if (*pnCancel != 0 || SecondsSince(start) > nWallSeconds) {
      pProcess->Stop(kStopGraceMillis);
      return -1;
    }
  }
}

// Writes the model's PPD, as CUPS queues of the model have it, to strPath.
bool WriteModelPpd(const std::string& strPath, const ModelOffer& offer) {
  std::ofstream out(strPath, std::ios::out | std::ios::trunc);
  PpdSource source;
  source.strFilter = "pdftovxpwg";
  source.pOffer = &offer;
  WritePpd(out, source);
  out.close();
  return !out.fail();
}

}  // namespace

PdfLayout LayoutForJob(pappl_job_t* pJob, const pappl_pr_options_t& options,
                       const StandardJobOptions& choices, const ModelOffer& offer) {
  PdfLayout layout;
  layout.strMedia = choices.strMedia;
  SetPaper(options.media, choices, offer, &layout);
  layout.strScaling = ScalingKeyword(options.print_scaling);
  ipp_attribute_t* pOrientation = papplJobGetAttribute(pJob, "orientation-requested");
  if (pOrientation != nullptr) layout.nOrientation = ippGetInteger(pOrientation, 0);
  ipp_attribute_t* pRanges = papplJobGetAttribute(pJob, "page-ranges");
  for (int i = 0; i < ippGetCount(pRanges); ++i) {
    int nLast = 0;
    const int nFirst = ippGetRange(pRanges, i, &nLast);
    layout.ranges.emplace_back(nFirst, nLast);
  }
  return layout;
}

bool LayOutPdf(JobOutput* pOutput, const PdfLayout& layout, const ModelOffer& offer,
               const ProcessLimits& limits, const std::string& strDocument,
               std::string* pstrLaidOut) {
  // A CUPS client's pdftopdf has laid out its document for this printer's
  // media already: laid out again on the model's sizes in points, its
  // pages would move by a fraction of a pixel or shrink.
  if (kPdftopdfPath[0] == '\0' || ReadPreparedDocument(strDocument).bByPdftopdf) {
    *pstrLaidOut = strDocument;
    return true;
  }
  std::vector<std::string> added;
  if (!layout.strPpdPageSize.empty()) {
    const std::string strPpd = pOutput->DirectoryPath() + "/model.ppd";
    if (!WriteModelPpd(strPpd, offer)) {
      pOutput->Fail("Cannot write the model's PPD for pdftopdf");
      return false;
    }
    added.push_back("PPD=" + strPpd);
  }
  const std::string strLaidOut = pOutput->DirectoryPath() + "/laid-out.pdf";
  Descriptor file(open(strLaidOut.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
  Descriptor messages(open("/dev/null", O_WRONLY | O_CLOEXEC));
  if (!file.Valid()) {
    pOutput->Fail("Cannot create the laid-out document");
    return false;
  }
  const RenderCommand command = BuildPdfLayoutCommand(kPdftopdfPath, layout, strDocument);
  ChildProcess process;
  process.SetLimits(limits);
  const std::vector<std::string> environment = EditEnvironment(
      RendererEnvironment(pOutput->DirectoryPath()), {"PPD", "FINAL_CONTENT_TYPE"}, added);
  if (!process.Start(command.strProgram, command.argv, environment, -1, file.Get(),
                     messages.Get())) {
    pOutput->Fail("Cannot start pdftopdf");
    return false;
  }
  file.Close();
  const unsigned nWallSeconds = std::max(2 * limits.nCpuSeconds, kMinWallSeconds);
  const int nStatus = WaitForLayout(&process, pOutput->CancelFlag(), nWallSeconds);
  if (*pOutput->CancelFlag() != 0) return false;
  if (nStatus != 0) {
    pOutput->Fail(nStatus == CpuLimitStatus() || nStatus == -1
                      ? "pdftopdf could not lay out the document within the server's time limit"
                      : "pdftopdf could not lay out the document (status " +
                            std::to_string(nStatus) + ")");
    return false;
  }
  *pstrLaidOut = strLaidOut;
  return true;
}
