// The CUPS filter's run: queue and model read, document saved, options
// resolved into the job's settings file, pages rendered into pwgfilter, and
// the outcome reported to CUPS.
#include "filter_job.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sstream>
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
#include "raster_filter_run.h"
#include "render_pipeline.h"
#include "renderer_choice.h"
#include "sheet_count.h"
#include "write_all.h"

namespace {

constexpr char kUsage[] = "Usage: %s job-id user title copies options [file]\n";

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

// The settings tool's messages, for the print system's log only.
void LogToolMessages(const std::string& strMessages) {
  std::istringstream lines(strMessages);
  std::string strLine;
  while (std::getline(lines, strLine)) {
    if (!strLine.empty()) std::fprintf(stderr, "DEBUG: settings tool: %s\n", strLine.c_str());
  }
}

class CupsFilterJob {
 public:
  CupsFilterJob(const FilterPaths& paths, const volatile sig_atomic_t* pnCancel, int nCancelWakeFd)
      : m_paths(paths), m_pnCancel(pnCancel), m_nCancelWakeFd(nCancelWakeFd) {}

  int Run(int argc, char* argv[]);

 private:
  int Prepare(int argc, char* argv[]);
  int Print(const std::string& strUser, const std::string& strTitle);
  RenderOutcome Render();
  int FinishPrint(const RenderOutcome& outcome);
  int FinishCancelled(const RenderOutcome& outcome, int nStatus);
  void ReportSheets(bool bComplete);

  const FilterPaths& m_paths;
  const volatile sig_atomic_t* m_pnCancel;
  int m_nCancelWakeFd;
  PpdInfo m_ppd;
  JobRequest m_request;
  JobDirectory m_directory;
  std::string m_strDocument;
  std::string m_strRcPath;
  ModelOffer m_offer;
  JobGeometry m_geometry;
  RasterFilterRun m_rasterFilter;
  int m_nPagesSent = 0;
  int m_nCupsdCount = 0;  // the count last reported on a "PAGE: total" line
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
  // A refusal names the option in the words the job used for it.
  for (SettingPair& pair : pairs) pair.strAsked = AskedForSwitch(m_request, pair.strSwitch);
  m_strRcPath = m_directory.FilePath("settings");
  std::string strToolMessages;
  if (!WriteJobSettingsFile(m_paths, m_ppd.strModel, m_strRcPath, pairs, &strToolMessages,
                            &strError)) {
    LogToolMessages(strToolMessages);
    return Fail(strError);
  }
  if (!ReadJobGeometry(m_strRcPath, m_offer, &m_geometry, &strError)) {
    return Fail(strError);
  }
  return 0;
}

int CupsFilterJob::Print(const std::string& strUser, const std::string& strTitle) {
  const RasterFilterCommand command = BuildRasterFilterCommand(
      m_offer, m_strRcPath, m_directory.Path(), strUser, strTitle, m_request.strHoldKey);
  // pwgfilter's output (the printer job) and messages go to CUPS as they are.
  std::string strError;
  if (!m_rasterFilter.Start(m_paths.pszPwgfilter, command, -1, -1, &strError)) {
    return Fail(strError);
  }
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
  RenderEvents events;
  events.onPage = [this] {
    ++m_nPagesSent;
    ReportSheets(false);
  };
  events.onError = [](const std::string& strWhy) {
    std::fprintf(stderr, "ERROR: %s\n", strWhy.c_str());
  };
  RenderOutcome outcome = RenderDocument(job, m_rasterFilter.InputFd(), m_pnCancel, events);
  if (outcome.result == PumpResult::kDone) ReportSheets(true);
  // pwgfilter that stopped reading is ending and says why; otherwise the
  // rendering does.
  if (outcome.bOutputClosed && !m_rasterFilter.EndedWithin(kStopGraceMillis)) {
    std::fprintf(stderr, "ERROR: %s\n", outcome.strOutputError.c_str());
  }
  return outcome;
}

// Tells cupsd the sheets so far on a "PAGE: total" line, once they grow.
void CupsFilterJob::ReportSheets(bool bComplete) {
  const SheetProgress progress{m_nPagesSent, m_request.nCopies, m_request.bCollate,
                               m_geometry.bDuplex, bComplete};
  const int nCount = CupsdCount(SheetsSoFar(progress), m_request.bCupsdHalvesCount);
  if (nCount <= m_nCupsdCount) return;
  m_nCupsdCount = nCount;
  std::fprintf(stderr, "PAGE: total %d\n", nCount);
}

// Ends the input of pwgfilter and collects its status. A termination
// request while pwgfilter still works on the last pages is passed on as
// well.
int CupsFilterJob::FinishPrint(const RenderOutcome& outcome) {
  if (outcome.result == PumpResult::kFailed) {
    // The pages stopped in the middle (the reason is reported): pwgfilter
    // ends the job as cancelled instead of filling the page up. pwgfilter
    // that had stopped on its own failed the job itself.
    if (m_rasterFilter.EndedWithin(0) && m_rasterFilter.Status() != 0) {
      return Fail(RasterFilterEndText(m_rasterFilter.Status()));
    }
    m_rasterFilter.Stop();
    return 1;
  }
  if (outcome.result == PumpResult::kCancelled) {
    return FinishCancelled(outcome, m_rasterFilter.Stop());
  }
  m_rasterFilter.CloseInput();
  const int nStatus = m_rasterFilter.WaitForEnd(m_pnCancel, m_nCancelWakeFd);
  if (*m_pnCancel) return FinishCancelled(outcome, nStatus);
  if (nStatus != 0) return Fail(RasterFilterEndText(nStatus));
  return 0;
}

// A job cancelled by a termination request, with pwgfilter's status.
int CupsFilterJob::FinishCancelled(const RenderOutcome& outcome, int nStatus) {
  const std::string strFault = CancelledEndFault(nStatus, outcome.nPagesBegun);
  if (!strFault.empty()) return Fail(strFault);
  std::fprintf(stderr, "INFO: Job cancelled\n");
  return 0;
}

}  // namespace

int RunCupsFilter(const FilterPaths& paths, int argc, char* argv[],
                  const volatile sig_atomic_t* pnCancel, int nCancelWakeFd) {
  CupsFilterJob job(paths, pnCancel, nCancelWakeFd);
  return job.Run(argc, argv);
}
