// Reads the server's -o options and finds the server sub-command.
#include "server_options.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

constexpr int kPortMax = 65535;
constexpr int kDeviceTimeoutMax = 86400;
constexpr std::string_view kLogLevels[] = {"fatal", "error", "warn", "info", "debug"};

// Options of papplMainloop that take the next argument as their value.
constexpr std::string_view kOptionsWithValue = "dhjmnotuv";

bool ParsePort(const std::string& strValue, int* pnPort) {
  if (strValue.empty() || strValue.size() > 5) return false;
  int nPort = 0;
  for (char c : strValue) {
    if (c < '0' || c > '9') return false;
    nPort = nPort * 10 + (c - '0');
  }
  if (nPort > kPortMax) return false;
  *pnPort = nPort;
  return true;
}

// Seconds from 1 to kDeviceTimeoutMax.
bool ParseSeconds(const std::string& strValue, int* pnSeconds) {
  int nSeconds = 0;
  if (!ParsePort(strValue, &nSeconds) || nSeconds < 1 || nSeconds > kDeviceTimeoutMax) return false;
  *pnSeconds = nSeconds;
  return true;
}

}  // namespace

bool ParseServerOptions(const std::vector<std::pair<std::string, std::string>>& given,
                        ServerOptions* pOptions, std::string* pstrError) {
  for (const auto& [strName, strValue] : given) {
    std::string* pstrText = nullptr;
    if (strName == "server-port") {
      if (!ParsePort(strValue, &pOptions->nPort)) {
        *pstrError = "bad server-port \"" + strValue + "\"";
        return false;
      }
      continue;
    }
    if (strName == "device-timeout") {
      if (!ParseSeconds(strValue, &pOptions->nDeviceTimeout)) {
        *pstrError = "bad device-timeout \"" + strValue + "\" (1 to 86400 seconds)";
        return false;
      }
      continue;
    }
    if (strName == "log-level") {
      if (std::find(std::begin(kLogLevels), std::end(kLogLevels), strValue) ==
          std::end(kLogLevels)) {
        *pstrError = "bad log-level \"" + strValue + "\" (fatal, error, warn, info or debug)";
        return false;
      }
      pOptions->strLogLevel = strValue;
      continue;
    }
    if (strName == "model-directory") {
      pstrText = &pOptions->strModelDirectory;
    } else if (strName == "state-file") {
      pstrText = &pOptions->strStateFile;
    } else if (strName == "listen-hostname") {
      pstrText = &pOptions->strListenHostname;
    } else if (strName == "spool-directory") {
      pstrText = &pOptions->strSpoolDirectory;
    } else if (strName == "log-file") {
      pstrText = &pOptions->strLogFile;
    } else if (strName == "auth-service") {
      pstrText = &pOptions->strAuthService;
    } else if (strName == "admin-group") {
      pstrText = &pOptions->strAdminGroup;
    } else if (strName == "file-device-directory") {
      pstrText = &pOptions->strFileDeviceDirectory;
    } else {
      continue;
    }
    if (strValue.empty()) {
      *pstrError = "empty value for " + strName;
      return false;
    }
    *pstrText = strValue;
  }
  if (!pOptions->strFileDeviceDirectory.empty() && pOptions->strFileDeviceDirectory[0] != '/') {
    *pstrError = "file-device-directory must be an absolute path";
    return false;
  }
  if (!pOptions->strModelDirectory.empty() && pOptions->strModelDirectory.back() != '/') {
    pOptions->strModelDirectory += '/';
  }
  return true;
}

bool IsServerCommand(int argc, const char* const argv[]) {
  for (int i = 1; i < argc; ++i) {
    const char* pszArg = argv[i];
    if (std::strcmp(pszArg, "--") == 0) return false;
    if (pszArg[0] == '-' && pszArg[1] != '\0') {
      if (pszArg[1] != '-' && kOptionsWithValue.find(pszArg[1]) != std::string_view::npos) ++i;
      continue;
    }
    return std::strcmp(pszArg, "server") == 0;
  }
  return false;
}
