// render_alone: ghostscript rendering a document exactly as the rendering
// flow starts its renderer, but with no reader: the "ghostscript alone" of
// bench/compare-e2e.
//
//   render_alone GHOSTSCRIPT DOCUMENT WIDTH HEIGHT [OUTPUT]
//
// The command (stdbuf, options, page image size) comes from
// BuildRenderCommand, the environment from RendererEnvironment and the
// command's own variables, as the flow builds them; TMPDIR is a job
// directory made as the filter makes its own. Pages go to OUTPUT (default
// /dev/null), ghostscript's messages to standard error. Exit status:
// ghostscript's, or 2.
#include <fcntl.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "child_process.h"
#include "descriptor.h"
#include "job_directory.h"
#include "raster_filter_command.h"
#include "render_command.h"

namespace {

// Longest wait for ghostscript's end.
constexpr int kRenderLimitMillis = 30 * 60 * 1000;

int Usage() {
  std::fprintf(stderr, "usage: render_alone GHOSTSCRIPT DOCUMENT WIDTH HEIGHT [OUTPUT]\n");
  return 2;
}

int ParseSide(const char* pszText) {
  char* pszEnd = nullptr;
  const long n = std::strtol(pszText, &pszEnd, 10);
  return *pszText != '\0' && *pszEnd == '\0' && n > 0 && n <= 100000 ? static_cast<int>(n) : 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5 && argc != 6) return Usage();
  RenderSetup setup;
  setup.strGhostscript = argv[1];
  setup.strDocument = argv[2];
  setup.nWidth = ParseSide(argv[3]);
  setup.nHeight = ParseSide(argv[4]);
  if (setup.nWidth == 0 || setup.nHeight == 0) return Usage();
  const RenderCommand command = BuildRenderCommand(setup);
  JobDirectory directory;
  const char* pszOutput = argc == 6 ? argv[5] : "/dev/null";
  const Descriptor output(open(pszOutput, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  if (!directory.Create() || !output.Valid()) {
    std::perror("render_alone");
    return 2;
  }
  ChildProcess renderer;
  if (!renderer.Start(command.strProgram, command.argv,
                      WithVariables(RendererEnvironment(directory.Path()), command.environment), -1,
                      output.Get(), -1)) {
    std::fprintf(stderr, "render_alone: cannot start %s\n", command.strProgram.c_str());
    return 2;
  }
  const int nStatus = renderer.WaitOrStop(kRenderLimitMillis);
  return nStatus < 0 ? 2 : nStatus;
}
