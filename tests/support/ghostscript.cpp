#include "ghostscript.h"

namespace pwgtest {

RunSpec GhostscriptRun(const std::string& sProgram, const std::vector<std::string>& vArgs) {
  RunSpec stSpec;
  stSpec.sExecPath = sProgram;
  stSpec.vArgs = {"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE"};
  stSpec.vArgs.insert(stSpec.vArgs.end(), vArgs.begin(), vArgs.end());
  stSpec.eInput = InputMode::kPath;
  stSpec.nTimeoutMs = 600000;
  return stSpec;
}

}  // namespace pwgtest
