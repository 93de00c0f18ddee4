#include "tool_sandbox.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

constexpr uid_t kNobody = 65534;

std::string MakeTempDir() {
  const char* pszTmp = std::getenv("TMPDIR");
  std::string strTemplate =
      std::string(pszTmp && *pszTmp ? pszTmp : "/tmp") + "/paramset_test.XXXXXX";
  if (::mkdtemp(strTemplate.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  return strTemplate;
}

// In the child: redirect, restrict, exec. Never returns.
[[noreturn]] void StartChild(const std::string& strProgram, const std::vector<std::string>& vArgs,
                             const std::string& strDir, const RunOptions& stOptions, int nOut,
                             int nErr) {
  const int nNull = ::open("/dev/null", O_RDONLY);
  if (nNull < 0 || ::dup2(nNull, 0) < 0 || ::dup2(nOut, 1) < 0 || ::dup2(nErr, 2) < 0) _exit(126);
  if (::chdir(strDir.c_str()) != 0) _exit(126);
  ::umask(stOptions.nUmask);
  if (stOptions.nFileSizeLimit >= 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit stLimit{static_cast<rlim_t>(stOptions.nFileSizeLimit),
                         static_cast<rlim_t>(stOptions.nFileSizeLimit)};
    if (::setrlimit(RLIMIT_FSIZE, &stLimit) != 0) _exit(126);
  }
  if (stOptions.bUnprivileged && ::geteuid() == 0) {
    if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) {
      _exit(126);
    }
  }
  std::vector<char*> vArgv;
  for (const std::string& strArg : vArgs) vArgv.push_back(const_cast<char*>(strArg.c_str()));
  vArgv.push_back(nullptr);
  ::execv(strProgram.c_str(), vArgv.data());
  _exit(127);
}

std::string ReadCapture(FILE* pFile) {
  std::fflush(pFile);
  std::rewind(pFile);
  std::string strText;
  char aBuffer[4096];
  size_t nRead;
  while ((nRead = std::fread(aBuffer, 1, sizeof aBuffer, pFile)) > 0)
    strText.append(aBuffer, nRead);
  std::fclose(pFile);
  return strText;
}

}  // namespace

RunResult RunProgram(const std::string& strProgram, const std::vector<std::string>& vArgs,
                     const std::string& strDir, const RunOptions& stOptions) {
  FILE* pOut = std::tmpfile();
  FILE* pErr = std::tmpfile();
  if (pOut == nullptr || pErr == nullptr) throw std::runtime_error("tmpfile failed");
  const pid_t nPid = ::fork();
  if (nPid == 0) StartChild(strProgram, vArgs, strDir, stOptions, ::fileno(pOut), ::fileno(pErr));
  int nWait = 0;
  ::waitpid(nPid, &nWait, 0);
  RunResult stResult;
  stResult.nStatus = WIFEXITED(nWait) ? WEXITSTATUS(nWait) : 128 + WTERMSIG(nWait);
  stResult.strOut = ReadCapture(pOut);
  stResult.strErr = ReadCapture(pErr);
  return stResult;
}

std::string ReadFile(const std::string& strPath) {
  std::ifstream stream(strPath, std::ios::binary);
  if (!stream) return "<missing>";
  std::ostringstream text;
  text << stream.rdbuf();
  return text.str();
}

void WriteFile(const std::string& strPath, const std::string& strContents) {
  std::ofstream stream(strPath, std::ios::binary | std::ios::trunc);
  stream << strContents;
  if (!stream) throw std::runtime_error("cannot write " + strPath);
}

std::string SampleFile(const std::string& strName) {
  return ReadFile(std::string(SAMPLE_MODEL_DIR) + "/" + strName);
}

ToolSandbox::ToolSandbox() : strRoot_(MakeTempDir()), strWork_(strRoot_ + "/work") {
  fs::create_directory(strWork_);
  // Readable for a run as "nobody".
  fs::permissions(strRoot_, fs::perms(0755));
}

ToolSandbox::~ToolSandbox() {
  std::error_code error;
  // Give back write access a test may have taken away, then remove all.
  for (const auto& entry : fs::recursive_directory_iterator(strRoot_, error)) {
    if (entry.is_directory(error) && !entry.is_symlink(error)) {
      fs::permissions(entry.path(), fs::perms(0755), error);
    }
  }
  fs::remove_all(strRoot_, error);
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

std::vector<std::string> ToolSandbox::ListDir(const std::string& strDir) {
  std::vector<std::string> vNames;
  for (const auto& entry : fs::directory_iterator(strDir)) {
    vNames.push_back(entry.path().filename().string());
  }
  std::sort(vNames.begin(), vNames.end());
  return vNames;
}
