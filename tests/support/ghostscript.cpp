/*
 * Builds a ghostscript run request: fixed quiet, safe, batch flags, then the caller's arguments,
 * with a ten-minute timeout.
 */
#include "ghostscript.h"

namespace pwgtest {

RunRequest GhostscriptRun(const std::string& sProgram, const std::vector<std::string>& vArgs) {
  RunRequest stRequest;
  stRequest.sExecPath = sProgram;
  stRequest.vArgs = {"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE"};
  stRequest.vArgs.insert(stRequest.vArgs.end(), vArgs.begin(), vArgs.end());
  stRequest.eInput = InputMode::kPath;
  stRequest.nTimeoutMs = 600000;
  return stRequest;
}

}  // namespace pwgtest
