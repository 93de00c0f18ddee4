#include "app_server.h"

#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <functional>

#include "loopback_port.h"
#include "wait_until.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// Start waits up to 30 seconds for the server to answer, and Stop gives it 20000 milliseconds to
// end.
constexpr seconds kStartLimit{30};
constexpr int kStopMillis = 20000;

// How often a wait for the server asks again.
constexpr milliseconds kStartStep{50};
// Interval between polls of a job's state or of a printer's idleness.
constexpr milliseconds kPollStep{100};

}  // namespace

// Falls back to the numeric uid as text when the password database has no entry for it.
std::string OwnUserName() {
  const passwd* pEntry = getpwuid(getuid());
  return pEntry != nullptr ? pEntry->pw_name : std::to_string(getuid());
}

// Returns the path of the single regular file in strDirectory, or an empty string when there is
// none or more than one. Subdirectories and entries that stat cannot read are not counted, so a
// directory holding one output file and one subdirectory yields that file's path.
std::string OnlyFileIn(const std::string& strDirectory) {
  std::vector<std::string> files;
  for (const std::string& strName : pwgtest::ListDir(strDirectory)) {
    struct stat stInfo;
    const std::string strPath = strDirectory + "/" + strName;
    if (stat(strPath.c_str(), &stInfo) == 0 && S_ISREG(stInfo.st_mode)) files.push_back(strPath);
  }
  return files.size() == 1 ? files.front() : "";
}

AppServer::~AppServer() {
  Stop();
}

bool AppServer::Start(std::string* pstrWhy, const std::vector<std::string>& extra) {
  // A port of zero means none was chosen, so a free loopback port is looked up. If that also gives
  // zero, Start gives up before launching anything.
  if (m_nPort == 0) m_nPort = pwgtest::FreeLoopbackPort();
  if (m_nPort == 0) {
    *pstrWhy = "no free loopback port";
    return false;
  }
  // The tmp directory is made before launch because it becomes the server's TMPDIR whenever no
  // socket directory is set.
  mkdir(m_dir.File("tmp").c_str(), 0700);
  std::vector<std::string> argv = {"vxprinter", "server",
                                   "-o",        "server-port=" + std::to_string(m_nPort),
                                   "-o",        "listen-hostname=127.0.0.1",
                                   "-o",        "spool-directory=" + m_dir.File("spool"),
                                   "-o",        "state-file=" + m_dir.File("state"),
                                   "-o",        "log-file=" + m_dir.File("log"),
                                   "-o",        "log-level=info"};
  // A local-socket option is passed only when no socket directory is set. Otherwise TMPDIR and
  // SNAP_COMMON both point at that directory below, and SocketPath computes the matching uid- and
  // port-based name there.
  if (m_strSocketDir.empty()) {
    argv.push_back("-o");
    argv.push_back("local-socket=" + SocketPath());
  }
  if (m_bFileDevices) {
    argv.push_back("-o");
    argv.push_back("file-device-directory=" + m_dir.Path().string());
  }
  // Each extra entry is one name=value option, gets its own -o, and comes after the defaults.
  for (const std::string& strOption : extra) {
    argv.push_back("-o");
    argv.push_back(strOption);
  }
  // The local socket is the scratch directory's; SNAP_COMMON and TMPDIR
  // would put it there too (else it would be in /run for root).
  const std::string strSocketDir = m_strSocketDir.empty() ? m_dir.Path().string() : m_strSocketDir;
  // TMPDIR is the tmp subdirectory unless a socket directory is given, in which case both TMPDIR
  // and SNAP_COMMON name that directory. m_extraEnvironment is applied through WithVariables on
  // top of the built environment.
  const std::vector<std::string> env = WithVariables(
      BuildEnvironment({"TMPDIR", "LSAN_OPTIONS", "UBSAN_OPTIONS", "SNAP_COMMON"},
                       {"TMPDIR=" + (m_strSocketDir.empty() ? m_dir.File("tmp") : m_strSocketDir),
                        "SNAP_COMMON=" + strSocketDir,
                        "UBSAN_OPTIONS=print_stacktrace=1",
                        "LSAN_OPTIONS=print_suppressions=0:suppressions=" LSAN_SUPPRESSIONS}),
      m_extraEnvironment);
  if (!m_server.Start(VXPRINTER_PATH, argv, env, -1, -1, -1)) {
    *pstrWhy = "cannot start vxprinter";
    return false;
  }
  int nStatus = 0;
  bool bEnded = false;
  // Each 50 ms step first checks, without waiting, whether the child has ended. A server that dies
  // at startup is therefore reported with its status instead of waiting out the 30 seconds.
  // Otherwise a single successful HTTP connection counts as answering and is closed at once.
  const bool bAnswers = pwgtest::WaitUntil(kStartLimit, kStartStep, [&] {
    bEnded = m_server.WaitFor(0, &nStatus);
    if (bEnded) return true;
    http_t* pHttp = Connect();
    if (pHttp == nullptr) return false;
    httpClose(pHttp);
    return true;
  });
  // bEnded is tested before bAnswers because the poll also returns true when the process has
  // ended.
  if (bEnded) {
    *pstrWhy = "vxprinter ended with status " + std::to_string(nStatus) + ": " + Log();
    return false;
  }
  if (bAnswers) return true;
  *pstrWhy = "vxprinter does not answer";
  // A server that runs but never answers is killed rather than asked to stop.
  Stop(true);
  return false;
}

