/*
 * Runs a program as a child with a chosen standard input, output and signal setup, and collects
 * its output, error text and end status. RunProgram prepares standard input as a memory file or a
 * pipe, opens pipes for output and errors, builds argv and the environment, and forks. The child
 * sets itself up in RunChild and calls exec. The parent then loops: it feeds input, drains both
 * pipes, sends an optional signal and enforces the deadline, until the child is reaped and both
 * pipes are closed. Small file and directory helpers follow.
 */
#include "process_runner.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

extern char** environ;

namespace hardening {
namespace {

// A descriptor closed when it goes out of scope.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int nFd) : nFd_(nFd) {}
  ~Fd() { Reset(); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int Get() const { return nFd_; }
  // Any descriptor already held is closed before the new one is taken; Reset() with no argument
  // just closes.
  void Reset(int nFd = -1) {
    if (nFd_ >= 0) close(nFd_);
    nFd_ = nFd;
  }

 private:
  int nFd_ = -1;
};

struct Pipe {
  Fd stRead;
  Fd stWrite;
  bool Open() {
    int an[2];
    // O_CLOEXEC keeps these descriptors out of the exec'd program. The child's own ends still
    // reach it because dup2 onto 0, 1 and 2 clears that flag on the copies.
    if (pipe2(an, O_CLOEXEC) != 0) return false;
    stRead.Reset(an[0]);
    stWrite.Reset(an[1]);
    return true;
  }
};

// A monotonic clock keeps deadlines and delays unaffected by changes to the wall clock.
int64_t NowUs() {
  timespec stNow{};
  clock_gettime(CLOCK_MONOTONIC, &stNow);
  return int64_t{stNow.tv_sec} * 1000000 + stNow.tv_nsec / 1000;
}

std::vector<std::string> BuildEnvironment(const RunSpec& stSpec) {
  std::vector<std::string> vEnv;
  // An inherited entry is dropped when its name (the text before the first '=') appears in
  // vEnvUnset or vEnvSet. For example, an inherited TMPDIR=/tmp with vEnvSet TMPDIR=/s leaves only
  // TMPDIR=/s, which is appended at the end.
  auto fnOverridden = [&](const std::string& sEntry) {
    std::string sName = sEntry.substr(0, sEntry.find('='));
    if (std::find(stSpec.vEnvUnset.begin(), stSpec.vEnvUnset.end(), sName) !=
        stSpec.vEnvUnset.end())
      return true;
    return std::any_of(stSpec.vEnvSet.begin(), stSpec.vEnvSet.end(),
                       [&](const auto& stPair) { return stPair.first == sName; });
  };
  for (char** pp = environ; *pp != nullptr; ++pp) {
    if (!fnOverridden(*pp)) vEnv.emplace_back(*pp);
  }
  for (const auto& [sName, sValue] : stSpec.vEnvSet) vEnv.push_back(sName + "=" + sValue);
  return vEnv;
}

// The pointers point into vStrings, so that vector must outlive the result and stay unchanged. The
// final nullptr is the terminator that execve requires.
std::vector<char*> PointerVector(std::vector<std::string>& vStrings) {
  std::vector<char*> vPtrs;
  for (auto& s : vStrings) vPtrs.push_back(s.data());
  vPtrs.push_back(nullptr);
  return vPtrs;
}

// Standard input as a regular (memory) file holding the data.
int MakeInputFile(const std::string& sData) {
  // A memory file gives the child a regular, seekable standard input, so lseek back to the start
  // works on it, unlike on a pipe.
  int nFd = memfd_create("runner-input", MFD_CLOEXEC);
  if (nFd < 0) return -1;
  size_t nDone = 0;
  while (nDone < sData.size()) {
    ssize_t n = write(nFd, sData.data() + nDone, sData.size() - nDone);
    if (n <= 0) {
      close(nFd);
      return -1;
    }
    nDone += static_cast<size_t>(n);
  }
  // Writing left the file offset at the end. That offset is shared with the child after dup2, so
  // it is rewound here.
  lseek(nFd, 0, SEEK_SET);
  return nFd;
}

// Everything the child does between fork and exec: only async-signal-safe calls.
[[noreturn]] void RunChild(const RunSpec& stSpec, int nIn, int nOut, int nErr, char** ppArgv,
                           char** ppEnv) {
  if (nIn >= 0) dup2(nIn, 0);
  if (stSpec.eOutput == OutputMode::kClosed) {
    // The program then starts with no descriptor 1, so its writes to standard output fail with
    // EBADF.
    close(1);
  } else {
    dup2(nOut, 1);
  }
  dup2(nErr, 2);
  // RunProgram ignores SIGPIPE in the parent, and an ignored disposition survives fork and exec.
  // The default action therefore has to be restored explicitly here.
  signal(SIGPIPE, stSpec.bIgnoreSigpipe ? SIG_IGN : SIG_DFL);
  signal(SIGTERM, SIG_DFL);
  signal(SIGXFSZ, stSpec.bIgnoreSigxfsz ? SIG_IGN : SIG_DFL);
  // A negative limit leaves RLIMIT_FSIZE untouched. Otherwise the soft and hard limits are both
  // set to it.
  if (stSpec.nFileSizeLimit >= 0) {
    rlimit stLimit{static_cast<rlim_t>(stSpec.nFileSizeLimit),
                   static_cast<rlim_t>(stSpec.nFileSizeLimit)};
    setrlimit(RLIMIT_FSIZE, &stLimit);
  }
  // The exit status tells setup failures apart: 126 means chdir failed and 127 means exec failed.
  if (!stSpec.sWorkDir.empty() && chdir(stSpec.sWorkDir.c_str()) != 0) _exit(126);
  execve(stSpec.sExecPath.c_str(), ppArgv, ppEnv);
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
  // EINTR and EAGAIN keep the pipe open. End of file (n == 0) or any other error reports its end.
  return n < 0 && (errno == EINTR || errno == EAGAIN);
}

}  // namespace

RunResult RunProgram(const RunSpec& stSpec) {
  RunResult stResult;
  // This disposition stays in effect in the test process after RunProgram returns.
  signal(SIGPIPE, SIG_IGN);  // the runner itself must survive a child that stops reading

  Pipe stIn, stOut, stErr;
  Fd stInputFile;
  bool bPipeInput = stSpec.eInput != InputMode::kFile;
  if (bPipeInput ? !stIn.Open()
                 : (stInputFile.Reset(MakeInputFile(stSpec.sInput)), stInputFile.Get() < 0)) {
    stResult.nExitStatus = 127;
    stResult.sErr = "runner: cannot prepare standard input";
    return stResult;
  }
  if (!stOut.Open() || !stErr.Open()) {
    stResult.nExitStatus = 127;
    stResult.sErr = "runner: cannot create pipes";
    return stResult;
  }
  std::vector<std::string> vArgs = stSpec.vArgs;
  std::vector<std::string> vEnv = BuildEnvironment(stSpec);
  // vArgs is copied because PointerVector needs writable strings. All pointers are built before
  // fork, so the child only has to call exec.
  std::vector<char*> vArgv = PointerVector(vArgs);
  std::vector<char*> vEnvp = PointerVector(vEnv);

  int64_t nStart = NowUs();
  pid_t nPid = fork();
  if (nPid < 0) {
    stResult.nExitStatus = 127;
    stResult.sErr = "runner: fork failed";
    return stResult;
  }
  if (nPid == 0) {
    RunChild(stSpec, bPipeInput ? stIn.stRead.Get() : stInputFile.Get(), stOut.stWrite.Get(),
             stErr.stWrite.Get(), vArgv.data(), vEnvp.data());
  }
  // The parent must drop the child's pipe ends; while it holds the write ends, its reads never
  // reach end of file.
  stIn.stRead.Reset();
  stInputFile.Reset();
  stOut.stWrite.Reset();
  stErr.stWrite.Reset();
  if (bPipeInput) fcntl(stIn.stWrite.Get(), F_SETFL, O_NONBLOCK);
  // When the reader leaves at once (nReadLimit 0), the read end closes before any output arrives.
  // The child's first write then meets a broken pipe.
  if (stSpec.eOutput == OutputMode::kClosed ||
      (stSpec.eOutput == OutputMode::kReaderLeaves && stSpec.nReadLimit == 0))
    stOut.stRead.Reset();

  size_t nInputDone = 0;
  int64_t nNextTrickle = nStart;
  bool bReaped = false;
  int nWaitStatus = 0;
  bool bSignalDue = stSpec.nSignal != 0;
  // A negative nSignalAfterOutput counts the signal delay from the start. Otherwise the base is
  // set once sOut reaches that many bytes.
  int64_t nSignalBase = stSpec.nSignalAfterOutput < 0 ? nStart : -1;
  int64_t nDeadline = nStart + int64_t{stSpec.nTimeoutMs} * 1000;

  while (true) {
    if (!bReaped && waitpid(nPid, &nWaitStatus, WNOHANG) == nPid) bReaped = true;
    // The loop ends only when the child is reaped and both output pipes have reached their end.
    if (bReaped && stOut.stRead.Get() < 0 && stErr.stRead.Get() < 0) break;
    int64_t nNow = NowUs();
    if (!bReaped && nNow >= nDeadline) {
      kill(nPid, SIGKILL);
      stResult.bTimedOut = true;
      // After SIGKILL, the deadline moves 5 s ahead so the remaining output can still be
      // collected.
      nDeadline = nNow + 5000000;  // a last grace for the pipes to drain
    }
    if (bSignalDue && nSignalBase < 0 &&
        static_cast<long>(stResult.sOut.size()) >= stSpec.nSignalAfterOutput)
      nSignalBase = nNow;
    if (bSignalDue && nSignalBase >= 0 && nNow - nSignalBase >= stSpec.nSignalDelayUs) {
      bSignalDue = false;
      if (!bReaped && kill(nPid, stSpec.nSignal) == 0) stResult.bSignalSent = true;
    }
    // Closing the write end once all input is sent lets the child see end of file.
    if (bPipeInput && stIn.stWrite.Get() >= 0 && nInputDone >= stSpec.sInput.size())
      stIn.stWrite.Reset();

    std::vector<pollfd> vPoll;
    // Pipe mode writes whenever the pipe can take data. Trickle mode waits until nNextTrickle,
    // which is set after each write.
    bool bWantInput = bPipeInput && stIn.stWrite.Get() >= 0 &&
                      (stSpec.eInput == InputMode::kPipe || nNow >= nNextTrickle);
    if (bWantInput) vPoll.push_back({stIn.stWrite.Get(), POLLOUT, 0});
    if (stOut.stRead.Get() >= 0) vPoll.push_back({stOut.stRead.Get(), POLLIN, 0});
    if (stErr.stRead.Get() >= 0) vPoll.push_back({stErr.stRead.Get(), POLLIN, 0});
    // A 1 ms wait while the child runs keeps the deadline and signal timing checks frequent.
    int nWaitMs = bReaped ? 100 : 1;
    if (!vPoll.empty())
      poll(vPoll.data(), vPoll.size(), nWaitMs);
    else
      usleep(1000);

    for (const pollfd& stPoll : vPoll) {
      if (stPoll.revents == 0) continue;
      if (stPoll.fd == stIn.stWrite.Get()) {
        size_t nWant = stSpec.sInput.size() - nInputDone;
        if (stSpec.eInput == InputMode::kTrickle) nWant = std::min(nWant, stSpec.nTrickleChunk);
        ssize_t n = write(stPoll.fd, stSpec.sInput.data() + nInputDone, nWant);
        if (n > 0) {
          nInputDone += static_cast<size_t>(n);
          nNextTrickle = NowUs() + stSpec.nTricklePauseUs;
        } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
          stIn.stWrite.Reset();  // the child stopped reading its input
        }
      } else if (stPoll.fd == stOut.stRead.Get()) {
        if (!DrainInto(stPoll.fd, &stResult.sOut)) stOut.stRead.Reset();
        // sOut can go past the limit by up to one 64 KiB read. For example, with a limit of 3000 a
        // first read of 65536 bytes keeps all 65536 before the pipe closes.
        if (stSpec.eOutput == OutputMode::kReaderLeaves &&
            stResult.sOut.size() >= stSpec.nReadLimit)
          stOut.stRead.Reset();
      } else if (stPoll.fd == stErr.stRead.Get()) {
        if (!DrainInto(stPoll.fd, &stResult.sErr)) stErr.stRead.Reset();
      }
    }
    // This ends the loop even when another process still holds the pipes open after the child has
    // been reaped.
    if (bReaped && NowUs() >= nDeadline) break;  // a grandchild holds the pipes open
  }
  if (WIFEXITED(nWaitStatus)) {
    stResult.bExited = true;
    stResult.nExitStatus = WEXITSTATUS(nWaitStatus);
  } else if (WIFSIGNALED(nWaitStatus)) {
    stResult.nTermSignal = WTERMSIG(nWaitStatus);
  }
  return stResult;
}

