// The CUPS filter's run: queue and model read, document saved, options
// resolved into the job's settings file, pages rendered into pwgfilter, and
// the outcome reported to CUPS.
#include "filter_job.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "child_process.h"
#include "descriptor.h"
#include "job_directory.h"
#include "job_geometry.h"
#include "job_request.h"
#include "job_settings_file.h"
#include "model_offer.h"
#include "ppd_constraints.h"
#include "ppd_info.h"
#include "prepared_document.h"
#include "raster_filter_command.h"
#include "render_pipeline.h"
#include "renderer_choice.h"
#include "write_all.h"

namespace {

constexpr char kUsage[] = "Usage: %s job-id user title copies options [file]\n";
// How long pwgfilter may take to end once asked to (SIGTERM) before it is
// killed.
constexpr int kStopGraceMillis = 20000;
// Step of the wait for pwgfilter's end, in which a cancel request is seen.
constexpr int kFinishPollMillis = 50;
// pwgfilter's exit status for a job whose output could not be written.
constexpr int kPrintingFailed = 10;

int Fail(const std::string& strWhy) {
  std::fprintf(stderr, "ERROR: %s\n", strWhy.c_str());
  return 1;
}

// A job's options as libcups parses them, freed with the owner.
class CupsOptions {
 public:
  explicit CupsOptions(const char* pszOptions)
      : m_nCount(cupsParseOptions(pszOptions, 0, &m_pOptions)) {}
  ~CupsOptions() { cupsFreeOptions(m_nCount, m_pOptions); }
  CupsOptions(const CupsOptions&) = delete;
  CupsOptions& operator=(const CupsOptions&) = delete;

  int Count() const { return m_nCount; }
  cups_option_t* Get() const { return m_pOptions; }

