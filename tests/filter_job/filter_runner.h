// Runs the built pwgfilter as a child process and collects what it printed.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "file_io.h"
#include "process_runner.h"
#include "temp_dir.h"

namespace filter_test {

using pwgtest::ListDir;
using pwgtest::ReadFile;
using pwgtest::RunResult;
using pwgtest::TempDir;
using pwgtest::WriteFile;

struct FilterRunOptions {
  explicit FilterRunOptions(std::vector<std::string> vArguments = {}, std::string strInputText = {})
      : vArgs(std::move(vArguments)), strInput(std::move(strInputText)) {}
  std::vector<std::string> vArgs;  // arguments after the program name
  std::string strInput;            // standard input (ignored when nInputFd >= 0)
  int nInputFd = -1;               // descriptor to use as standard input
  // Environment changes: a value sets the variable, nullopt removes it.
  // PASSWORD, OWNER, TITLE and TMPDIR are removed unless given here.
  std::vector<std::pair<std::string, std::optional<std::string>>> vEnv;
  std::string strWorkDir;  // working directory, empty = unchanged
  rlim_t nFileSizeLimit = RLIM_INFINITY;
};

// A started pwgfilter; Finish() collects its output and status.
class FilterProcess {
 public:
  explicit FilterProcess(const FilterRunOptions& stOptions);
  FilterProcess(const FilterProcess&) = delete;
  FilterProcess& operator=(const FilterProcess&) = delete;
  pid_t pid() const { return m_program.Pid(); }
  // Collects the output to the end of the process; a process still running
  // after nTimeoutSeconds is killed (its status then shows SIGKILL).
  RunResult Finish(int nTimeoutSeconds = 120) { return m_program.Finish(nTimeoutSeconds * 1000); }

 private:
  pwgtest::RunningProgram m_program;
};

// Runs pwgfilter to its end.
RunResult RunFilter(const FilterRunOptions& stOptions);

// A model directory with a settings file and the three paper files. The
// defaults print on "A4" at nWidth x nHeight pixels, paper 595 x 842 points.
class ModelFiles {
 public:
  ModelFiles(int nWidth, int nHeight, const std::string& strSettings = "");
  std::string RcPath() const { return m_dir.File("vxTESTrc"); }
  std::string PaperInfoPath() const { return m_dir.File("paperinfij2"); }
  std::string Dir() const { return m_dir.Path().string(); }
  void SetSettings(const std::string& strLines) const;
  // The four standard arguments -pi P -rc R.
  std::vector<std::string> Args() const;

 private:
  TempDir m_dir;
};

}  // namespace filter_test
