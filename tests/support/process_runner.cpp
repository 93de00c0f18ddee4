#include "process_runner.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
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
  Descriptor stPidFd;       // the child's process descriptor (readable at its end); -1: none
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
  stCh.stPidFd.Reset(static_cast<int>(syscall(SYS_pidfd_open, m_nPid, 0)));  // close-on-exec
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

// One run of Finish: feeds the child's input, collects its output, sends
// the signal the request asks for and reaps the child. It sleeps in poll()
// on the pipes and the child's process descriptor until one of them has
// news or the next timed step (a trickle piece, the signal, the deadline)
// is due.
class RunningProgram::FinishLoop {
 public:
  FinishLoop(const RunRequest& stRequest, Channels* pChannels, pid_t nPid, int nTimeoutMs)
      : m_stRequest(stRequest), m_ch(*pChannels), m_nPid(nPid) {
    int64_t nStart = NowUs();
    m_nNextTrickle = nStart;
    m_bSignalDue = stRequest.nSignal != 0;
    m_nSignalBase = stRequest.nSignalAfterOutput < 0 ? nStart : -1;
    m_nDeadline = nStart + int64_t{nTimeoutMs >= 0 ? nTimeoutMs : stRequest.nTimeoutMs} * 1000;
  }

  // Runs until the child is reaped and its pipes are closed (or, after it
  // was reaped, the deadline passed: a grandchild holds them open).
  RunResult Run() {
    while (true) {
      Reap();
      if (m_bReaped && m_ch.stOut.stRead.Get() < 0 && m_ch.stErr.stRead.Get() < 0) break;
      int64_t nNow = NowUs();
      if (m_bReaped && nNow >= m_nDeadline) break;
      Act(nNow);
      std::vector<pollfd> vPoll = Watched(nNow);
      poll(vPoll.data(), vPoll.size(), WaitMs(NowUs()));
      for (const pollfd& stPoll : vPoll)
        if (stPoll.revents != 0) Serve(stPoll.fd);
    }
    if (WIFEXITED(m_nWaitStatus)) {
      m_stResult.bExited = true;
      m_stResult.nExitStatus = WEXITSTATUS(m_nWaitStatus);
    } else if (WIFSIGNALED(m_nWaitStatus)) {
      m_stResult.nTermSignal = WTERMSIG(m_nWaitStatus);
    }
    return std::move(m_stResult);
  }

 private:
  bool PipeInput() const { return IsPipeInput(m_stRequest.eInput); }

  void Reap() {
    if (!m_bReaped && waitpid(m_nPid, &m_nWaitStatus, WNOHANG) == m_nPid) {
      m_bReaped = true;
      m_ch.stPidFd.Reset();
    }
  }

  // What is due now: the timeout's kill, the requested signal, the end of
  // the input.
  void Act(int64_t nNow) {
    if (!m_bReaped && nNow >= m_nDeadline) {
      kill(m_nPid, SIGKILL);
      m_stResult.bTimedOut = true;
      m_nDeadline = nNow + 5000000;  // a last grace for the pipes to drain
    }
    if (m_bSignalDue && m_nSignalBase < 0 &&
        static_cast<long>(m_stResult.sOut.size()) >= m_stRequest.nSignalAfterOutput)
      m_nSignalBase = nNow;
    if (m_bSignalDue && m_nSignalBase >= 0 && nNow - m_nSignalBase >= m_stRequest.nSignalDelayUs) {
      m_bSignalDue = false;
      if (!m_bReaped) kill(m_nPid, m_stRequest.nSignal);
    }
    if (PipeInput() && m_ch.stIn.stWrite.Get() >= 0 && m_nInputDone >= m_stRequest.sInput.size())
      m_ch.stIn.stWrite.Reset();
  }

  bool TrickleWaits(int64_t nNow) const {
    return m_stRequest.eInput == InputMode::kTrickle && nNow < m_nNextTrickle;
  }

