// A document rendered by ghostscript and handed to pwgfilter page by page:
// the one rendering flow of every print path (the CUPS filter, the printer
// application). Renderers work in parallel on disjoint pages, and their
// pages go on in page order; collated copies are rendered once each, and in
// duplex each copy after the first starts on a new sheet; a renderer that
// fails or a cancel ends the flow at once.
#pragma once

#include <signal.h>

#include <functional>
#include <string>
#include <vector>

#include "child_process.h"
#include "page_pump.h"
#include "render_command.h"

// What to render and how often.
struct RenderJob {
  // Program, document, page image size, fitting, stdbuf; the page lists
  // are the flow's own.
  RenderSetup stSetup;
  std::vector<std::string> vEnvironment;  // the renderers' ("NAME=value")
  int nMessagesFd = -1;                   // the renderers' standard error; -1: the caller's
  int nRenderers = 1;                     // 1, or 2 for odd and even pages at once
                                          // (RenderersForDocument chooses)
  int nCopies = 1;                        // renderings of the whole document (collated copies)
  bool bDuplex = false;                   // the printer job prints both sides
  ProcessLimits stLimits;                 // each renderer's (none by default)
  // The renderer's command for a setup; empty: ghostscript's
  // (BuildRenderCommand). Another renderer writes the same PPM pages.
  std::function<RenderCommand(const RenderSetup&)> fnBuildCommand;
};

// What the flow tells its caller while it runs.
struct RenderEvents {
  std::function<void()> onPage;                     // a rendered page was passed on whole
  std::function<void(const std::string&)> onError;  // why the rendering failed
};

struct RenderOutcome {
  PumpResult result = PumpResult::kDone;
  int nPagesBegun = 0;         // pages begun on pwgfilter's input
  bool bOutputClosed = false;  // failed because pwgfilter stopped reading; not sent to onError
  std::string strOutputError;  // the reason then, for the caller to report if pwgfilter did not
  int nRendererStatus = 0;     // kFailed: the first renderer's end that was not status 0
                               // (128 + a signal's number), 0 when none was seen
};

// Renders job.nCopies copies of the document into nOutFd (pwgfilter's input
// pipe, which gets a larger buffer; it is left open). Stops every renderer
// before it returns:
//  - kDone: every page of every copy was passed on, every renderer ended
//    with status 0; a copy without pages ends the flow.
//  - kFailed: a renderer failed, its output was not pages of the job's
//    size, or pwgfilter stopped reading; onError has said why (except for
//    the last). The pages already passed on stay; the caller ends
//    pwgfilter's job in its cancelled form.
//  - kCancelled: *pnCancel was raised (the flow looks at it at least every
//    50 ms, and at once when a signal interrupts it).
// The caller ignores SIGPIPE.
RenderOutcome RenderDocument(const RenderJob& job, int nOutFd,
                             const volatile sig_atomic_t* pnCancel, const RenderEvents& events);
