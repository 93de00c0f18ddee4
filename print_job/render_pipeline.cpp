// The rendering flow: renderers started on their page lists, their pages
// handed to pwgfilter in page order, and their ends checked.
#include "render_pipeline.h"

#include <fcntl.h>
#include <unistd.h>

#include <memory>
#include <utility>

#include "child_process.h"
#include "descriptor.h"

namespace {

// Pipe buffer of the renderers' pipes and of pwgfilter's input: the most an
// unprivileged process may ask for by default (/proc/sys/fs/pipe-max-size).
// A renderer that is ahead waits on its full pipe with about one page: the
// one it holds, plus this.
constexpr int kPipeBytes = 1 << 20;
// How long renderers may take to end once asked to (SIGTERM) before they
// are killed.
constexpr int kStopGraceMillis = 20000;
// How long a renderer may take to end once its pages have ended.
constexpr int kRendererEndMillis = 30000;
// Page lists of two renderers.
constexpr const char* kTwoWaySplit[] = {"odd", "even"};

// pwgfilter's input for the time of the flow: a larger pipe buffer, and
// writes that never block (the pump waits in poll(), watching the cancel
// flag). The descriptor's flags are restored at the end.
class OutputMode {
 public:
  explicit OutputMode(int nFd) : m_nFd(nFd), m_nFlags(fcntl(nFd, F_GETFL)) {
    fcntl(nFd, F_SETPIPE_SZ, kPipeBytes);
    if (m_nFlags >= 0) fcntl(nFd, F_SETFL, m_nFlags | O_NONBLOCK);
  }
  ~OutputMode() {
    if (m_nFlags >= 0) fcntl(m_nFd, F_SETFL, m_nFlags);
  }
  OutputMode(const OutputMode&) = delete;
  OutputMode& operator=(const OutputMode&) = delete;

 private:
  int m_nFd;
  int m_nFlags;
};

// One ghostscript process and the read end of its pipe.
struct Renderer {
  ChildProcess process;
  Descriptor pages;  // non-blocking
};

class DocumentRendering {
 public:
  DocumentRendering(const RenderJob& job, int nOutFd, const volatile sig_atomic_t* pnCancel,
                    const RenderEvents& events)
      : m_job(job),
        m_events(events),
        m_pump(nOutFd, job.stSetup.nWidth, job.stSetup.nHeight, pnCancel) {}

  RenderOutcome Run();

 private:
  PumpResult RenderOnce(int* pnPages);
  PumpResult StartRenderers();
  PumpResult EndRendering(size_t nEnded);
  PumpResult RendererStatus(Renderer* pRenderer);
  PumpResult Abandon(PumpResult result);
  PumpResult Failure(const std::string& strWhy);
  void StopRenderers();
  void NoteStatus(int nStatus);

