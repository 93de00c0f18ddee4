// Child programs started with fork and execve from argument vectors, waited
// for with time limits, and stopped with SIGTERM, then SIGKILL.
#include "child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "descriptor.h"

extern char** environ;

namespace {

// Pointer arrays for execve, built before fork so the child only calls
// async-signal-safe functions.
std::vector<char*> ToPointers(const std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  pointers.reserve(texts.size() + 1);
  for (const std::string& text : texts) pointers.push_back(const_cast<char*>(text.c_str()));
  pointers.push_back(nullptr);
  return pointers;
}

// In the child: gives nSignal its default action again, with sigaction
// (async-signal-safe, unlike signal), since the parent may have many threads.
void RestoreDefaultAction(int nSignal) {
  struct sigaction stAction;
  std::memset(&stAction, 0, sizeof stAction);
  stAction.sa_handler = SIG_DFL;
  sigemptyset(&stAction.sa_mask);
  sigaction(nSignal, &stAction, nullptr);
}

// In the child: moves nFrom onto nTo (a descriptor opened close-on-exec
// loses that flag through dup2). Returns false on failure.
bool PlaceDescriptor(int nFrom, int nTo) {
  if (nFrom < 0) return true;
  if (nFrom == nTo) return fcntl(nTo, F_SETFD, 0) == 0;
  return dup2(nFrom, nTo) == nTo;
}

// Seconds between SIGXCPU and SIGKILL for a child over its processor time.
constexpr rlim_t kCpuGraceSeconds = 5;

// In the child: applies the limits (setrlimit is async-signal-safe). False
// when one cannot be set, so that the child never runs without it.
bool ApplyLimits(const ProcessLimits& limits) {
  if (limits.nCpuSeconds > 0) {
    const struct rlimit stCpu = {limits.nCpuSeconds, limits.nCpuSeconds + kCpuGraceSeconds};
    if (setrlimit(RLIMIT_CPU, &stCpu) != 0) return false;
  }
  if (limits.nAddressSpaceBytes > 0) {
    const struct rlimit stSpace = {limits.nAddressSpaceBytes, limits.nAddressSpaceBytes};
    if (setrlimit(RLIMIT_AS, &stSpace) != 0) return false;
  }
  return true;
}

}  // namespace

int CpuLimitStatus() {
  return 128 + SIGXCPU;
}

namespace {

// How long a child that was killed with SIGKILL may take to be reaped.
constexpr int kReapMillis = 5000;
// How long a child that is stopped by its destructor may take to end.
constexpr int kDestructorGraceMillis = 5000;

}  // namespace

ChildProcess::~ChildProcess() {
  if (m_nPid > 0) Stop(kDestructorGraceMillis);
}

bool ChildProcess::Start(const std::string& strPath, const std::vector<std::string>& argv,
                         const std::vector<std::string>& envp, int nStdin, int nStdout,
                         int nStderr) {
  std::vector<char*> argPointers = ToPointers(argv);
  std::vector<char*> envPointers = ToPointers(envp);
  // A child never reads its owner's standard input (for a CUPS filter that
  // may be the document itself).
  Descriptor nullInput;
  if (nStdin < 0) {
    nullInput.Reset(open("/dev/null", O_RDONLY | O_CLOEXEC));
    if (nullInput.Get() < 0) return false;
    nStdin = nullInput.Get();
  }
  const pid_t nParent = getpid();
  // SIGTERM stays blocked across fork, so that a request arriving in between
  // reaches the parent's handler and not the child's inherited copy of it.
  sigset_t stTerm;
  sigset_t stOld;
  sigemptyset(&stTerm);
  sigaddset(&stTerm, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stTerm, &stOld);
  pid_t nPid = fork();
  if (nPid != 0) pthread_sigmask(SIG_SETMASK, &stOld, nullptr);
  if (nPid < 0) return false;
  if (nPid == 0) {
    // A child whose parent dies (killed by the scheduler, say) is asked to
    // end instead of running on unseen.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != nParent) _exit(127);
    RestoreDefaultAction(SIGTERM);
    RestoreDefaultAction(SIGPIPE);
    sigset_t stMask;
    sigemptyset(&stMask);
    pthread_sigmask(SIG_SETMASK, &stMask, nullptr);
    if (!PlaceDescriptor(nStdin, 0) || !PlaceDescriptor(nStdout, 1) ||
        !PlaceDescriptor(nStderr, 2) || !ApplyLimits(m_limits)) {
      _exit(127);
    }
    execve(strPath.c_str(), argPointers.data(), envPointers.data());
    _exit(127);
  }
  m_nPid = nPid;
  return true;
}

