// Reads the server's -o options and finds the server sub-command.
#include "server_options.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

// Ports above this are refused; 0 is accepted, and ServerOptions reads it as PAPPL choosing one.
constexpr int kPortMax = 65535;
constexpr int kDeviceTimeoutMax = 86400;
// These are the only log-level values accepted, compared as whole, case-sensitive strings.
constexpr std::string_view kLogLevels[] = {"fatal", "error", "warn", "info", "debug"};

// What PAPPL adds itself when it starts a server for a client.
constexpr char kPrivateServer[] = "private-server";

// Options of papplMainloop that take the next argument as their value.
constexpr std::string_view kOptionsWithValue = "dhjmnotuv";

// The rendering limits: each a whole number within its range.
struct LimitOption {
  std::string_view svName;
  uint64_t nMin;
  uint64_t nMax;
};
// The CPU range runs from 1 second to a day (86400 s). The memory range runs from 64 MiB to
// 1048576 MiB (1 << 20). Images may have from 1 to 2^40 pixels.
constexpr LimitOption kCpuTimeOption = {"cpu-time-limit", 1, 24 * 3600};
constexpr LimitOption kMemoryOption = {"memory-limit", 64, 1 << 20};  // MiB
constexpr LimitOption kImageSizeOption = {"image-size-limit", 1, uint64_t{1} << 40};

// Reads a limit's value; false with a message when it is not a whole number
// in the option's range.
bool ParseLimit(const LimitOption& option, const std::string& strValue, uint64_t* pnValue,
                std::string* pstrError) {
  uint64_t nValue = 0;
  // At most 15 digits keeps the value below 10^15, far under uint64_t's limit, so the sum cannot
  // overflow. An empty value is invalid.
  bool bValid = !strValue.empty() && strValue.size() <= 15;
  for (char c : strValue) {
    if (c < '0' || c > '9') bValid = false;
    // After the first non-digit the value stops growing, though the loop runs on; "12a" is invalid
    // whatever follows.
    if (bValid) nValue = nValue * 10 + static_cast<uint64_t>(c - '0');
  }
  // Example: memory-limit "32" is a whole number but below 64, giving: bad memory-limit "32" (64
  // to 1048576).
  if (!bValid || nValue < option.nMin || nValue > option.nMax) {
    *pstrError = "bad " + std::string(option.svName) + " \"" + strValue + "\" (" +
                 std::to_string(option.nMin) + " to " + std::to_string(option.nMax) + ")";
    return false;
  }
  *pnValue = nValue;
  return true;
}

// Reads the option if it is one of the limits: true when it was not one or
// its value is good; false with a message.
bool ParseLimits(const std::string& strName, const std::string& strValue, ServerOptions* pOptions,
                 std::string* pstrError) {
  uint64_t nValue = 0;
  // Names other than the three limits fall through to true, so ParseServerOptions handles them.
  if (strName == kCpuTimeOption.svName) {
    if (!ParseLimit(kCpuTimeOption, strValue, &nValue, pstrError)) return false;
    // The ranges checked above all fit in unsigned, so the narrowing keeps the value.
    pOptions->nCpuTimeLimit = static_cast<unsigned>(nValue);
  } else if (strName == kMemoryOption.svName) {
    if (!ParseLimit(kMemoryOption, strValue, &nValue, pstrError)) return false;
    pOptions->nMemoryLimit = static_cast<unsigned>(nValue);
  } else if (strName == kImageSizeOption.svName) {
    if (!ParseLimit(kImageSizeOption, strValue, &nValue, pstrError)) return false;
    pOptions->nImageSizeLimit = nValue;
  }
  return true;
}

bool IsLimitOption(const std::string& strName) {
  return strName == kCpuTimeOption.svName || strName == kMemoryOption.svName ||
         strName == kImageSizeOption.svName;
}

bool ParsePort(const std::string& strValue, int* pnPort) {
  // Five digits at most keep nPort within int before the range check: "99999" is read and then
  // refused, while "123456" is refused at once. Signs and spaces are refused, and "0" is accepted.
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
  // ParsePort's digit reading is reused, so values have at most five digits, which is enough for
  // 86400. "0" and "86401" are refused.
  if (!ParsePort(strValue, &nSeconds) || nSeconds < 1 || nSeconds > kDeviceTimeoutMax) return false;
  *pnSeconds = nSeconds;
  return true;
}

}  // namespace

bool ParseServerOptions(const std::vector<std::pair<std::string, std::string>>& given,
                        ServerOptions* pOptions, std::string* pstrError) {
  // Options are applied in order over the defaults already in *pOptions, so a repeated option
  // keeps its last value. The first bad option stops the parse with its message, possibly after
  // earlier ones were stored.
  for (const auto& [strName, strValue] : given) {
    // Every option passes through the limit parser first; for a non-limit this stores nothing and
    // returns true.
    if (!ParseLimits(strName, strValue, pOptions, pstrError)) return false;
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
    // Each text option only picks its field here; the empty check and the assignment below serve
    // them all.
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
    } else if (strName == "local-socket") {
      pstrText = &pOptions->strLocalSocket;
    } else if (IsLimitOption(strName) || strName == kPrivateServer) {
      continue;
    } else {
      *pstrError = "unknown server option \"" + strName + "\"";
      return false;
    }
    if (strValue.empty()) {
      *pstrError = "empty value for " + strName;
      return false;
    }
    *pstrText = strValue;
  }
  // The path checks run after all options are read, so they apply whatever order the options came
  // in.
  if (!pOptions->strFileDeviceDirectory.empty() && pOptions->strFileDeviceDirectory[0] != '/') {
    *pstrError = "file-device-directory must be an absolute path";
    return false;
  }
  if (!pOptions->strLocalSocket.empty() && pOptions->strLocalSocket[0] != '/') {
    *pstrError = "local-socket must be an absolute path";
    return false;
  }
  // A trailing '/' lets paths be built by appending: "/opt/models" becomes "/opt/models/".
  if (!pOptions->strModelDirectory.empty() && pOptions->strModelDirectory.back() != '/') {
    pOptions->strModelDirectory += '/';
  }
  return true;
}

// Scans from argv[1] and skips single-dash options, together with the next argument when the
// option's letter is in kOptionsWithValue; long options never take one. The first other argument
// decides. Example: prog -d server server skips the first "server" as -d's value and returns true
// on the second.
bool IsServerCommand(int argc, const char* const argv[]) {
  for (int i = 1; i < argc; ++i) {
    const char* pszArg = argv[i];
    // "--" ends the scan with false, so nothing after it is read as the sub-command.
    if (std::strcmp(pszArg, "--") == 0) return false;
    // A lone "-" is not an option; it is compared as the sub-command.
    if (pszArg[0] == '-' && pszArg[1] != '\0') {
      if (pszArg[1] != '-' && kOptionsWithValue.find(pszArg[1]) != std::string_view::npos) ++i;
      continue;
    }
    return std::strcmp(pszArg, "server") == 0;
  }
  return false;
}
