// A temporary directory holding printer models and a paramset_<model> link
// to the sandbox's own copy of the program under test, and a way to run the
// program there, also as another user.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "file_io.h"
#include "process_runner.h"
#include "temp_dir.h"

using pwgtest::ListDir;
using pwgtest::ReadFileOrMissing;
using pwgtest::RunResult;
using pwgtest::SampleFile;
using pwgtest::WriteFile;

// How a program is started.
struct ToolRunOptions {
  mode_t nUmask = 022;
  bool bUnprivileged = false;  // run as "nobody" when started as root
  long nFileSizeLimit = -1;    // RLIMIT_FSIZE in bytes, -1 = unchanged
};

// Runs strProgram with the given argument vector (argv[0] included) in the
// directory strDir, standard input empty.
RunResult RunTool(const std::string& strProgram, const std::vector<std::string>& vArgs,
                  const std::string& strDir, const ToolRunOptions& stOptions = {});

class ToolSandbox {
 public:
  ToolSandbox();
  ToolSandbox(const ToolSandbox&) = delete;
  ToolSandbox& operator=(const ToolSandbox&) = delete;

  // The directory the program runs in; the test program's base directory
  // "./" is this directory.
  const std::string& Dir() const { return m_strWork; }

  // Creates "<model>/inf/" with the given function list and settings file
  // (nullptr text = file not created); returns the "inf" directory.
  std::string AddModel(const std::string& strModel, const char* pszFuncList, const char* pszRcFile);
  // Adds a copy of the sample model VX100 under strModel (files renamed).
  std::string AddSampleModel(const std::string& strModel = "VX100");
  // Creates "paramset_<model>" in Dir() linking to a copy of strProgram
  // outside Dir() that every user may run.
  void Link(const std::string& strModel, const std::string& strProgram);

  // Runs ./paramset_<model> (argv[0] as given) with vArgs after it.
  RunResult Run(const std::string& strModel, const std::vector<std::string>& vArgs,
                const ToolRunOptions& stOptions = {}) const;

 private:
  pwgtest::SharedTempDir m_root;
  std::string m_strWork;
  std::string m_strPrograms;  // the copies of the programs under test
};
