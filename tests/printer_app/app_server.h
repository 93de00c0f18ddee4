// A vxprinter server for the tests: the test build of the program with its
// spool, state file, log and job directories in a scratch directory,
// listening on a free loopback port; IPP helpers to print and to follow
// jobs through libcups.
#pragma once

#include <cups/cups.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "child_process.h"
#include "print_check.h"

// Name, value pairs of job options as cupsEncodeOptions2 takes them
// ("copies", "2"; "sides", "two-sided-long-edge"; "media-col", "{...}").
using JobOptions = std::vector<std::pair<std::string, std::string>>;

class AppServer {
 public:
  AppServer() = default;
  ~AppServer();  // stops the server

  // Starts "vxprinter server" on a free port of 127.0.0.1 with the state
  // file, spool, log and local socket in the scratch directory (kept across
  // Restart), and the scratch directory as its file device directory.
  // extra: further "-o" options. False with the reason in *pstrWhy.
  bool Start(std::string* pstrWhy, const std::vector<std::string>& extra = {});
  // Makes the next Start name no local socket: the server then names it
  // after its port, in strDir (given as SNAP_COMMON and TMPDIR), which
  // other servers may share.
  void ShareSocketDirectory(const std::string& strDir) { m_strSocketDir = strDir; }
  // Whether the next Start names a file device directory (it does unless
  // told otherwise).
  void AllowFileDevices(bool bAllow) { m_bFileDevices = bAllow; }
  // Variables ("NAME=value") the next Start adds to the server's
  // environment (a fault shim, say).
  void SetExtraEnvironment(std::vector<std::string> variables) {
    m_extraEnvironment = std::move(variables);
  }
  // Ends the server with SIGTERM, killing it (SIGKILL) when it still runs
  // after 20 s, or at once when bKill; the scratch directory stays.
  void Stop(bool bKill = false);

  // Waits (at most nSeconds) for the server to end by itself (after
  // Shutdown-All-Printers); its exit status, or -1 when it still runs.
  int WaitForExit(int nSeconds);

  // Runs a client sub-command ("add", "delete", ...) against this server
  // through its IPP system URI.
  RunResult Command(const std::string& strSubcommand, std::vector<std::string> args) const;
  // Runs "vxprinter submit" with the arguments ("-d", printer, file...)
  // through this server's local socket ("-u"), as a user of this host does.
  RunResult Submit(std::vector<std::string> args) const;
  // Adds a printer of the driver with the device URI; false with a trace.
  ::testing::AssertionResult AddPrinter(const std::string& strName, const std::string& strDriver,
                                        const std::string& strDeviceUri) const;
  // Starts the server (as Start does) and writes a PDF of nPages test pages
  // (MakeTestPdf) as doc.pdf into the scratch directory; its path in *pstrPdf.
  ::testing::AssertionResult StartWithPdf(int nPages, std::string* pstrPdf);
  // Adds a printer of the sample model ("vx100") whose file: device writes
  // each job as a ".prn" file into a new directory "out-<name>" of the
  // scratch directory; that directory's path, or "" with a failure recorded.
  std::string AddFilePrinter(const std::string& strName) const;
  // Runs ipptool with the options, the printer's URI and the test file.
  RunResult Ipptool(const std::string& strPrinter, std::vector<std::string> options,
                    const std::string& strTestFile) const;

  // Print-Job of a file; the job id, or 0 with the reason in *pstrWhy.
  // addAttributes, when given, adds attributes of its own to the request
  // after its operation attributes and before the job options.
  int Print(const std::string& strPrinter, const std::string& strFile, const std::string& strFormat,
            const std::string& strJobName, const JobOptions& options,
            std::string* pstrWhy = nullptr,
            const std::function<void(ipp_t*)>& addAttributes = nullptr) const;
  // Cancel-Job; true when the server accepted it.
  bool Cancel(const std::string& strPrinter, int nJob) const;
  // The job's state (IPP_JSTATE_*), 0 when unknown, and its state message.
  int JobState(const std::string& strPrinter, int nJob, std::string* pstrMessage = nullptr) const;
  // The job's attributes (ippDelete the result), nullptr when none.
  ipp_t* JobAttributes(const std::string& strPrinter, int nJob) const;
  // Waits (at most nSeconds) until the job is cancelled, aborted or
  // completed; returns its state.
  int WaitForJob(const std::string& strPrinter, int nJob, int nSeconds = 120) const;
  // Waits (at most nSeconds) until the printer is idle with no job queued.
  bool WaitIdle(const std::string& strPrinter, int nSeconds = 120) const;
  // The printer's attributes (ippDelete the result), nullptr when none.
  ipp_t* PrinterAttributes(const std::string& strPrinter) const;

  std::string PrinterUri(const std::string& strPrinter) const;
  // The server's local socket (in the scratch directory, which every user
  // may enter).
  std::string SocketPath() const;
  int Port() const { return m_nPort; }
  const SharedTempDir& Dir() const { return m_dir; }
  std::string Log() const { return ReadFile(m_dir.File("log")); }

 private:
  http_t* Connect() const;
  // A request of eOperation with the printer's printer-uri.
  ipp_t* NewPrinterRequest(ipp_op_t eOperation, const std::string& strPrinter) const;
  // Sends pRequest (which it frees) to the printer; the response (ippDelete
  // it), or nullptr when none came or its status is an error.
  ipp_t* SendToPrinter(const std::string& strPrinter, ipp_t* pRequest) const;

  SharedTempDir m_dir;
  int m_nPort = 0;
  bool m_bFileDevices = true;
  std::vector<std::string> m_extraEnvironment;
  std::string m_strSocketDir;  // "" = the local socket is named in the scratch directory
  ChildProcess m_server;
};

// The owner vxprinter gives the jobs this process sends, whatever
// requesting-user-name they carry: this process's user's login name.
std::string OwnUserName();

// The only regular file in a directory, empty when there is not exactly one.
std::string OnlyFileIn(const std::string& strDirectory);
