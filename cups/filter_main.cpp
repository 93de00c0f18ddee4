// pdftovxpwg: the CUPS filter of the printer family. Renders a PDF or
// PostScript document with ghostscript and hands the pages to pwgfilter,
// which writes the printer job to standard output.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "command_line_pin.h"
#include "filter_job.h"
#include "install_paths.h"

// The test build (VX_FILTER_TREE) finds the models and programs beside its
// own program instead of at their install locations.
#ifdef VX_FILTER_TREE
#include "filter_tree.h"
#endif

namespace {

volatile sig_atomic_t g_nCancel = 0;
// The write end of the cancel wake-up pipe, -1 without one.
volatile sig_atomic_t g_nWakeFd = -1;

void OnTerminate(int) {
  const int nSavedErrno = errno;
  g_nCancel = 1;
  if (g_nWakeFd >= 0) {
    const char cWake = 1;
    [[maybe_unused]] const ssize_t nWritten = write(g_nWakeFd, &cWake, 1);
  }
  errno = nSavedErrno;
}

// SIGTERM raises the cancel flag, writes a wake-up byte into the pipe whose
// read end the waits watch (nonblocking: a full pipe already wakes them),
// and interrupts blocking calls (no SA_RESTART), so the job notices it at
// once; a closed pipe is reported by write() instead of ending the filter.
// Returns the pipe's read end, -1 when there is none (the interrupted calls
// then still see the request).
int InstallSignalHandlers() {
  int anWake[2];
  const bool bWakePipe = pipe2(anWake, O_CLOEXEC | O_NONBLOCK) == 0;
  if (bWakePipe) g_nWakeFd = anWake[1];
  struct sigaction stAction;
  std::memset(&stAction, 0, sizeof stAction);
  stAction.sa_handler = OnTerminate;
  sigemptyset(&stAction.sa_mask);
  sigaction(SIGTERM, &stAction, nullptr);
  signal(SIGPIPE, SIG_IGN);
  return bWakePipe ? anWake[0] : -1;
}

}  // namespace

int main(int argc, char* argv[]) {
  setbuf(stderr, nullptr);
  const int nCancelWakeFd = InstallSignalHandlers();
#ifdef VX_FILTER_TREE
  const FilterPaths paths = FilterTreePaths();
#else
  const FilterPaths paths = {VX_PRINTERS_DIR, VX_PWGFILTER_PATH, VX_PARAMSET_PATH,
                             VX_GHOSTSCRIPT_PATH};
#endif
  // cupsd passes every job option on the command line, a private job's PIN
  // included; the filter reads its own copy and hides the PIN from ps.
  std::string strOptions;
  if (argc > 5) {
    strOptions = argv[5];
    HidePinsInPlace(argv[5]);
    argv[5] = strOptions.data();
  }
  return RunCupsFilter(paths, argc, argv, &g_nCancel, nCancelWakeFd);
}
