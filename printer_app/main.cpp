// vxprinter: a driverless IPP Everywhere printer application for the
// printer family, built on PAPPL. One driver per model of the model
// directory; jobs end in the model's printer job, made by pwgfilter.
#include <signal.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app_context.h"
#include "client_limits.h"
#include "install_paths.h"
#include "local_socket.h"
#include "server_options.h"
#include "server_target.h"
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
  context.options.nPort = kDefaultServerPort;
  context.bServer = IsServerCommand(argc, argv);
  // A client sub-command reaches the server "-u" names (server_target.h).
  static std::vector<std::string> args;
  static std::vector<char*> argvChosen;
  if (!context.bServer) {
    std::string strWhy;
    if (!ChooseServer(argc, argv, &args, &strWhy) || !CheckClientCommand(args, &strWhy)) {
      std::fprintf(stderr, "vxprinter: %s\n", strWhy.c_str());
      return 1;
    }
    for (std::string& strArg : args) argvChosen.push_back(strArg.data());
    argvChosen.push_back(nullptr);
    argc = static_cast<int>(args.size());
    argv = argvChosen.data();
  }
  const int nStatus = papplMainloop(argc, argv, VXPRINTER_VERSION, nullptr, 0, nullptr, nullptr,
                                    nullptr, nullptr, nullptr, CreateSystem, nullptr, &context);
  if (context.bServer) ReleaseLocalSocket();
  return nStatus;
}
