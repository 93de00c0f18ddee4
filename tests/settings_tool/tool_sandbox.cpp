#include "tool_sandbox.h"

#include <filesystem>

namespace fs = std::filesystem;

RunResult RunProgram(const std::string& strProgram, const std::vector<std::string>& vArgs,
                     const std::string& strDir, const RunOptions& stOptions) {
  pwgtest::RunRequest stRequest;
  stRequest.sExecPath = strProgram;
  stRequest.vArgs = vArgs;
  stRequest.eInput = pwgtest::InputMode::kPath;  // /dev/null
  stRequest.sWorkDir = strDir;
  stRequest.nUmask = static_cast<int>(stOptions.nUmask);
  stRequest.bUnprivileged = stOptions.bUnprivileged;
  stRequest.nFileSizeLimit = stOptions.nFileSizeLimit;
  stRequest.bIgnoreSigxfsz = stOptions.nFileSizeLimit >= 0;
  stRequest.nTimeoutMs = 600000;
  return pwgtest::RunProgram(stRequest);
}

std::string ReadFile(const std::string& strPath) {
  std::string strText;
  return pwgtest::ReadFile(strPath, &strText) ? strText : "<missing>";
}

std::string SampleFile(const std::string& strName) {
  return ReadFile(std::string(SAMPLE_MODEL_DIR) + "/" + strName);
}

// Readable for a run as "nobody".
ToolSandbox::ToolSandbox() : root_(0755), strWork_(root_.File("work")) {
  fs::create_directory(strWork_);
}

std::string ToolSandbox::AddModel(const std::string& strModel, const char* pszFuncList,
                                  const char* pszRcFile) {
  const std::string strInf = strWork_ + "/" + strModel + "/inf";
  fs::create_directories(strInf);
  if (pszFuncList != nullptr) WriteFile(strInf + "/vx" + strModel + "func", pszFuncList);
  if (pszRcFile != nullptr) WriteFile(strInf + "/vx" + strModel + "rc", pszRcFile);
  return strInf;
}

std::string ToolSandbox::AddSampleModel(const std::string& strModel) {
  return AddModel(strModel, SampleFile("vxVX100func").c_str(), SampleFile("vxVX100rc").c_str());
}

void ToolSandbox::Link(const std::string& strModel, const std::string& strProgram) {
  fs::create_symlink(strProgram, strWork_ + "/paramset_" + strModel);
}

RunResult ToolSandbox::Run(const std::string& strModel, const std::vector<std::string>& vArgs,
                           const RunOptions& stOptions) const {
  std::vector<std::string> vArgv{"./paramset_" + strModel};
  vArgv.insert(vArgv.end(), vArgs.begin(), vArgs.end());
  return RunProgram(strWork_ + "/paramset_" + strModel, vArgv, strWork_, stOptions);
}