  const RenderJob& m_job;
  const RenderEvents& m_events;
  PagePump m_pump;
  std::vector<std::unique_ptr<Renderer>> m_renderers;
  std::string m_strFailure;   // why the flow failed, when the pump did not say
  int m_nRendererStatus = 0;  // the first renderer's end other than 0
};

RenderOutcome DocumentRendering::Run() {
  RenderOutcome outcome;
  for (int nCopy = 0; nCopy < m_job.nCopies; ++nCopy) {
    int nPages = 0;
    outcome.result = RenderOnce(&nPages);
    if (outcome.result != PumpResult::kDone || nPages == 0) break;
    // In duplex the next copy starts on a sheet of its own; pwgfilter gives
    // a sheet with a front only its white back.
    if (m_job.bDuplex && nCopy + 1 < m_job.nCopies) {
      outcome.result = m_pump.SendNewSheet();
      if (outcome.result != PumpResult::kDone) break;
    }
  }
  outcome.nPagesBegun = m_pump.PagesBegun();
  if (outcome.result == PumpResult::kFailed) outcome.nRendererStatus = m_nRendererStatus;
  if (outcome.result == PumpResult::kFailed && m_pump.OutputClosed()) {
    outcome.bOutputClosed = true;
    outcome.strOutputError = m_pump.Error();
  } else if (outcome.result == PumpResult::kFailed && m_events.onError) {
    m_events.onError(m_strFailure.empty() ? m_pump.Error() : m_strFailure);
  }
  return outcome;
}

// A failure that the pump did not see; Run reports it.
PumpResult DocumentRendering::Failure(const std::string& strWhy) {
  m_strFailure = strWhy;
  return PumpResult::kFailed;
}

PumpResult DocumentRendering::StartRenderers() {
  m_renderers.clear();
  const int nCount = m_job.nRenderers == 2 ? 2 : 1;
  for (int nIndex = 0; nIndex < nCount; ++nIndex) {
    auto pRenderer = std::make_unique<Renderer>();
    Descriptor pagesWrite;
    if (!MakePipe(&pRenderer->pages, &pagesWrite)) return Failure("Cannot create a pipe");
    fcntl(pagesWrite.Get(), F_SETPIPE_SZ, kPipeBytes);
    fcntl(pRenderer->pages.Get(), F_SETFL, O_NONBLOCK);
    RenderSetup setup = m_job.stSetup;
    setup.strPageList = nCount == 2 ? kTwoWaySplit[nIndex] : "";
    const RenderCommand command =
        m_job.fnBuildCommand ? m_job.fnBuildCommand(setup) : BuildRenderCommand(setup);
    pRenderer->process.SetLimits(m_job.stLimits);
    if (!pRenderer->process.Start(command.strProgram, command.argv,
                                  WithVariables(m_job.vEnvironment, command.environment), -1,
                                  pagesWrite.Get(), m_job.nMessagesFd)) {
      return Failure("Cannot start ghostscript");
    }
    m_renderers.push_back(std::move(pRenderer));
  }
  return PumpResult::kDone;
}

// One rendering of the whole document: page k comes from renderer
// (k - 1) mod n. The rendering ends where the renderer whose turn it is
// ends its pages.
PumpResult DocumentRendering::RenderOnce(int* pnPages) {
  PumpResult result = StartRenderers();
  if (result != PumpResult::kDone) return Abandon(result);
  for (;;) {
    const size_t nTurn = static_cast<size_t>(*pnPages) % m_renderers.size();
    const int nFd = m_renderers[nTurn]->pages.Get();
    bool bEnd = false;
    result = m_pump.ReadHeader(nFd, &bEnd);
    if (result != PumpResult::kDone) return Abandon(result);
    if (bEnd) return EndRendering(nTurn);
    result = m_pump.PassPage(nFd);
    if (result != PumpResult::kDone) return Abandon(result);
    ++*pnPages;
    if (m_events.onPage) m_events.onPage();
  }
}

// The status of a renderer whose pages have ended.
PumpResult DocumentRendering::RendererStatus(Renderer* pRenderer) {
  pRenderer->pages.Close();
  const int nStatus = pRenderer->process.WaitOrStop(kRendererEndMillis);
  if (nStatus == 0) return PumpResult::kDone;
  NoteStatus(nStatus);
  return Failure("ghostscript could not render the document (status " + std::to_string(nStatus) +
                 ")");
}

// The renderer nEnded has no more pages, so the document has none: the
// others must end as well, without another page, and every renderer must
// end with status 0. A renderer that failed stops the pages where it failed.
PumpResult DocumentRendering::EndRendering(size_t nEnded) {
  PumpResult result = RendererStatus(m_renderers[nEnded].get());
  if (result != PumpResult::kDone) return Abandon(result);
  for (size_t nOther = 0; nOther < m_renderers.size(); ++nOther) {
    if (nOther == nEnded) continue;
    bool bEnd = false;
    result = m_pump.ReadHeader(m_renderers[nOther]->pages.Get(), &bEnd);
    if (result == PumpResult::kDone && !bEnd) {
      result = Failure("ghostscript's renderers disagree on the document's pages");
    }
    if (result == PumpResult::kDone) result = RendererStatus(m_renderers[nOther].get());
    if (result != PumpResult::kDone) return Abandon(result);
  }
  m_renderers.clear();
  return PumpResult::kDone;
}

// Ends the rendering early: every renderer still running is stopped.
PumpResult DocumentRendering::Abandon(PumpResult result) {
  StopRenderers();
  return result;
}

// Closed pipes stop a renderer that ignores SIGTERM at its next write; all
// are asked to end before the first is waited for. An end other than the
// one asked for is noted (a renderer that ended by itself in mid-page).
void DocumentRendering::StopRenderers() {
  for (auto& pRenderer : m_renderers) {
    pRenderer->pages.Close();
    pRenderer->process.Signal(SIGTERM);
  }
  for (auto& pRenderer : m_renderers) {
    const int nStatus = pRenderer->process.Stop(kStopGraceMillis);
    if (nStatus > 0 && nStatus != 128 + SIGTERM) NoteStatus(nStatus);
  }
  m_renderers.clear();
}

void DocumentRendering::NoteStatus(int nStatus) {
  if (m_nRendererStatus == 0) m_nRendererStatus = nStatus;
}

}  // namespace

RenderOutcome RenderDocument(const RenderJob& job, int nOutFd,
                             const volatile sig_atomic_t* pnCancel, const RenderEvents& events) {
  OutputMode mode(nOutFd);
  DocumentRendering rendering(job, nOutFd, pnCancel, events);
  return rendering.Run();
}
