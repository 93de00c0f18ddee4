// The choice of renderers: a pure rule, and the facts it needs gathered
// from the environment, the processor set and the document.
#include "renderer_choice.h"

#include <sched.h>

#include <cstdlib>
#include <cstring>

namespace {

int ProcessorsOfThisProcess() {
  cpu_set_t stSet;
  CPU_ZERO(&stSet);
  return sched_getaffinity(0, sizeof stSet, &stSet) == 0 ? CPU_COUNT(&stSet) : 1;
}

// The renderers VX_RENDERERS asks for: 1 or 2, or 0 when it asks for
// neither.
int OverrideOf(const char* pszSet) {
  if (pszSet == nullptr) return 0;
  if (std::strcmp(pszSet, "1") == 0) return 1;
  if (std::strcmp(pszSet, "2") == 0) return 2;
  return 0;
}

}  // namespace

int ChooseRenderers(const RendererHints& hints) {
  if (const int nAsked = OverrideOf(hints.pszOverride); nAsked != 0) return nAsked;
  // pwgfilter encodes one page while the next is rendered: with a
  // processor of its own, two renderers share the others.
  if (hints.scan.nPages == 1) return 1;
  if (hints.nProcessors >= 3) return 2;
  if (hints.nProcessors <= 1) return 1;
  // On two processors a second renderer competes with pwgfilter: it pays
  // only where rendering a page takes clearly longer than encoding it.
  return ImageSamplesPerPage(hints.scan) >= kTwoRendererSamples ? 2 : 1;
}

int RenderersForDocument(const std::string& strDocument) {
  RendererHints hints;
  hints.pszOverride = std::getenv("VX_RENDERERS");
  hints.nProcessors = ProcessorsOfThisProcess();
  // Without an override the document decides (its page count on any
  // machine, its images on two processors).
  if (OverrideOf(hints.pszOverride) == 0 && hints.nProcessors >= 2) {
    hints.scan = ScanDocument(strDocument);
  }
  return ChooseRenderers(hints);
}
