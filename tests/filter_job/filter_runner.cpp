#include "filter_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace filter_test {

TempDir::TempDir() {
  std::string strTemplate = "/tmp/pwgfilter-test-XXXXXX";
  if (mkdtemp(strTemplate.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  m_path = strTemplate;
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(m_path, ec);
}

void WriteFile(const std::string& strPath, const std::string& strContent) {
  std::ofstream stream(strPath, std::ios::binary | std::ios::trunc);
  stream.write(strContent.data(), static_cast<std::streamsize>(strContent.size()));
  if (!stream) throw std::runtime_error("cannot write " + strPath);
}

std::string ReadFile(const std::string& strPath) {
  std::ifstream stream(strPath, std::ios::binary);
  std::ostringstream content;
  content << stream.rdbuf();
  return content.str();
}

std::vector<std::string> ListDir(const std::string& strDir) {
  std::vector<std::string> vNames;
  for (const auto& entry : std::filesystem::directory_iterator(strDir)) {
    vNames.push_back(entry.path().filename().string());
  }
  return vNames;
}

namespace {

std::vector<std::string> BuildEnvironment(const RunOptions& stOptions) {
  std::vector<std::pair<std::string, std::optional<std::string>>> vChanges = {
      {"PASSWORD", std::nullopt},
      {"OWNER", std::nullopt},
      {"TITLE", std::nullopt},
      {"TMPDIR", std::nullopt}};
  vChanges.insert(vChanges.end(), stOptions.vEnv.begin(), stOptions.vEnv.end());
  std::vector<std::string> vEnv;
  for (char** pp = environ; *pp != nullptr; ++pp) {
    const std::string strEntry(*pp);
    const std::string strKey = strEntry.substr(0, strEntry.find('='));
    bool bChanged = false;
    for (const auto& change : vChanges) bChanged = bChanged || change.first == strKey;
    if (!bChanged) vEnv.push_back(strEntry);
  }
  for (const auto& change : vChanges) {
    if (!change.second) continue;
    // A later change of the same key wins.
    std::erase_if(vEnv, [&](const std::string& s) { return s.rfind(change.first + "=", 0) == 0; });
    vEnv.push_back(change.first + "=" + *change.second);
  }
  return vEnv;
}

[[noreturn]] void ExecChild(const RunOptions& stOptions, int nInputFd, int nOutFd, int nErrFd,
                            const std::vector<std::string>& vEnv) {
  dup2(nInputFd, 0);
  dup2(nOutFd, 1);
  dup2(nErrFd, 2);
  if (!stOptions.strWorkDir.empty() && chdir(stOptions.strWorkDir.c_str()) != 0) _exit(126);
  if (stOptions.nFileSizeLimit != RLIM_INFINITY) {
    signal(SIGXFSZ, SIG_IGN);
    rlimit stLimit = {stOptions.nFileSizeLimit, stOptions.nFileSizeLimit};
    setrlimit(RLIMIT_FSIZE, &stLimit);
  }
  signal(SIGTERM, SIG_DFL);
  signal(SIGPIPE, SIG_DFL);
  std::vector<char*> vArgv;
  std::string strProgram = PWGFILTER_PATH;
  vArgv.push_back(strProgram.data());
  std::vector<std::string> vArgs = stOptions.vArgs;
  for (std::string& s : vArgs) vArgv.push_back(s.data());
  vArgv.push_back(nullptr);
  std::vector<std::string> vEnvCopy = vEnv;
  std::vector<char*> vEnvp;
  for (std::string& s : vEnvCopy) vEnvp.push_back(s.data());
  vEnvp.push_back(nullptr);
  execve(PWGFILTER_PATH, vArgv.data(), vEnvp.data());
  _exit(127);
}

}  // namespace

FilterProcess::FilterProcess(const RunOptions& stOptions) {
  const std::vector<std::string> vEnv = BuildEnvironment(stOptions);
  int nInputFd = stOptions.nInputFd;
  int nOwnInputFd = -1;
  if (nInputFd < 0) {
    // The input comes from an unlinked temporary file.
    char szPath[] = "/tmp/pwgfilter-input-XXXXXX";
    nOwnInputFd = mkstemp(szPath);
    if (nOwnInputFd < 0) throw std::runtime_error("mkstemp failed");
    unlink(szPath);
    if (write(nOwnInputFd, stOptions.strInput.data(), stOptions.strInput.size()) !=
        static_cast<ssize_t>(stOptions.strInput.size())) {
      throw std::runtime_error("cannot write the input");
    }
    lseek(nOwnInputFd, 0, SEEK_SET);
    nInputFd = nOwnInputFd;
  }
  int anOut[2];
  int anErr[2];
  if (pipe2(anOut, O_CLOEXEC) != 0 || pipe2(anErr, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe failed");
  }
  m_nPid = fork();
  if (m_nPid == 0) ExecChild(stOptions, nInputFd, anOut[1], anErr[1], vEnv);
  close(anOut[1]);
  close(anErr[1]);
  if (nOwnInputFd >= 0) close(nOwnInputFd);
  m_nOutFd = anOut[0];
  m_nErrFd = anErr[0];
}

FilterProcess::~FilterProcess() {
  if (m_nPid > 0) {
    kill(m_nPid, SIGKILL);
    Finish();
  }
}

RunResult FilterProcess::Finish(int nTimeoutSeconds) {
  RunResult stResult;
  const auto tDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(nTimeoutSeconds);
  std::array<pollfd, 2> astFds = {{{m_nOutFd, POLLIN, 0}, {m_nErrFd, POLLIN, 0}}};
  std::array<std::string*, 2> apText = {&stResult.strOut, &stResult.strErr};
  int nOpen = 2;
  while (nOpen > 0) {
    const auto tLeft = std::chrono::duration_cast<std::chrono::milliseconds>(
        tDeadline - std::chrono::steady_clock::now());
    const int nReady = poll(astFds.data(), astFds.size(), std::max<int>(0, tLeft.count()));
    if (nReady < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (nReady == 0) {
      kill(m_nPid, SIGKILL);
      break;
    }
    for (size_t i = 0; i < astFds.size(); ++i) {
      if (astFds[i].fd < 0 || astFds[i].revents == 0) continue;
      char acBuf[65536];
      const ssize_t nRead = read(astFds[i].fd, acBuf, sizeof(acBuf));
      if (nRead > 0) {
        apText[i]->append(acBuf, static_cast<size_t>(nRead));
      } else {
        close(astFds[i].fd);
        astFds[i].fd = -1;
        --nOpen;
      }
    }
  }
  for (const pollfd& stFd : astFds) {
    if (stFd.fd >= 0) close(stFd.fd);
  }
  int nWaitStatus = 0;
  waitpid(m_nPid, &nWaitStatus, 0);
  m_nPid = -1;
  stResult.nStatus =
      WIFEXITED(nWaitStatus) ? WEXITSTATUS(nWaitStatus) : 128 + WTERMSIG(nWaitStatus);
  return stResult;
}

RunResult RunFilter(const RunOptions& stOptions) {
  FilterProcess process(stOptions);
  return process.Finish();
}

ModelFiles::ModelFiles(int nWidth, int nHeight, const std::string& strSettings) {
  SetSettings(strSettings);
  WriteFile(m_dir / "paperinfij2", "PaperInfo Version 2 300dpi\nA4: " + std::to_string(nWidth) +
                                       " " + std::to_string(nHeight) + "\n");
  WriteFile(m_dir / "ImagingArea", "A4:\t9\t9\t586\t833\n");
  WriteFile(m_dir / "PaperDimension", "A4:\t595\t842\n");
}

void ModelFiles::SetSettings(const std::string& strLines) const {
  WriteFile(RcPath(), "[TEST]\nPageSize=A4\n" + strLines);
}

std::vector<std::string> ModelFiles::Args() const {
  return {"-pi", PaperInfoPath(), "-rc", RcPath()};
}

}  // namespace filter_test
