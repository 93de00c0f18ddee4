// A private CUPS scheduler for the end-to-end tests: its own configuration,
// spool, state, logs and loopback port in a temporary directory, the
// system's filters and backends plus the filter under test, file: devices.
// The scheduler runs filters as its filter user, who may not enter the build
// tree: that user gets its own copy of the filter's test tree.
#pragma once

#include <cups/cups.h>

#include <memory>
#include <string>
#include <vector>

#include "child_process.h"
#include "print_check.h"

class CupsServer {
 public:
  CupsServer() = default;
  ~CupsServer();  // stops the scheduler

  // True when cupsd and the clients the tests use are installed; false with
  // what is missing in *pstrWhy.
  static bool Installed(std::string* pstrWhy);

  // Writes the configuration, copies the filter's test tree for the filter
  // user and checks that user can run the copies, then starts cupsd in the
  // foreground. False with the reason in *pstrWhy when a step fails.
  bool Start(std::string* pstrWhy);
  void Stop();

  // Runs a CUPS client program (lpadmin, lp, cancel) against this server.
  RunResult Client(const std::string& strProgram, std::vector<std::string> args) const;

  // The job's state (IPP_JSTATE_*), or 0 when the server does not know it.
  int JobState(int nJob) const;

  // Waits until the job is stopped (what CUPS does to a job whose filter
  // failed), canceled, aborted or completed; returns its state.
  int WaitForJob(int nJob, int nSeconds) const;

  const SharedTempDir& Dir() const { return m_dir; }
  int Port() const { return m_nPort; }
  std::string ErrorLog() const { return ReadFile(m_dir.File("log/error_log")); }
  std::string TempDirectory() const { return m_dir.File("spool/tmp"); }

 private:
  bool WriteConfiguration(std::string* pstrWhy);
  bool CopyFilterTree(std::string* pstrWhy);
  bool FilterUserRunsFilterTree(std::string* pstrWhy) const;
  bool LinkServerPrograms(std::string* pstrWhy);
  bool WaitUntilListening();

  SharedTempDir m_dir;
  int m_nPort = 0;
  ChildProcess m_cupsd;
};

// The job id in lp's "request id is <queue>-<id> (1 file(s))", or 0.
int JobIdFromLpOutput(const std::string& strOutput);