  std::vector<pollfd> Watched(int64_t nNow) const {
    std::vector<pollfd> vPoll;
    if (PipeInput() && m_ch.stIn.stWrite.Get() >= 0 && !TrickleWaits(nNow))
      vPoll.push_back({m_ch.stIn.stWrite.Get(), POLLOUT, 0});
    if (m_ch.stOut.stRead.Get() >= 0) vPoll.push_back({m_ch.stOut.stRead.Get(), POLLIN, 0});
    if (m_ch.stErr.stRead.Get() >= 0) vPoll.push_back({m_ch.stErr.stRead.Get(), POLLIN, 0});
    if (m_ch.stPidFd.Get() >= 0) vPoll.push_back({m_ch.stPidFd.Get(), POLLIN, 0});
    return vPoll;
  }

  // Milliseconds until the next timed step; without a process descriptor
  // (a kernel that has none) the child's end is looked for every 5 ms.
  int WaitMs(int64_t nNow) const {
    int64_t nNext = m_nDeadline;
    if (PipeInput() && m_ch.stIn.stWrite.Get() >= 0 && TrickleWaits(nNow))
      nNext = std::min(nNext, m_nNextTrickle);
    if (m_bSignalDue && m_nSignalBase >= 0)
      nNext = std::min(nNext, m_nSignalBase + m_stRequest.nSignalDelayUs);
    if (!m_bReaped && m_ch.stPidFd.Get() < 0) nNext = std::min(nNext, nNow + 5000);
    return static_cast<int>(std::clamp<int64_t>((nNext - nNow + 999) / 1000, 0, 1000));
  }

  void Serve(int nFd) {
    if (nFd == m_ch.stIn.stWrite.Get()) {
      FeedInput();
    } else if (nFd == m_ch.stOut.stRead.Get()) {
      if (!DrainInto(nFd, &m_stResult.sOut)) m_ch.stOut.stRead.Reset();
      if (m_stRequest.eOutput == OutputMode::kReaderLeaves &&
          m_stResult.sOut.size() >= m_stRequest.nReadLimit)
        m_ch.stOut.stRead.Reset();
    } else if (nFd == m_ch.stErr.stRead.Get()) {
      if (!DrainInto(nFd, &m_stResult.sErr)) m_ch.stErr.stRead.Reset();
    }
  }

  void FeedInput() {
    size_t nWant = m_stRequest.sInput.size() - m_nInputDone;
    if (m_stRequest.eInput == InputMode::kTrickle)
      nWant = std::min(nWant, m_stRequest.nTrickleChunk);
    ssize_t n = write(m_ch.stIn.stWrite.Get(), m_stRequest.sInput.data() + m_nInputDone, nWant);
    if (n > 0) {
      m_nInputDone += static_cast<size_t>(n);
      m_nNextTrickle = NowUs() + m_stRequest.nTricklePauseUs;
    } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
      m_ch.stIn.stWrite.Reset();  // the child stopped reading its input
    }
  }

  const RunRequest& m_stRequest;
  Channels& m_ch;
  pid_t m_nPid;
  RunResult m_stResult;
  size_t m_nInputDone = 0;
  int64_t m_nNextTrickle = 0;
  bool m_bReaped = false;
  int m_nWaitStatus = 0;
  bool m_bSignalDue = false;
  int64_t m_nSignalBase = -1;  // when the signal's delay started; -1 = not yet
  int64_t m_nDeadline = 0;
};

RunResult RunningProgram::Finish(int nTimeoutMs) {
  if (m_nPid <= 0) {
    RunResult stResult;
    stResult.nExitStatus = 127;
    stResult.sErr = m_sStartError.empty() ? "runner: already finished" : m_sStartError;
    return stResult;
  }
  RunResult stResult = FinishLoop(m_stRequest, m_pChannels.get(), m_nPid, nTimeoutMs).Run();
  m_nPid = -1;
  m_pChannels = std::make_unique<Channels>();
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