void ChildProcess::Signal(int nSignal) const {
  if (m_nPid > 0) kill(m_nPid, nSignal);
}

int ChildProcess::DecodeStatus(int nWaitStatus) {
  if (WIFEXITED(nWaitStatus)) return WEXITSTATUS(nWaitStatus);
  if (WIFSIGNALED(nWaitStatus)) return 128 + WTERMSIG(nWaitStatus);
  return -1;
}

// Reaps the child if it has ended: true with its status in *pnStatus.
bool ChildProcess::Reap(int* pnStatus) {
  int nWaitStatus = 0;
  pid_t nDone;
  do {
    nDone = waitpid(m_nPid, &nWaitStatus, WNOHANG);
  } while (nDone < 0 && errno == EINTR);
  if (nDone == 0) return false;
  m_nPid = -1;
  *pnStatus = nDone < 0 ? -1 : DecodeStatus(nWaitStatus);
  return true;
}

bool ChildProcess::WaitFor(int nMillis, int* pnStatus) {
  if (m_nPid <= 0) {
    *pnStatus = -1;
    return true;
  }
  if (Reap(pnStatus)) return true;
  if (nMillis <= 0) return false;
  // A process descriptor wakes the wait the moment the child ends; without
  // one (an old kernel) the wait looks again every few milliseconds.
  Descriptor process(static_cast<int>(syscall(SYS_pidfd_open, m_nPid, 0)));
  constexpr int kStepMillis = 10;
  struct timespec stStart;
  clock_gettime(CLOCK_MONOTONIC, &stStart);
  for (;;) {
    struct timespec stNow;
    clock_gettime(CLOCK_MONOTONIC, &stNow);
    const long nWaited =
        (stNow.tv_sec - stStart.tv_sec) * 1000L + (stNow.tv_nsec - stStart.tv_nsec) / 1000000L;
    if (nWaited >= nMillis) return Reap(pnStatus);
    const int nLeft = static_cast<int>(nMillis - nWaited);
    if (process.Get() >= 0) {
      pollfd stFd = {process.Get(), POLLIN, 0};
      poll(&stFd, 1, nLeft);
    } else {
      const int nStep = nLeft < kStepMillis ? nLeft : kStepMillis;
      struct timespec stStep = {0, nStep * 1000000L};
      nanosleep(&stStep, nullptr);
    }
    if (Reap(pnStatus)) return true;
  }
}

int ChildProcess::WaitOrStop(int nMillis) {
  int nStatus = -1;
  if (WaitFor(nMillis, &nStatus)) return nStatus;
  Stop(kDestructorGraceMillis);
  return -1;
}

int ChildProcess::Stop(int nGraceMillis) {
  int nStatus = -1;
  Signal(SIGTERM);
  if (WaitFor(nGraceMillis, &nStatus)) return nStatus;
  Signal(SIGKILL);
  if (WaitFor(kReapMillis, &nStatus)) return nStatus;
  m_nPid = -1;  // not reapable (stuck in the kernel): given up
  return -1;
}

namespace {

// The name of an environment entry: what stands before its '='.
std::string EntryName(const std::string& strEntry) {
  return strEntry.substr(0, strEntry.find('='));
}

}  // namespace

std::vector<std::string> EditEnvironment(const std::vector<std::string>& base,
                                         const std::vector<std::string>& removed,
                                         const std::vector<std::string>& added) {
  std::vector<std::string> result;
  for (const std::string& strEntry : base) {
    if (std::find(removed.begin(), removed.end(), EntryName(strEntry)) == removed.end()) {
      result.push_back(strEntry);
    }
  }
  result.insert(result.end(), added.begin(), added.end());
  return result;
}

std::vector<std::string> WithVariables(const std::vector<std::string>& base,
                                       const std::vector<std::string>& added) {
  std::vector<std::string> names;
  for (const std::string& strEntry : added) names.push_back(EntryName(strEntry));
  return EditEnvironment(base, names, added);
}

std::vector<std::string> BuildEnvironment(const std::vector<std::string>& removed,
                                          const std::vector<std::string>& added) {
  std::vector<std::string> current;
  for (char** ppEntry = environ; ppEntry != nullptr && *ppEntry != nullptr; ++ppEntry) {
    current.emplace_back(*ppEntry);
  }
  return EditEnvironment(current, removed, added);
}