std::string DescribeEnd(const RunResult& stResult) {
  // A timeout is reported first, even though the killed child also has a signal status.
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

ScratchDir::ScratchDir() {
  const char* pszBase = std::getenv("TMPDIR");
  // TMPDIR is used when it is set and non-empty. If mkdtemp fails, sPath stays empty and the
  // destructor removes nothing.
  std::string sTemplate = std::string(pszBase && *pszBase ? pszBase : "/tmp") + "/hardening.XXXXXX";
  std::vector<char> vName(sTemplate.begin(), sTemplate.end());
  vName.push_back('\0');
  if (mkdtemp(vName.data()) != nullptr) sPath = vName.data();
}

ScratchDir::~ScratchDir() {
  if (sPath.empty()) return;
  std::error_code stError;
  // Errors while removing the tree are ignored.
  std::filesystem::remove_all(sPath, stError);
}

bool WriteFile(const std::string& sPath, const std::string& sData) {
  std::ofstream stFile(sPath, std::ios::binary | std::ios::trunc);
  stFile.write(sData.data(), static_cast<std::streamsize>(sData.size()));
  // Returns false when the file cannot be opened or the write fails.
  return static_cast<bool>(stFile);
}

bool ReadFile(const std::string& sPath, std::string* pData) {
  std::ifstream stFile(sPath, std::ios::binary);
  // Returns false only when the file cannot be opened; otherwise *pData is replaced with the
  // file's contents.
  if (!stFile) return false;
  std::ostringstream stBuf;
  stBuf << stFile.rdbuf();
  *pData = stBuf.str();
  return true;
}

std::vector<std::string> ListDir(const std::string& sPath) {
  std::vector<std::string> vNames;
  std::error_code stError;
  // For a missing or unreadable directory the error code ends the loop, and the result is an empty
  // list.
  for (const auto& stEntry : std::filesystem::directory_iterator(sPath, stError))
    vNames.push_back(stEntry.path().filename().string());
  // The names are sorted so results compare the same from run to run, whatever order the directory
  // lists them in.
  std::sort(vNames.begin(), vNames.end());
  return vNames;
}

}  // namespace hardening
