// Child programs of the CUPS filter and the printer application: started
// from argument vectors (never through a shell), with chosen standard
// descriptors and environment.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

// Resource limits of a child, set in the child before its program starts
// (setrlimit), so that a program fed a hostile document cannot take the
// machine's processor or memory. 0 leaves a limit as the owner's.
struct ProcessLimits {
  // Processor seconds (RLIMIT_CPU): the kernel sends SIGXCPU at this many,
  // and SIGKILL a few seconds later to a child that ignores SIGXCPU.
  unsigned nCpuSeconds = 0;
  // Address space in bytes (RLIMIT_AS): allocations beyond it fail.
  uint64_t nAddressSpaceBytes = 0;
};

// The status a child ends with when its processor time limit ended it
// (128 + SIGXCPU, as ChildProcess reports signals).
int CpuLimitStatus();

// One started child. The destructor of a child still running stops it
// (SIGTERM, then SIGKILL after a grace period), so no child outlives its
// owner by accident. Every wait on the child has a time limit.
class ChildProcess {
 public:
  ChildProcess() = default;
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Starts pszPath with argv (argv[0] included) and the environment envp
  // ("NAME=value" entries). nStdin, nStdout and nStderr become descriptors
  // 0, 1 and 2 of the child; nStdin -1 gives /dev/null, nStdout and nStderr
  // -1 keep the owner's own. SIGTERM and SIGPIPE are set back to their
  // default effect in the child, and the child gets SIGTERM when its owner
  // ends without reaping it. False when the child cannot be started.
  bool Start(const std::string& strPath, const std::vector<std::string>& argv,
             const std::vector<std::string>& envp, int nStdin, int nStdout, int nStderr);

  // Limits for the children started from now on (none by default).
  void SetLimits(const ProcessLimits& limits) { m_limits = limits; }

  // Sends nSignal to the child while it runs.
  void Signal(int nSignal) const;

  // Waits up to nMillis milliseconds for the child's end. True with its exit
  // status in *pnStatus (128 + the signal number when a signal ended it, -1
  // when there is no child); false when it still runs.
  bool WaitFor(int nMillis, int* pnStatus);

  // Waits up to nMillis milliseconds for the child to end by itself, then
  // stops it. Returns its status as WaitFor gives it, or -1 when it had to
  // be stopped.
  int WaitOrStop(int nMillis);

  // Asks the child to end (SIGTERM); after nGraceMillis kills it (SIGKILL).
  // Returns its status as WaitFor gives it, or -1 when it could not be reaped.
  int Stop(int nGraceMillis);

  bool Running() const { return m_nPid > 0; }
  // The child's process id while it runs, -1 otherwise.
  pid_t Pid() const { return m_nPid; }

 private:
  static int DecodeStatus(int nWaitStatus);
  bool Reap(int* pnStatus);
  pid_t m_nPid = -1;
  ProcessLimits m_limits;
};

// The entries of base ("NAME=value") without the named variables, plus the
// added entries.
std::vector<std::string> EditEnvironment(const std::vector<std::string>& base,
                                         const std::vector<std::string>& removed,
                                         const std::vector<std::string>& added);

// The variables of the added entries set in base: an entry of base with the
// name of an added one gives way to it.
std::vector<std::string> WithVariables(const std::vector<std::string>& base,
                                       const std::vector<std::string>& added);

// EditEnvironment on this process's own environment.
std::vector<std::string> BuildEnvironment(const std::vector<std::string>& removed,
                                          const std::vector<std::string>& added);
