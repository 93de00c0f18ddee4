// The server's running options, from the "-o name=value" options of the
// command line: PAPPL's own server options and this program's additions.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct ServerOptions {
  std::string strModelDirectory;  // "model-directory": holds "<model>/inf/", ends in '/'
  std::string strStateFile;       // "state-file": printers and defaults ("" = PAPPL's place)
  int nPort = 0;                  // "server-port" (0 = PAPPL picks one; main sets
                                  // kDefaultServerPort before the options are read)
  std::string strListenHostname;  // "listen-hostname" ("localhost" unless given)
  std::string strSpoolDirectory;  // "spool-directory" ("" = PAPPL's place)
  std::string strLogFile;         // "log-file" ("" = PAPPL's default, "-" = standard error)
  std::string strLogLevel;        // "log-level": fatal, error, warn, info or debug
  std::string strAuthService;     // "auth-service": PAM service for other hosts' logins
  std::string strAdminGroup;      // "admin-group" ("" = lpadmin)
  std::string strFileDeviceDirectory;  // "file-device-directory": where file: devices
                                       // may write ("" = file: devices refused)
  std::string strLocalSocket;          // "local-socket": the server's local socket
                                       // ("" = named after the port, see local_socket.h)
  int nDeviceTimeout = 300;            // "device-timeout": seconds a printer may take
                                       // no data before its job fails
  // What rendering one document may cost: each renderer (ghostscript, the
  // image renderer) runs under these limits, and an image or raster page
  // may have at most this many pixels.
  unsigned nCpuTimeLimit = 300;            // "cpu-time-limit": processor seconds
  unsigned nMemoryLimit = 1024;            // "memory-limit": MiB of address space
  uint64_t nImageSizeLimit = 100'000'000;  // "image-size-limit": pixels
};

// Reads the options (name, value pairs as the command line gave them) over
// the defaults given in *pOptions. False with a message in *pstrError for
// an unknown option (named), a bad port, log level, limit, device timeout
// (1 to 86400 seconds), empty path, or a file-device-directory or
// local-socket that is not absolute. The options of the command line's
// other switches reach the server as options too ("-d" as printer-name):
// they are unknown options of the server.
bool ParseServerOptions(const std::vector<std::pair<std::string, std::string>>& given,
                        ServerOptions* pOptions, std::string* pstrError);

// True when argv names the "server" sub-command (the first argument that is
// neither an option nor an option's value).
bool IsServerCommand(int argc, const char* const argv[]);
