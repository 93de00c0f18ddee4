#include "render_command.h"

std::vector<std::string> BuildRenderArguments(const RenderSetup& setup) {
  std::vector<std::string> argv = {
      setup.strGhostscript,
      "-q",
      "-dSAFER",
      "-dBATCH",
      "-dNOPAUSE",
      "-dNOPROMPT",
      "-sstdout=%stderr",
      "-sDEVICE=ppmraw",
      "-r300",
      "-g" + std::to_string(setup.nWidth) + "x" + std::to_string(setup.nHeight),
      "-dFIXEDMEDIA"};
  if (setup.bFitToPage) argv.push_back("-dFitPage");
  argv.push_back("-sOutputFile=-");
  // "-f<file>" runs the file even when its name begins with '-' or '@'.
  argv.push_back("-f" + setup.strDocument);
  return argv;
}
