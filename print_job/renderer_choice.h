// How many renderers a job runs at once: one, or two on odd and even pages,
// chosen from the machine's processors and what a look at the document
// tells about its pages.
#pragma once

#include <cstdint>
#include <string>

#include "document_scan.h"

// What the choice goes by.
struct RendererHints {
  const char* pszOverride = nullptr;  // VX_RENDERERS: "1" or "2" decides; anything else is ignored
  int nProcessors = 1;                // processors this process may use
  DocumentScan scan;                  // the document as ScanDocument saw it
};

// Image samples per page from which two renderers pay on two processors:
// ghostscript then takes longer for a page than pwgfilter, so a second
// renderer shortens the job by more than its own start costs.
inline constexpr int64_t kTwoRendererSamples = 2000000;

// The renderers for a job: the override when it is "1" or "2"; else one
// for a document of one page; two when pwgfilter can have a processor of
// its own beside them (three or more); one on a single processor; on two
// processors two only for a document whose images come to
// kTwoRendererSamples samples a page or more (photos), one for everything
// else (text, drawings, PostScript).
int ChooseRenderers(const RendererHints& hints);

// ChooseRenderers for the document at strDocument on this machine, with
// VX_RENDERERS from the environment.
int RenderersForDocument(const std::string& strDocument);
