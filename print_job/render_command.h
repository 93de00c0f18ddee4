// The renderer's command line: ghostscript turning a PDF or PostScript
// document into raw PPM pages on its standard output.
#pragma once

#include <string>
#include <vector>

struct RenderSetup {
  std::string strGhostscript;  // program path
  std::string strDocument;     // document path
  int nWidth = 0;              // page image size in pixels at 300 dpi
  int nHeight = 0;
  bool bFitToPage = false;  // scale each page to the paper
};

// Argument vector (argv[0] included) for one rendering of the document:
// 300 dpi, the fixed page image size, -dSAFER, pages to standard output and
// any PostScript output of the document to standard error.
std::vector<std::string> BuildRenderArguments(const RenderSetup& setup);
