// Which limit a failed rendering went over.
#include "render_failure.h"

#include "child_process.h"

// The order decides which reason wins: the processor time limit, then running out of memory, then
// the renderer's own line, and only then the flow's reason, which may itself be empty.
std::string RenderFailureMessage(const RenderFailure& failure, const ServerOptions& limits) {
  if (failure.nRendererStatus == CpuLimitStatus()) {
    return "The document used more than " + std::to_string(limits.nCpuTimeLimit) +
           " seconds of processor time";
  }
  if (failure.bOutOfMemory) {
    return "The document needed more than " + std::to_string(limits.nMemoryLimit) +
           " MiB of memory";
  }
  if (!failure.strRendererError.empty()) return failure.strRendererError;
  return failure.strFlowError;
}

// Names the memory limit in MiB.
std::string PagesNotDrawnMessage(const ServerOptions& limits) {
  return "ghostscript could not draw the document's pages: they are damaged, or need more than "
         "the memory limit of " +
         std::to_string(limits.nMemoryLimit) + " MiB";
}
