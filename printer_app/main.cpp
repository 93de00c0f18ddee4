// vxprinter: a driverless IPP Everywhere printer application for the
// printer family, built on PAPPL. One driver per model of the model
// directory; jobs end in the model's printer job, made by pwgfilter.
#include <signal.h>

#include "app_context.h"
#include "install_paths.h"
#include "server_options.h"
#include "system_setup.h"

#ifndef VXPRINTER_VERSION
#define VXPRINTER_VERSION "1.0.0"
#endif

int main(int argc, char* argv[]) {
  // A closed pipe to a child or a client is reported by write(), not by a
  // signal that would end every job at once.
  signal(SIGPIPE, SIG_IGN);
  static AppContext context;
  context.strPwgfilter = VX_PWGFILTER_PATH;
  context.strParamset = VX_PARAMSET_PATH;
  context.strGhostscript = VX_GHOSTSCRIPT_PATH;
  context.strImageRenderer = VX_IMAGERENDER_PATH;
  context.options.strModelDirectory = VX_PRINTERS_DIR;
  context.options.strListenHostname = "localhost";
  context.bServer = IsServerCommand(argc, argv);
  return papplMainloop(argc, argv, VXPRINTER_VERSION, nullptr, 0, nullptr, nullptr, nullptr,
                       nullptr, nullptr, CreateSystem, nullptr, &context);
}