 private:
  cups_option_t* m_pOptions = nullptr;
  int m_nCount;
};

// The settings the job gives the settings tool, for the print system's log.
void LogSettingPairs(const std::vector<SettingPair>& pairs) {
  std::string strLine;
  for (const SettingPair& pair : pairs) strLine += " " + pair.strSwitch + " " + pair.strValue;
  std::fprintf(stderr, "DEBUG: job settings:%s\n", strLine.c_str());
}

// Copies standard input into strPath, so that the renderer can seek in the
// document and read it once per collated copy.
bool SaveStandardInput(const std::string& strPath) {
  Descriptor target(open(strPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
  return target.Get() >= 0 && CopyAll(STDIN_FILENO, target.Get()) && target.Close();
}

// The reason of a failed job for pwgfilter's exit status: its own "ERROR: "
// lines have said what went wrong.
std::string RasterFilterFailure(int nStatus) {
  if (nStatus == kPrintingFailed) return "The printer job could not be written";
  return "pwgfilter ended with status " + std::to_string(nStatus);
}

class CupsFilterJob {
 public:
  CupsFilterJob(const FilterPaths& paths, const volatile sig_atomic_t* pnCancel)
      : m_paths(paths), m_pnCancel(pnCancel) {}

  int Run(int argc, char* argv[]);

 private:
  int Prepare(int argc, char* argv[]);
  int Print(const std::string& strUser, const std::string& strTitle);
  RenderOutcome Render();
  void Cancel();
  bool RasterFilterEnded(int nMillis = 0);
  int FinishPrint(const RenderOutcome& outcome);

  const FilterPaths& m_paths;
  const volatile sig_atomic_t* m_pnCancel;
  PpdInfo m_ppd;
  JobRequest m_request;
  JobDirectory m_directory;
  std::string m_strDocument;
  std::string m_strRcPath;
  ModelOffer m_offer;
  JobGeometry m_geometry;
  ChildProcess m_rasterFilter;
  Descriptor m_rasterInput;
  int m_nPagesSent = 0;
  bool m_bCancelled = false;
  int m_nRasterStatus = -1;  // pwgfilter's exit status once it has ended
};

int CupsFilterJob::Run(int argc, char* argv[]) {
  if (argc < 6 || argc > 7) {
    std::fprintf(stderr, kUsage, argc > 0 ? argv[0] : "pdftovxpwg");
    return 1;
  }
  int nStatus = Prepare(argc, argv);
  if (nStatus == 0 && !*m_pnCancel) nStatus = Print(argv[2], argv[3]);
  // A failed job keeps its reason; the printer's own status message, which
  // cupsd keeps after a job with errors, is emptied.
  if (nStatus != 0) std::fputs("INFO: \n", stderr);
  return nStatus;
}

// Everything before the first page: queue, model, document, options,
// settings, geometry.
int CupsFilterJob::Prepare(int argc, char* argv[]) {
  std::string strError;
  const char* pszPpd = std::getenv("PPD");
  if (!ReadPpdInfo(pszPpd, &m_ppd, &strError)) return Fail(strError);
  if (!ReadModelOffer(m_paths.pszPrintersDir, m_ppd.strModel, &m_offer, &strError)) {
    return Fail("Cannot read the files of the " + m_ppd.strModel + ": " + strError);
  }
  if (!m_directory.Create()) return Fail("Cannot create the job's temporary directory");
  m_strDocument = argc == 7 ? argv[6] : m_directory.FilePath("document");
  if (argc == 6 && !SaveStandardInput(m_strDocument)) return Fail("Cannot save the document");
  const CupsOptions options(argv[5]);
  if (!ResolveJobRequest(argv[4], options.Count(), options.Get(), m_ppd, m_offer,
                         ReadPreparedDocument(m_strDocument), &m_request, &strError) ||
      !ApplyPpdConstraints(pszPpd, &m_request, &strError)) {
    return Fail(strError);
  }
  for (const std::string& strWarning : m_request.warnings) {
    std::fprintf(stderr, "WARNING: %s\n", strWarning.c_str());
  }
  std::vector<SettingPair> pairs;
  if (!JobRequestPairs(m_request, m_offer, &pairs, &strError)) return Fail(strError);
  LogSettingPairs(pairs);
  m_strRcPath = m_directory.FilePath("settings");
  SettingPair refused;
  if (!MakeJobSettingsFile(m_paths, m_ppd.strModel, m_strRcPath, pairs, &refused, &strError)) {
    const std::string strAsked = AskedForSwitch(m_request, refused.strSwitch);
    return Fail(strAsked.empty()
                    ? strError
                    : strAsked + " is refused by the function list of the " + m_ppd.strModel);
  }
  if (!ReadJobGeometry(m_strRcPath, m_offer, &m_geometry, &strError)) {
    return Fail(strError);
  }
  return 0;
}

int CupsFilterJob::Print(const std::string& strUser, const std::string& strTitle) {
  Descriptor rasterRead;
  if (!MakePipe(&rasterRead, &m_rasterInput)) return Fail("Cannot create a pipe");
  const RasterFilterCommand command = BuildRasterFilterCommand(
      m_offer, m_strRcPath, m_directory.Path(), strUser, strTitle, m_request.strHoldKey);
  if (!m_rasterFilter.Start(m_paths.pszPwgfilter, command.argv, command.environment,
                            rasterRead.Get(), -1, -1)) {
    return Fail("Cannot start pwgfilter");
  }
  rasterRead.Close();
  return FinishPrint(Render());
}

// Renders the document into pwgfilter's input. Uncollated copies come from
// pwgfilter's spool, so the document is rendered once; collated copies are
// whole documents, since pwgfilter emits each page it is given once.
RenderOutcome CupsFilterJob::Render() {
  RenderJob job;
  job.stSetup.strGhostscript = m_paths.pszGhostscript;
  job.stSetup.strDocument = m_strDocument;
  job.stSetup.nWidth = m_geometry.nWidth;
  job.stSetup.nHeight = m_geometry.nHeight;
  job.stSetup.bFitToPage = m_request.bFitToPage;
  job.vEnvironment = RendererEnvironment(m_directory.Path());
  job.nRenderers = RenderersForDocument(m_strDocument);
  std::fprintf(stderr, job.nRenderers == 2 ? "DEBUG: 2 renderers, odd and even pages\n"
                                           : "DEBUG: 1 renderer\n");
  job.nCopies = m_request.bCollate ? m_request.nCopies : 1;
  job.bDuplex = m_geometry.bDuplex;
  // CUPS counts pages from "PAGE: <number> <copies>" lines.
  const int nCopiesPerPage = m_request.bCollate ? 1 : m_request.nCopies;
  RenderEvents events;
  events.onPage = [this, nCopiesPerPage] {
    std::fprintf(stderr, "PAGE: %d %d\n", ++m_nPagesSent, nCopiesPerPage);
  };
  events.onError = [](const std::string& strWhy) {
    std::fprintf(stderr, "ERROR: %s\n", strWhy.c_str());
  };
  RenderOutcome outcome = RenderDocument(job, m_rasterInput.Get(), m_pnCancel, events);
  // pwgfilter that stopped reading is ending and says why; otherwise the
  // rendering does.
  if (outcome.bOutputClosed && !RasterFilterEnded(kStopGraceMillis)) {
    std::fprintf(stderr, "ERROR: %s\n", outcome.strOutputError.c_str());
  }
  return outcome;
}

// True when pwgfilter has ended, waiting up to nMillis milliseconds for it;
// its status is then in m_nRasterStatus.
bool CupsFilterJob::RasterFilterEnded(int nMillis) {
  if (!m_rasterFilter.Running()) return true;
  int nStatus = -1;
  if (!m_rasterFilter.WaitFor(nMillis, &nStatus)) return false;
  m_nRasterStatus = nStatus;
  return true;
}

// Passes a termination request on to pwgfilter, which ends the job with the
// cancel sequence wherever the request finds it; it gets a grace period
// before it is killed.
void CupsFilterJob::Cancel() {
  m_bCancelled = true;
  if (m_rasterFilter.Running()) m_nRasterStatus = m_rasterFilter.Stop(kStopGraceMillis);
}

// Ends the input of pwgfilter and collects its status. A termination
// request while pwgfilter still works on the last pages is passed on as
// well. Before its first page pwgfilter ends on SIGTERM at once, having
// written nothing: that too is a clean cancel.
int CupsFilterJob::FinishPrint(const RenderOutcome& outcome) {
  PumpResult result = outcome.result;
  if (result == PumpResult::kFailed) {
    // The pages stopped in the middle (the reason is reported): pwgfilter
    // ends the job as cancelled instead of filling the page up. pwgfilter
    // that had stopped on its own failed the job itself.
    if (RasterFilterEnded() && m_nRasterStatus != 0) {
      return Fail(RasterFilterFailure(m_nRasterStatus));
    }
    Cancel();
    return 1;
  }
  if (result == PumpResult::kDone) {
    m_rasterInput.Close();
    // pwgfilter now writes the last pages at the pace the printer takes
    // them, which has no fixed limit; each step of the wait is short, so a
    // cancel request is passed on at once.
    while (!RasterFilterEnded(kFinishPollMillis)) {
      if (*m_pnCancel) {
        result = PumpResult::kCancelled;
        break;
      }
    }
    if (result != PumpResult::kCancelled) {
      if (m_nRasterStatus != 0) return Fail(RasterFilterFailure(m_nRasterStatus));
      return 0;
    }
  }
  if (!m_bCancelled) Cancel();
  const bool bEndedUnstarted = outcome.nPagesBegun == 0 && m_nRasterStatus == 128 + SIGTERM;
  if (m_nRasterStatus != 0 && !bEndedUnstarted) {
    return Fail("pwgfilter did not end the cancelled job cleanly");
  }
  std::fprintf(stderr, "INFO: Job cancelled\n");
  return 0;
}

}  // namespace

int RunCupsFilter(const FilterPaths& paths, int argc, char* argv[],
                  const volatile sig_atomic_t* pnCancel) {
  CupsFilterJob job(paths, pnCancel);
  return job.Run(argc, argv);
}
