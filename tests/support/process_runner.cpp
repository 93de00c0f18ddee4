#include "process_runner.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <ctime>

#include "descriptor.h"
#include "write_all.h"

extern char** environ;

namespace pwgtest {
namespace {

constexpr char kUnprivilegedUser[] = "nobody";

struct Pipe {
  Descriptor stRead;
  Descriptor stWrite;
  bool Open() { return MakePipe(&stRead, &stWrite); }
};

int64_t NowUs() {
  timespec stNow{};
  clock_gettime(CLOCK_MONOTONIC, &stNow);
  return int64_t{stNow.tv_sec} * 1000000 + stNow.tv_nsec / 1000;
}

std::vector<std::string> BuildEnvironment(const RunRequest& stRequest) {
  std::vector<std::string> vEnv;
  auto fnOverridden = [&](const std::string& sEntry) {
    std::string sName = sEntry.substr(0, sEntry.find('='));
    if (std::find(stRequest.vEnvUnset.begin(), stRequest.vEnvUnset.end(), sName) !=
        stRequest.vEnvUnset.end())
      return true;
    return std::any_of(stRequest.vEnvSet.begin(), stRequest.vEnvSet.end(),
                       [&](const auto& stPair) { return stPair.first == sName; });
  };
  for (char** pp = environ; *pp != nullptr; ++pp) {
    if (!fnOverridden(*pp)) vEnv.emplace_back(*pp);
  }
  for (const auto& [sName, sValue] : stRequest.vEnvSet) vEnv.push_back(sName + "=" + sValue);
  return vEnv;
}

std::vector<char*> PointerVector(std::vector<std::string>& vStrings) {
  std::vector<char*> vPtrs;
  for (auto& s : vStrings) vPtrs.push_back(s.data());
  vPtrs.push_back(nullptr);
  return vPtrs;
}

// Standard input as a regular (memory) file holding the data.
int MakeInputFile(const std::string& sData) {
  Descriptor stFile(memfd_create("runner-input", MFD_CLOEXEC));
  if (stFile.Get() < 0 || !WriteAll(stFile.Get(), sData.data(), sData.size())) return -1;
  lseek(stFile.Get(), 0, SEEK_SET);
  return stFile.Release();
}

bool IsPipeInput(InputMode eInput) {
  return eInput == InputMode::kPipe || eInput == InputMode::kTrickle;
}

// The descriptor the child reads as standard input when it is not a pipe.
int OpenInput(const RunRequest& stRequest) {
  switch (stRequest.eInput) {
    case InputMode::kFile:
      return MakeInputFile(stRequest.sInput);
    case InputMode::kPath:
      return open(stRequest.sInputPath.empty() ? "/dev/null" : stRequest.sInputPath.c_str(),
                  O_RDONLY | O_CLOEXEC);
    case InputMode::kDescriptor:
      return fcntl(stRequest.nInputFd, F_DUPFD_CLOEXEC, 3);
    default:
      return -1;
  }
}

// The user a child runs as.
struct ChildUser {
  bool bChange;
  uid_t nUid;
  gid_t nGid;
};

// Limits, mask and user of the child; false when one cannot be applied.
bool Restrict(const RunRequest& stRequest, const ChildUser& stUser) {
  if (stRequest.nFileSizeLimit >= 0) {
    rlimit stLimit{static_cast<rlim_t>(stRequest.nFileSizeLimit),
                   static_cast<rlim_t>(stRequest.nFileSizeLimit)};
    if (setrlimit(RLIMIT_FSIZE, &stLimit) != 0) return false;
  }
  if (!stRequest.sWorkDir.empty() && chdir(stRequest.sWorkDir.c_str()) != 0) return false;
  if (stRequest.nUmask >= 0) umask(static_cast<mode_t>(stRequest.nUmask));
  if (stUser.bChange) {
    if (setgroups(0, nullptr) != 0 || setgid(stUser.nGid) != 0 || setuid(stUser.nUid) != 0)
      return false;
  }
  return true;
}

// Everything the child does between fork and exec: only async-signal-safe calls.
[[noreturn]] void RunChild(const RunRequest& stRequest, const ChildUser& stUser, int nIn, int nOut,
                           int nErr, char** ppArgv, char** ppEnv) {
  if (nIn >= 0) dup2(nIn, 0);
  if (stRequest.eOutput == OutputMode::kClosed) {
    close(1);
  } else {
    dup2(nOut, 1);
  }
  dup2(nErr, 2);
  signal(SIGPIPE, stRequest.bIgnoreSigpipe ? SIG_IGN : SIG_DFL);
  signal(SIGTERM, SIG_DFL);
  signal(SIGXFSZ, stRequest.bIgnoreSigxfsz ? SIG_IGN : SIG_DFL);
  if (!Restrict(stRequest, stUser)) _exit(126);
  execve(stRequest.sExecPath.c_str(), ppArgv, ppEnv);
  static const char kMsg[] = "runner: exec failed\n";
  ssize_t nIgnored = write(2, kMsg, sizeof kMsg - 1);
  (void)nIgnored;
  _exit(127);
}

// Drains what a pipe has now; returns false at its end.
bool DrainInto(int nFd, std::string* pOut) {
  char ac[65536];
  ssize_t n = read(nFd, ac, sizeof ac);
  if (n > 0) {
    pOut->append(ac, static_cast<size_t>(n));
    return true;
  }
  return n < 0 && (errno == EINTR || errno == EAGAIN);
}

}  // namespace

// The parent's ends of the child's standard streams.
struct RunningProgram::Channels {
  Pipe stIn, stOut, stErr;
  Descriptor stInput;       // standard input when it is not a pipe
  Descriptor stOutputFile;  // standard output for OutputMode::kFile
};

RunningProgram::RunningProgram(RunRequest stRequest)
    : m_stRequest(std::move(stRequest)), m_pChannels(std::make_unique<Channels>()) {
  signal(SIGPIPE, SIG_IGN);  // the runner itself must survive a child that stops reading
  Start();
}

RunningProgram::~RunningProgram() {
  if (m_nPid <= 0) return;
  kill(m_nPid, SIGKILL);
  int nStatus = 0;
  waitpid(m_nPid, &nStatus, 0);
}

bool RunningProgram::ResolveUser() {
  const std::string sUser = !m_stRequest.sUser.empty()  ? m_stRequest.sUser
                            : m_stRequest.bUnprivileged ? kUnprivilegedUser
                                                        : "";
  if (sUser.empty() || geteuid() != 0) return true;
  passwd stEntry{};
  passwd* pEntry = nullptr;
  std::vector<char> vBuffer(16384);
  if (getpwnam_r(sUser.c_str(), &stEntry, vBuffer.data(), vBuffer.size(), &pEntry) != 0 ||
      pEntry == nullptr) {
    m_sStartError = "runner: no user " + sUser;
    return false;
  }
  m_bChangeUser = true;
  m_nUid = pEntry->pw_uid;
  m_nGid = pEntry->pw_gid;
  return true;
}

bool RunningProgram::Start() {
  if (!ResolveUser()) return false;
  Channels& stCh = *m_pChannels;
  bool bPipeInput = IsPipeInput(m_stRequest.eInput);
  if (bPipeInput ? !stCh.stIn.Open()
                 : (stCh.stInput.Reset(OpenInput(m_stRequest)), stCh.stInput.Get() < 0)) {
    m_sStartError = "runner: cannot prepare standard input";
    return false;
  }
  if (!stCh.stOut.Open() || !stCh.stErr.Open()) {
    m_sStartError = "runner: cannot create pipes";
    return false;
  }
  bool bOutputFile = m_stRequest.eOutput == OutputMode::kFile;
  if (bOutputFile) {
    stCh.stOutputFile.Reset(
        open(m_stRequest.sOutputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    if (stCh.stOutputFile.Get() < 0) {
      m_sStartError = "runner: cannot open " + m_stRequest.sOutputPath;
      return false;
    }
  }
  std::vector<std::string> vArgs = m_stRequest.vArgs;
  std::vector<std::string> vEnv = BuildEnvironment(m_stRequest);
  std::vector<char*> vArgv = PointerVector(vArgs);
  std::vector<char*> vEnvp = PointerVector(vEnv);
  m_nPid = fork();
  if (m_nPid < 0) {
    m_sStartError = "runner: fork failed";
    return false;
  }
  if (m_nPid == 0) {
    RunChild(m_stRequest, {m_bChangeUser, m_nUid, m_nGid},
             bPipeInput ? stCh.stIn.stRead.Get() : stCh.stInput.Get(),
             bOutputFile ? stCh.stOutputFile.Get() : stCh.stOut.stWrite.Get(),
             stCh.stErr.stWrite.Get(), vArgv.data(), vEnvp.data());
  }
  stCh.stIn.stRead.Reset();
  stCh.stInput.Reset();
  stCh.stOutputFile.Reset();
  stCh.stOut.stWrite.Reset();
  stCh.stErr.stWrite.Reset();
  if (bPipeInput) fcntl(stCh.stIn.stWrite.Get(), F_SETFL, O_NONBLOCK);
  if (m_stRequest.eOutput == OutputMode::kClosed || bOutputFile ||
      (m_stRequest.eOutput == OutputMode::kReaderLeaves && m_stRequest.nReadLimit == 0))
    stCh.stOut.stRead.Reset();
  return true;
}

RunResult RunningProgram::Finish(int nTimeoutMs) {
  RunResult stResult;
  if (m_nPid <= 0) {
    stResult.nExitStatus = 127;
    stResult.sErr = m_sStartError.empty() ? "runner: already finished" : m_sStartError;
    return stResult;
  }
  const RunRequest& stRequest = m_stRequest;
  Pipe& stIn = m_pChannels->stIn;
  Pipe& stOut = m_pChannels->stOut;
  Pipe& stErr = m_pChannels->stErr;
  bool bPipeInput = IsPipeInput(stRequest.eInput);
  int64_t nStart = NowUs();
  size_t nInputDone = 0;
  int64_t nNextTrickle = nStart;
  bool bReaped = false;
  int nWaitStatus = 0;
  bool bSignalDue = stRequest.nSignal != 0;
  int64_t nSignalBase = stRequest.nSignalAfterOutput < 0 ? nStart : -1;
  int64_t nDeadline = nStart + int64_t{nTimeoutMs >= 0 ? nTimeoutMs : stRequest.nTimeoutMs} * 1000;

  while (true) {
    if (!bReaped && waitpid(m_nPid, &nWaitStatus, WNOHANG) == m_nPid) bReaped = true;
    if (bReaped && stOut.stRead.Get() < 0 && stErr.stRead.Get() < 0) break;
    int64_t nNow = NowUs();
    if (!bReaped && nNow >= nDeadline) {
      kill(m_nPid, SIGKILL);
      stResult.bTimedOut = true;
      nDeadline = nNow + 5000000;  // a last grace for the pipes to drain
    }
    if (bSignalDue && nSignalBase < 0 &&
        static_cast<long>(stResult.sOut.size()) >= stRequest.nSignalAfterOutput)
      nSignalBase = nNow;
    if (bSignalDue && nSignalBase >= 0 && nNow - nSignalBase >= stRequest.nSignalDelayUs) {
      bSignalDue = false;
      if (!bReaped) kill(m_nPid, stRequest.nSignal);
    }
    if (bPipeInput && stIn.stWrite.Get() >= 0 && nInputDone >= stRequest.sInput.size())
      stIn.stWrite.Reset();

    std::vector<pollfd> vPoll;
    bool bWantInput = bPipeInput && stIn.stWrite.Get() >= 0 &&
                      (stRequest.eInput == InputMode::kPipe || nNow >= nNextTrickle);
    if (bWantInput) vPoll.push_back({stIn.stWrite.Get(), POLLOUT, 0});
    if (stOut.stRead.Get() >= 0) vPoll.push_back({stOut.stRead.Get(), POLLIN, 0});
    if (stErr.stRead.Get() >= 0) vPoll.push_back({stErr.stRead.Get(), POLLIN, 0});
    int nWaitMs = bReaped ? 100 : 1;
    if (!vPoll.empty())
      poll(vPoll.data(), vPoll.size(), nWaitMs);
    else
      usleep(1000);

    for (const pollfd& stPoll : vPoll) {
      if (stPoll.revents == 0) continue;
      if (stPoll.fd == stIn.stWrite.Get()) {
        size_t nWant = stRequest.sInput.size() - nInputDone;
        if (stRequest.eInput == InputMode::kTrickle)
          nWant = std::min(nWant, stRequest.nTrickleChunk);
        ssize_t n = write(stPoll.fd, stRequest.sInput.data() + nInputDone, nWant);
        if (n > 0) {
          nInputDone += static_cast<size_t>(n);
          nNextTrickle = NowUs() + stRequest.nTricklePauseUs;
        } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
          stIn.stWrite.Reset();  // the child stopped reading its input
        }
      } else if (stPoll.fd == stOut.stRead.Get()) {
        if (!DrainInto(stPoll.fd, &stResult.sOut)) stOut.stRead.Reset();
        if (stRequest.eOutput == OutputMode::kReaderLeaves &&
            stResult.sOut.size() >= stRequest.nReadLimit)
          stOut.stRead.Reset();
      } else if (stPoll.fd == stErr.stRead.Get()) {
        if (!DrainInto(stPoll.fd, &stResult.sErr)) stErr.stRead.Reset();
      }
    }
    if (bReaped && NowUs() >= nDeadline) break;  // a grandchild holds the pipes open
  }
  m_nPid = -1;
  m_pChannels = std::make_unique<Channels>();
  if (WIFEXITED(nWaitStatus)) {
    stResult.bExited = true;
    stResult.nExitStatus = WEXITSTATUS(nWaitStatus);
  } else if (WIFSIGNALED(nWaitStatus)) {
    stResult.nTermSignal = WTERMSIG(nWaitStatus);
  }
  return stResult;
}

RunResult RunProgram(const RunRequest& stRequest) {
  return RunningProgram(stRequest).Finish();
}

std::string DescribeEnd(const RunResult& stResult) {
  if (stResult.bTimedOut) return "timeout";
  if (stResult.bExited) return "exit " + std::to_string(stResult.nExitStatus);
  return "signal " + std::to_string(stResult.nTermSignal);
}

bool HasSanitizerReport(const std::string& sErr) {
  // A capped allocation only warns ("WARNING: AddressSanitizer failed to
  // allocate"); the program's own reaction to it is judged by the caller.
  return sErr.find("ERROR: AddressSanitizer") != std::string::npos ||
         sErr.find("ERROR: LeakSanitizer") != std::string::npos ||
         sErr.find("runtime error:") != std::string::npos;
}

}  // namespace pwgtest
