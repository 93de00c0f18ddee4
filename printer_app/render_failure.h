// The message of a rendering that failed: the limit it went over, when it
// went over one.
#pragma once

#include <string>

#include "server_options.h"

// What is known of a failed rendering.
struct RenderFailure {
  std::string strFlowError;      // the rendering flow's reason
  int nRendererStatus = 0;       // the failed renderer's end (128 + a signal's number)
  std::string strRendererError;  // the renderer's own "ERROR: " reason (the image renderer's)
  bool bOutOfMemory = false;     // the renderer said it ran out of memory
};

// The job's message: "The document used more than N seconds of processor
// time" when the processor time limit ended the renderer, "The document
// needed more than N MiB of memory" when it ran out of memory, else the
// renderer's own reason, else the flow's.
std::string RenderFailureMessage(const RenderFailure& failure, const ServerOptions& limits);

// The job's message when ghostscript ended well but drew none of the
// document's pages: it cannot tell a damaged page from one over the memory
// limit, so both are named.
std::string PagesNotDrawnMessage(const ServerOptions& limits);
