// ghostscript's argument vector for a document, a page image size and a
// page list.
#include "render_command.h"

#include <unistd.h>

#ifndef VX_STDBUF_PATH
#define VX_STDBUF_PATH ""
#endif

const char kStdbufPath[] = VX_STDBUF_PATH;

namespace {

// Output buffer of ghostscript's standard output under stdbuf: one pipe's
// worth, so that a write wakes the reader once per MiB.
constexpr char kOutputBuffer[] = "1M";
// ghostscript frees and allocates its large buffers again for every page.
// glibc's defaults give such memory back to the kernel each time and fault
// it in anew; these limits keep it in the process between pages (the peak
// stays what the largest page needs).
constexpr char kMallocTunables[] =
    "GLIBC_TUNABLES=glibc.malloc.trim_threshold=536870912:glibc.malloc.mmap_threshold=33554432";

}  // namespace

RenderCommand BuildRenderCommand(const RenderSetup& setup) {
  RenderCommand command;
  if (!setup.strStdbuf.empty() && access(setup.strStdbuf.c_str(), X_OK) == 0) {
    command.strProgram = setup.strStdbuf;
    command.argv = {setup.strStdbuf, "-o", kOutputBuffer};
  } else {
    command.strProgram = setup.strGhostscript;
  }
  const std::vector<std::string> arguments = {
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
  command.argv.insert(command.argv.end(), arguments.begin(), arguments.end());
  if (setup.bFitToPage) command.argv.push_back("-dFitPage");
  if (!setup.strPageList.empty()) command.argv.push_back("-sPageList=" + setup.strPageList);
  command.argv.push_back("-sOutputFile=-");
  // "-f<file>" runs the file even when its name begins with '-' or '@'.
  command.argv.push_back("-f" + setup.strDocument);
  command.environment = {kMallocTunables};
  return command;
}