void AppServer::Stop(bool bKill) {
  // Does nothing when no server is running, so the destructor's call after an explicit Stop has no
  // effect.
  if (!m_server.Running()) return;
  // With bKill, SIGKILL is sent first, and the ordinary stop then waits up to 20 seconds.
  if (bKill) m_server.Signal(SIGKILL);
  m_server.Stop(kStopMillis);
}

int AppServer::WaitForExit(int nSeconds) {
  int nStatus = -1;
  // The seconds are converted to milliseconds, and -1 comes back when the child has not ended in
  // time.
  return m_server.WaitFor(nSeconds * 1000, &nStatus) ? nStatus : -1;
}

std::string AppServer::SocketPath() const {
  // With a socket directory, the name follows the uid and the port. For port 8631, root gets
  // vxprinter-8631.sock and uid 1000 gets vxprinter1000-8631.sock, both under m_strSocketDir.
  if (m_strSocketDir.empty()) return m_dir.File("vxprinter.sock");
  const std::string strPort = std::to_string(m_nPort);
  return m_strSocketDir +
         (getuid() == 0 ? "/vxprinter-" + strPort
                        : "/vxprinter" + std::to_string(getuid()) + "-" + strPort) +
         ".sock";
}

http_t* AppServer::Connect() const {
  return httpConnect2("127.0.0.1", m_nPort, nullptr, AF_INET, HTTP_ENCRYPTION_NEVER, 1, 5000,
                      nullptr);
}

std::string AppServer::PrinterUri(const std::string& strPrinter) const {
  return "ipp://127.0.0.1:" + std::to_string(m_nPort) + "/ipp/print/" + strPrinter;
}

ipp_t* AppServer::NewPrinterRequest(ipp_op_t eOperation, const std::string& strPrinter) const {
  ipp_t* pRequest = ippNewRequest(eOperation);
  ippAddString(pRequest, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
               PrinterUri(strPrinter).c_str());
  return pRequest;
}

// Takes ownership of pRequest: it is deleted here when no connection is made, and cupsDoRequest
// frees it otherwise. A response whose status lies above the successful range is deleted and
// reported as nullptr, so callers get either a successful response or nothing.
ipp_t* AppServer::SendToPrinter(const std::string& strPrinter, ipp_t* pRequest) const {
  http_t* pHttp = Connect();
  if (pHttp == nullptr) {
    ippDelete(pRequest);
    return nullptr;
  }
  ipp_t* pResponse = cupsDoRequest(pHttp, pRequest, ("/ipp/print/" + strPrinter).c_str());
  httpClose(pHttp);
  if (pResponse != nullptr && ippGetStatusCode(pResponse) > IPP_STATUS_OK_EVENTS_COMPLETE) {
    ippDelete(pResponse);
    return nullptr;
  }
  return pResponse;
}

RunResult AppServer::Command(const std::string& strSubcommand,
                             std::vector<std::string> args) const {
  // Prepends the program name, the subcommand, and -u with the system URI, so args only needs the
  // subcommand's own switches.
  args.insert(args.begin(), {"vxprinter", strSubcommand, "-u",
                             "ipp://127.0.0.1:" + std::to_string(m_nPort) + "/ipp/system"});
  // The client gets the same TMPDIR and SNAP_COMMON as a server started without a socket
  // directory.
  return RunWithEnvironment(
      VXPRINTER_PATH, args,
      {"LSAN_OPTIONS=print_suppressions=0:suppressions=" LSAN_SUPPRESSIONS,
       "TMPDIR=" + m_dir.File("tmp"), "SNAP_COMMON=" + m_dir.Path().string()});
}

