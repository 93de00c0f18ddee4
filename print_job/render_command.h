// The renderer's command line: ghostscript turning a PDF or PostScript
// document into raw PPM pages on its standard output.
#pragma once

#include <string>
#include <vector>

// Where the build found coreutils' stdbuf; empty when it did not.
extern const char kStdbufPath[];

struct RenderSetup {
  std::string strGhostscript;  // program path
  std::string strDocument;     // document path
  int nWidth = 0;              // page image size in pixels at 300 dpi
  int nHeight = 0;
  bool bFitToPage = false;  // scale each page to the paper
  std::string strPageList;  // ghostscript's PageList ("odd", "even", "1,4,7"); empty: all
  // Runs ghostscript through this program (coreutils' stdbuf) so that its
  // pages leave in writes of 1 MiB instead of 4 KiB; empty, or not there
  // when the command is built: directly.
  std::string strStdbuf = kStdbufPath;
};

// A program to start, its argument vector (argv[0] included) and the
// variables it needs in its environment ("NAME=value"; they replace the
// caller's of the same names).
struct RenderCommand {
  std::string strProgram;
  std::vector<std::string> argv;
  std::vector<std::string> environment;
};

// The command for one rendering of the document (or of the pages of its
// page list): 300 dpi, the fixed page image size, -dSAFER, pages to standard
// output and any PostScript output of the document to standard error.
RenderCommand BuildRenderCommand(const RenderSetup& setup);
