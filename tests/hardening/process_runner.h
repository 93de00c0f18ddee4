// Runs a program as a child process under controlled faults: its standard
// input fed from memory (at once or in slow pieces), its standard output and
// error captured or taken away, resource limits, signal dispositions, a
// signal sent after a delay, and a hard timeout.
#pragma once

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

namespace hardening {

// How the child's standard input is provided.
enum class InputMode {
  kFile,     // a regular file holding the data (seekable, all there at once)
  kPipe,     // a pipe the parent fills as fast as the child reads
  kTrickle,  // a pipe filled in small pieces with pauses between them
};

// How the child's standard output is provided.
enum class OutputMode {
  kCapture,       // a pipe read by the parent until the child closes it
  kClosed,        // descriptor 1 closed before the program starts
  kReaderLeaves,  // a pipe whose reader closes it after nReadLimit bytes
};

struct RunSpec {
  std::string sExecPath;                                     // program to execute
  std::vector<std::string> vArgs;                            // argument vector, argv[0] included
  std::vector<std::pair<std::string, std::string>> vEnvSet;  // added or replaced
  std::vector<std::string> vEnvUnset;                        // removed from the environment
  std::string sInput;                                        // standard input contents
  InputMode eInput = InputMode::kFile;
  size_t nTrickleChunk = 4096;  // kTrickle: bytes per piece
  int nTricklePauseUs = 2000;   // kTrickle: pause after each piece
  OutputMode eOutput = OutputMode::kCapture;
  size_t nReadLimit = 0;         // kReaderLeaves: bytes read before leaving
  long nFileSizeLimit = -1;      // RLIMIT_FSIZE in bytes, -1 = unchanged
  bool bIgnoreSigxfsz = false;   // SIGXFSZ ignored, so writes fail with EFBIG
  bool bIgnoreSigpipe = false;   // SIGPIPE ignored (else the default action)
  int nSignal = 0;               // signal sent to the child, 0 = none
  int nSignalDelayUs = 0;        // delay before it is sent: from the start, or
                                 // from the moment nSignalAfterOutput is reached
  long nSignalAfterOutput = -1;  // >= 0: wait until that many output bytes came
  int nTimeoutMs = 60000;        // child killed (SIGKILL) after this long
  std::string sWorkDir;          // working directory, empty = unchanged
};

struct RunResult {
  bool bExited = false;      // ended through exit
  int nExitStatus = -1;      // its status when bExited
  int nTermSignal = 0;       // the signal that ended it otherwise
  bool bTimedOut = false;    // killed by the runner's timeout
  bool bSignalSent = false;  // nSignal was delivered while the child lived
  std::string sOut;          // captured standard output
  std::string sErr;          // captured standard error
};

// Runs the program as RunSpec describes and waits for it. Never throws on a
// failing child; a failure to start the child is reported as exit status 127
// with the reason in sErr.
RunResult RunProgram(const RunSpec& stSpec);

// One line for logs and assertion messages: "exit 0", "signal 9", "timeout".
std::string DescribeEnd(const RunResult& stResult);

// True when standard error holds a sanitizer report or a runtime error.
bool HasSanitizerReport(const std::string& sErr);

// A fresh directory under TMPDIR (or /tmp) that is removed with everything in
// it when the object goes away.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& Path() const { return sPath; }
  // Path of a name inside the directory.
  std::string operator/(const std::string& sName) const { return sPath + "/" + sName; }

 private:
  std::string sPath;
};

// Writes a whole file (created or truncated); false on any failure.
bool WriteFile(const std::string& sPath, const std::string& sData);

// Reads a whole file; false when it cannot be read.
bool ReadFile(const std::string& sPath, std::string* pData);

// Names of the entries of a directory (without "." and ".."), sorted.
std::vector<std::string> ListDir(const std::string& sPath);

}  // namespace hardening