RunResult AppServer::Submit(std::vector<std::string> args) const {
  // Submit reaches the server through the local socket path instead of the loopback URI.
  args.insert(args.begin(), {"vxprinter", "submit", "-u", SocketPath()});
  return RunWithEnvironment(
      VXPRINTER_PATH, args,
      {"LSAN_OPTIONS=print_suppressions=0:suppressions=" LSAN_SUPPRESSIONS,
       "TMPDIR=" + m_dir.File("tmp"), "SNAP_COMMON=" + m_dir.Path().string()});
}

::testing::AssertionResult AppServer::AddPrinter(const std::string& strName,
                                                 const std::string& strDriver,
                                                 const std::string& strDeviceUri) const {
  RunResult add = Command("add", {"-d", strName, "-m", strDriver, "-v", strDeviceUri});
  // A nonzero exit becomes a failure whose message carries the command's stderr, its stdout and
  // the server log.
  if (add.Status() != 0) {
    return ::testing::AssertionFailure() << "add: " << add.sErr << add.sOut << Log();
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult AppServer::StartWithPdf(int nPages, std::string* pstrPdf) {
  std::string strWhy;
  // The PDF is made only after the server has answered, and it lies in the scratch directory as
  // doc.pdf.
  if (!Start(&strWhy)) return ::testing::AssertionFailure() << strWhy;
  *pstrPdf = m_dir.File("doc.pdf");
  MakeTestPdf(*pstrPdf, nPages);
  return ::testing::AssertionSuccess();
}

std::string AppServer::AddFilePrinter(const std::string& strName) const {
  const std::string strOut = m_dir.File("out-" + strName);
  // Each file printer needs its own new output directory. If mkdir fails, for example because the
  // name is already used, the test fails and an empty string is returned.
  if (mkdir(strOut.c_str(), 0700) != 0) {
    ADD_FAILURE() << "cannot make " << strOut;
    return "";
  }
  ::testing::AssertionResult added = AddPrinter(strName, "vx100", "file://" + strOut + "?ext=prn");
  if (!added) {
    ADD_FAILURE() << added.message();
    return "";
  }
  return strOut;
}

RunResult AppServer::Ipptool(const std::string& strPrinter, std::vector<std::string> options,
                             const std::string& strTestFile) const {
  // Builds ipptool's arguments in the order ipptool takes them: its own options first, then the
  // printer URI, then the test file.
  options.insert(options.begin(), "ipptool");
  options.push_back(PrinterUri(strPrinter));
  options.push_back(strTestFile);
  return RunWithEnvironment(IPPTOOL_PATH, options, {});
}

int AppServer::Print(const std::string& strPrinter, const std::string& strFile,
                     const std::string& strFormat, const std::string& strJobName,
                     const JobOptions& options, std::string* pstrWhy,
                     const std::function<void(ipp_t*)>& addAttributes) const {
  // Every failure returns a job id of 0. pstrWhy may be nullptr and is only filled on failure.
  http_t* pHttp = Connect();
  if (pHttp == nullptr) {
    if (pstrWhy != nullptr)
      *pstrWhy = "cannot connect to vxprinter: " + std::string(cupsLastErrorString());
    return 0;
  }
  ipp_t* pRequest = ippNewRequest(IPP_OP_PRINT_JOB);
  const std::string strUri = PrinterUri(strPrinter);
  ippAddString(pRequest, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, strUri.c_str());
  ippAddString(pRequest, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
               "tester");
  ippAddString(pRequest, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, strJobName.c_str());
  ippAddString(pRequest, IPP_TAG_OPERATION, IPP_TAG_MIMETYPE, "document-format", nullptr,
               strFormat.c_str());
  // addAttributes runs after the fixed operation attributes and before the options are encoded, so
  // a test can put its own attributes into the request.
  if (addAttributes) addAttributes(pRequest);
  cups_option_t* pOptions = nullptr;
  int nOptions = 0;
  for (const auto& [strName, strValue] : options) {
    nOptions = cupsAddOption(strName.c_str(), strValue.c_str(), nOptions, &pOptions);
  }
  // The name-value options are encoded into the job group, and the option array is freed
  // afterwards.
  cupsEncodeOptions2(pRequest, nOptions, pOptions, IPP_TAG_JOB);
  cupsFreeOptions(nOptions, pOptions);
  ipp_t* pResponse =
      cupsDoFileRequest(pHttp, pRequest, ("/ipp/print/" + strPrinter).c_str(), strFile.c_str());
  int nJob = 0;
  if (pResponse != nullptr && ippGetStatusCode(pResponse) <= IPP_STATUS_OK_EVENTS_COMPLETE) {
    // A success without an integer job-id still yields 0, because ippGetInteger on a missing
    // attribute returns 0.
    nJob = ippGetInteger(ippFindAttribute(pResponse, "job-id", IPP_TAG_INTEGER), 0);
  } else if (pstrWhy != nullptr) {
    *pstrWhy = cupsLastErrorString();
  }
  ippDelete(pResponse);
  httpClose(pHttp);
  return nJob;
}

bool AppServer::Cancel(const std::string& strPrinter, int nJob) const {
  ipp_t* pRequest = NewPrinterRequest(IPP_OP_CANCEL_JOB, strPrinter);
  ippAddInteger(pRequest, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", nJob);
  ippAddString(pRequest, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
               "tester");
  ipp_t* pResponse = SendToPrinter(strPrinter, pRequest);
  // Only the plain OK status counts, since SendToPrinter has already turned failures into nullptr.
  const bool bOk = pResponse != nullptr && ippGetStatusCode(pResponse) == IPP_STATUS_OK;
  ippDelete(pResponse);
  return bOk;
}

ipp_t* AppServer::JobAttributes(const std::string& strPrinter, int nJob) const {
  ipp_t* pRequest = NewPrinterRequest(IPP_OP_GET_JOB_ATTRIBUTES, strPrinter);
  ippAddInteger(pRequest, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", nJob);
  return SendToPrinter(strPrinter, pRequest);
}

int AppServer::JobState(const std::string& strPrinter, int nJob, std::string* pstrMessage) const {
  ipp_t* pResponse = JobAttributes(strPrinter, nJob);
  // Gives 0 when the request failed, because a null response has no job-state, and the message is
  // then left empty.
  const int nState = ippGetInteger(ippFindAttribute(pResponse, "job-state", IPP_TAG_ENUM), 0);
  if (pstrMessage != nullptr) {
    const char* pszMessage =
        ippGetString(ippFindAttribute(pResponse, "job-state-message", IPP_TAG_TEXT), 0, nullptr);
    *pstrMessage = pszMessage != nullptr ? pszMessage : "";
  }
  ippDelete(pResponse);
  return nState;
}

int AppServer::WaitForJob(const std::string& strPrinter, int nJob, int nSeconds) const {
  int nState = 0;
  pwgtest::WaitUntil(seconds(nSeconds), kPollStep, [&] {
    nState = JobState(strPrinter, nJob);
    // States from canceled upward (canceled, aborted and completed) are final, so polling stops
    // there. When time runs out, the last state read is returned, whatever it is.
    return nState >= IPP_JSTATE_CANCELED;
  });
  return nState;
}

ipp_t* AppServer::PrinterAttributes(const std::string& strPrinter) const {
  return SendToPrinter(strPrinter, NewPrinterRequest(IPP_OP_GET_PRINTER_ATTRIBUTES, strPrinter));
}

bool AppServer::WaitIdle(const std::string& strPrinter, int nSeconds) const {
  return pwgtest::WaitUntil(seconds(nSeconds), kPollStep, [&] {
    ipp_t* pAttrs = PrinterAttributes(strPrinter);
    const int nState = ippGetInteger(ippFindAttribute(pAttrs, "printer-state", IPP_TAG_ENUM), 0);
    const int nQueued =
        ippGetInteger(ippFindAttribute(pAttrs, "queued-job-count", IPP_TAG_INTEGER), 0);
    ippDelete(pAttrs);
    // Idle alone is not enough: the printer must also report no queued jobs, so a job that is
    // accepted but still pending keeps the wait going.
    return nState == IPP_PSTATE_IDLE && nQueued == 0;
  });
}
