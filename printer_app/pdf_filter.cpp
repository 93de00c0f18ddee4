#include "pdf_filter.h"

#include <fcntl.h>

#include <memory>
#include <string>
#include <utility>

#include "app_context.h"
#include "job_choices.h"
#include "job_output.h"
#include "page_pump.h"
#include "render_command.h"

namespace {

constexpr int kRendererWaitMillis = 20000;

struct OptionsDeleter {
  void operator()(pappl_pr_options_t* pOptions) const { papplJobDeletePrintOptions(pOptions); }
};

// Reaps the renderer within the time limit, killing it after that.
int ReapRenderer(ChildProcess* pRenderer) {
  int nStatus = -1;
  if (!pRenderer->WaitFor(kRendererWaitMillis, &nStatus)) {
    pRenderer->Signal(SIGKILL);
    pRenderer->WaitFor(kRendererWaitMillis, &nStatus);
  }
  return nStatus;
}

class PdfJob {
 public:
  PdfJob(pappl_job_t* pJob, JobOutput* pOutput, const AppContext& context, std::string strDocument,
         int nCopies, bool bCollate)
      : m_pJob(pJob),
        m_output(*pOutput),
        m_context(context),
        m_strDocument(std::move(strDocument)),
        m_nCopies(nCopies),
        m_bCollate(bCollate) {}

  // Feeds every page of every copy; false when the pages stopped.
  bool Feed() {
    PagePump pump(m_output.InputFd(), m_output.Width(), m_output.Height(), m_output.CancelFlag(),
                  [this] { papplJobSetImpressionsCompleted(m_pJob, 1); });
    const int nRuns = m_bCollate ? m_nCopies : 1;
    for (int nRun = 0; nRun < nRuns; ++nRun) {
      int nPages = 0;
      PumpResult result = RenderOnce(&pump, &nPages);
      if (result != PumpResult::kDone) return false;
      if (nPages == 0) break;
      if (m_output.Duplex() && nRun + 1 < nRuns && pump.SendNewSheet() != PumpResult::kDone) {
        return false;
      }
    }
    return true;
  }

 private:
  PumpResult RenderOnce(PagePump* pPump, int* pnPages) {
    Descriptor pagesRead;
    Descriptor pagesWrite;
    Descriptor devNull(open("/dev/null", O_RDWR | O_CLOEXEC));
    if (!MakePipe(&pagesRead, &pagesWrite)) {
      m_output.Fail("Cannot create a pipe");
      return PumpResult::kFailed;
    }
    RenderSetup setup;
    setup.strGhostscript = m_context.strGhostscript;
    setup.strDocument = m_strDocument;
    setup.nWidth = m_output.Width();
    setup.nHeight = m_output.Height();
    const std::vector<std::string> argv = BuildRenderArguments(setup);
    const std::vector<std::string> env = BuildEnvironment({"PASSWORD"}, {});
    ChildProcess renderer;
    if (!renderer.Start(setup.strGhostscript, argv, env, devNull.Get(), pagesWrite.Get(),
                        devNull.Get())) {
      m_output.Fail("Cannot start ghostscript");
      return PumpResult::kFailed;
    }
    pagesWrite.Close();
    m_output.WatchRenderer(&renderer);
    PumpResult result = pPump->PumpStream(pagesRead.Get(), pnPages);
    if (result != PumpResult::kDone) {
      pagesRead.Close();  // a renderer that does not stop on SIGTERM meets a closed pipe
      renderer.Signal(SIGTERM);
    }
    m_output.UnwatchRenderer();
    const int nStatus = ReapRenderer(&renderer);
    if (*m_output.CancelFlag() != 0) return PumpResult::kCancelled;
    if (result == PumpResult::kFailed) {
      m_output.Fail(pPump->Error());
    } else if (result == PumpResult::kDone && nStatus != 0) {
      m_output.Fail("ghostscript could not render the document (status " + std::to_string(nStatus) +
                    ")");
      return PumpResult::kFailed;
    }
    return result;
  }

  pappl_job_t* m_pJob;
  JobOutput& m_output;
  const AppContext& m_context;
  std::string m_strDocument;
  int m_nCopies;
  bool m_bCollate;
};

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
  PdfJob pdf(job, &output, context, pszDocument, choices.nCopies,
             choices.eCollate == StandardJobOptions::Collate::kCollated);
  pdf.Feed();
  return output.Finish();
}
