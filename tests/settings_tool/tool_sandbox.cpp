/*
 * Runs the settings tool inside a throwaway directory tree. The constructor makes "work" and
 * "programs" under a shared temporary root and opens both to every user. AddModel writes a model's
 * "inf" files under work. Link copies a program into programs and points a "paramset_<model>"
 * symlink in work at that copy. Run executes the link with work as the current directory, so Link
 * must come before Run for the same model; every start, direct or through Run, goes through
 * RunTool, which turns ToolRunOptions into a process request.
 */
#include "tool_sandbox.h"

#include <filesystem>

#include "model_dir.h"
#include "shared_copy.h"

namespace fs = std::filesystem;

namespace {

// Modes of what the sandbox lays out, whatever the umask: a run as "nobody"
// reads it.
constexpr fs::perms kSharedDir = fs::perms(0755);

}  // namespace

// Every run starts with empty standard input and a ten-minute limit; the options supply the umask,
// the user and the file size limit.
RunResult RunTool(const std::string& strProgram, const std::vector<std::string>& vArgs,
                  const std::string& strDir, const ToolRunOptions& stOptions) {
  pwgtest::RunRequest stRequest;
  stRequest.sExecPath = strProgram;
  stRequest.vArgs = vArgs;
  stRequest.eInput = pwgtest::InputMode::kPath;  // /dev/null
  stRequest.sWorkDir = strDir;
  stRequest.nUmask = static_cast<int>(stOptions.nUmask);
  stRequest.bUnprivileged = stOptions.bUnprivileged;
  stRequest.nFileSizeLimit = stOptions.nFileSizeLimit;
  // Ignoring SIGXFSZ makes a write past the limit fail with an error instead of killing the
  // process, so the tool gets to report it.
  stRequest.bIgnoreSigxfsz = stOptions.nFileSizeLimit >= 0;
  stRequest.nTimeoutMs = 600000;
  return pwgtest::RunProgram(stRequest);
}

// Readable for a run as "nobody".
ToolSandbox::ToolSandbox()
    : m_strWork(m_root.File("work")), m_strPrograms(m_root.File("programs")) {
  // Set explicitly to 0755, because the directories are created under the test's own umask.
  for (const std::string& strDir : {m_strWork, m_strPrograms}) {
    fs::create_directory(strDir);
    fs::permissions(strDir, kSharedDir);
  }
}

// File names follow "vx<model>func" and "vx<model>rc", the names the tool builds from the model
// name.
std::string ToolSandbox::AddModel(const std::string& strModel, const char* pszFuncList,
                                  const char* pszRcFile) {
  const std::string strInf = m_strWork + "/" + strModel + "/inf";
  pwgtest::ModelFileList files;
  if (pszFuncList != nullptr) files.emplace_back("vx" + strModel + "func", pszFuncList);
  if (pszRcFile != nullptr) files.emplace_back("vx" + strModel + "rc", pszRcFile);
  pwgtest::WriteModelFiles(strInf, files);
  return strInf;
}

std::string ToolSandbox::AddSampleModel(const std::string& strModel) {
  return AddModel(strModel, SampleFile("vxVX100func").c_str(), SampleFile("vxVX100rc").c_str());
}

// The build tree may be closed to other users: a run as "nobody" needs a
// copy of the program that it can reach.
void ToolSandbox::Link(const std::string& strModel, const std::string& strProgram) {
  // The copy is named after the program file, so several models linked to one program share a
  // single copy.
  const std::string strCopy = m_strPrograms + "/" + fs::path(strProgram).filename().string();
  // An existing copy is reused, so Link can be called again for another model.
  if (!fs::exists(strCopy)) pwgtest::CopyForAllUsers(strProgram, strCopy);
  // The tool takes the model from its argv[0], which the link name supplies.
  fs::create_symlink(strCopy, m_strWork + "/paramset_" + strModel);
}

RunResult ToolSandbox::Run(const std::string& strModel, const std::vector<std::string>& vArgs,
                           const ToolRunOptions& stOptions) const {
  // argv[0] is given relative to the working directory, while the program is started through its
  // full path.
  std::vector<std::string> vArgv{"./paramset_" + strModel};
  vArgv.insert(vArgv.end(), vArgs.begin(), vArgs.end());
  return RunTool(m_strWork + "/paramset_" + strModel, vArgv, m_strWork, stOptions);
}
