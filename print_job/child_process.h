// Child programs of the CUPS filter: started from argument vectors (never
// through a shell), with chosen standard descriptors and environment.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// One started child. The destructor of a child still running sends it
// SIGTERM and reaps it, so no child outlives the filter by accident.
class ChildProcess {
 public:
  ChildProcess() = default;
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Starts pszPath with argv (argv[0] included) and the environment envp
  // ("NAME=value" entries). nStdin, nStdout and nStderr become descriptors
  // 0, 1 and 2 of the child; -1 keeps the filter's own. SIGTERM and SIGPIPE
  // are set back to their default effect in the child, and the child gets
  // SIGTERM when the filter ends without reaping it. False when fork fails.
  bool Start(const std::string& strPath, const std::vector<std::string>& argv,
             const std::vector<std::string>& envp, int nStdin, int nStdout, int nStderr);

  // Sends nSignal to the child while it runs.
  void Signal(int nSignal) const;

  // Waits for the child's end. Returns its exit status, 128 + the signal
  // number when a signal ended it, or -1 when there is no child.
  int Wait();

  // Like Wait, but gives up after nMillis milliseconds: returns false then.
  bool WaitFor(int nMillis, int* pnStatus);

  bool Running() const { return m_nPid > 0; }

 private:
  static int DecodeStatus(int nWaitStatus);
  pid_t m_nPid = -1;
};

// The filter's environment without the named variables, plus the given
// "NAME=value" entries.
std::vector<std::string> BuildEnvironment(const std::vector<std::string>& removed,
                                          const std::vector<std::string>& added);
