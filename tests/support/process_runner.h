// Runs a program as a child process under controlled conditions: its
// standard input fed from memory (at once or in slow pieces), a file or a
// descriptor; its standard output captured, sent to a file or taken away; its
// standard error captured; resource limits, umask and user, signal
// dispositions, a signal sent after a delay, and a hard timeout.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace pwgtest {

// How the child's standard input is provided.
enum class InputMode {
  kFile,        // a regular file holding sInput (seekable, all there at once)
  kPipe,        // a pipe the parent fills as fast as the child reads
  kTrickle,     // a pipe filled in small pieces with pauses between them
  kPath,        // the file sInputPath opened for reading (/dev/null when empty)
  kDescriptor,  // the caller's descriptor nInputFd
};

// How the child's standard output is provided.
enum class OutputMode {
  kCapture,       // a pipe read by the parent until the child closes it
  kClosed,        // descriptor 1 closed before the program starts
  kReaderLeaves,  // a pipe whose reader closes it after nReadLimit bytes
  kFile,          // the file sOutputPath (created or truncated), not captured
};

struct RunRequest {
  std::string sExecPath;                                     // program to execute
  std::vector<std::string> vArgs;                            // argument vector, argv[0] included
  std::vector<std::pair<std::string, std::string>> vEnvSet;  // added or replaced
  std::vector<std::string> vEnvUnset;                        // removed from the environment
  std::string sInput;                                        // standard input contents
  InputMode eInput = InputMode::kFile;
  std::string sInputPath;       // kPath: the file
  int nInputFd = -1;            // kDescriptor: the descriptor (stays the caller's)
  size_t nTrickleChunk = 4096;  // kTrickle: bytes per piece
  int nTricklePauseUs = 2000;   // kTrickle: pause after each piece
  OutputMode eOutput = OutputMode::kCapture;
  size_t nReadLimit = 0;         // kReaderLeaves: bytes read before leaving
  std::string sOutputPath;       // OutputMode::kFile: the file
  long nFileSizeLimit = -1;      // RLIMIT_FSIZE in bytes, -1 = unchanged
  bool bIgnoreSigxfsz = false;   // SIGXFSZ ignored, so writes fail with EFBIG
  bool bIgnoreSigpipe = false;   // SIGPIPE ignored (else the default action)
  int nSignal = 0;               // signal sent to the child, 0 = none
  int nSignalDelayUs = 0;        // delay before it is sent: from the start, or
                                 // from the moment nSignalAfterOutput is reached
  long nSignalAfterOutput = -1;  // >= 0: wait until that many output bytes came
  int nTimeoutMs = 60000;        // child killed (SIGKILL) after this long
  std::string sWorkDir;          // working directory, empty = unchanged
  int nUmask = -1;               // file creation mask, -1 = unchanged
  bool bUnprivileged = false;    // run as "nobody" when started as root
  std::string sUser;             // run as this user (its uid and gid, no other
                                 // groups) when started as root; overrides
                                 // bUnprivileged; empty = unchanged
};

struct RunResult {
  bool bExited = false;    // ended through exit
  int nExitStatus = -1;    // its status when bExited
  int nTermSignal = 0;     // the signal that ended it otherwise
  bool bTimedOut = false;  // killed by the runner's timeout
  std::string sOut;        // captured standard output
  std::string sErr;        // captured standard error

  // The shell's view of the end: the exit status, or 128 + the signal.
  int Status() const { return bExited ? nExitStatus : 128 + nTermSignal; }
};

// A child started as RunRequest describes; Finish() feeds its input, collects
// its output and waits for its end. A child never finished is killed and
// reaped by the destructor.
class RunningProgram {
 public:
  explicit RunningProgram(RunRequest stRequest);
  ~RunningProgram();
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;

  // The child's process id; -1 when it could not be started.
  pid_t Pid() const { return m_nPid; }
  // Runs the child to its end; the timeout (nTimeoutMs of the request unless
  // given here) counts from this call. Never throws on a failing child; a
  // failure to start it is reported as exit status 127 with the reason in sErr.
  RunResult Finish(int nTimeoutMs = -1);

 private:
  struct Channels;
  class FinishLoop;
  // Starts the child; false (the reason kept for Finish) when it cannot.
  bool Start();
  // Looks up the user the child is to run as; false (the reason kept for
  // Finish) when it is unknown.
  bool ResolveUser();

  RunRequest m_stRequest;
  bool m_bChangeUser = false;  // the child runs as m_nUid, m_nGid
  uid_t m_nUid = 0;
  gid_t m_nGid = 0;
  std::unique_ptr<Channels> m_pChannels;
  pid_t m_nPid = -1;
  std::string m_sStartError;
};

// Runs the program as RunRequest describes and waits for it (see RunningProgram).
RunResult RunProgram(const RunRequest& stRequest);

// One line for logs and assertion messages: "exit 0", "signal 9", "timeout".
std::string DescribeEnd(const RunResult& stResult);

// True when standard error holds a sanitizer report or a runtime error.
bool HasSanitizerReport(const std::string& sErr);

}  // namespace pwgtest
