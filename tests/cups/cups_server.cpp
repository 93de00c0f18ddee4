/*
 * Runs a private CUPS scheduler for the tests. Start first checks that the server and client
 * programs exist. It then creates the server's directories, picks a free loopback port and writes
 * both configuration files. Next it copies the filter's test tree, runs each copied program as the
 * filter user, and links the system's filters and backends with the filter under test swapped in.
 * Finally cupsd checks the configuration with -t, is started in the foreground, and is polled
 * until it accepts connections. Clients and job queries reach it through the stored port, and Stop
 * or the destructor ends the process.
 */
#include "cups_server.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <exception>
#include <filesystem>
#include <fstream>
#include <regex>

#include "loopback_port.h"
#include "shared_copy.h"
#include "wait_until.h"

namespace {

// How long the scheduler may take to listen, and how often the waits for
// it and for a job ask again.
constexpr std::chrono::seconds kStartLimit{10};
constexpr std::chrono::milliseconds kStartStep{50};
constexpr std::chrono::milliseconds kJobStep{100};

// The user the scheduler runs filters as.
constexpr char kFilterUser[] = "lp";

// The filter's file name in its test tree.
const std::string kFilterFile = std::filesystem::path(FILTER_PATH).filename();

// How the copies of the filter tree's programs are checked, run as the
// filter user: the filter and pwgfilter only show their usage, the settings
// tool lists the sample model's options from the model's files.
struct TreeProgramCheck {
  std::string strFile;
  const char* pszArgv0;
  // The exit status expected when the program runs with only argv[0]; any other status, or a
  // sanitizer report on stderr, makes Start fail.
  int nStatus;
};
const TreeProgramCheck kTreeChecks[] = {
    {kFilterFile, VX_FILTER_NAME, 1},
    {"pwgfilter", "pwgfilter", 2},
    {"paramset", "paramset_" VX_SAMPLE_MODEL, 0},
};

// The server's own directories; the filter user writes into the spool's
// temporary directory, the backend into the device files' directory.
struct ServerDirectory {
  const char* pszName;
  mode_t nMode;
};
// 01777 is world-writable with the sticky bit, so the filter user and the backend can create files
// there but cannot remove each other's.
constexpr ServerDirectory kServerDirectories[] = {
    {"conf", 0755},  {"spool", 0755}, {"spool/tmp", 01777}, {"state", 0755},
    {"cache", 0755}, {"log", 0755},   {"out", 01777},
};

// Directories of the system's server programs that the private server uses
// as they are; filter/ and backend/ are rebuilt to add the filter under test.
constexpr const char* kSharedServerDirs[] = {"cgi-bin", "daemon", "driver", "monitor", "notifier"};

// A directory with exactly nMode, whatever the umask.
bool MakeDirectory(const std::string& strPath, mode_t nMode) {
  // mkdir's mode is reduced by the umask, so chmod runs afterwards to set it exactly; an existing
  // directory (EEXIST) is accepted and still gets the chmod.
  return (mkdir(strPath.c_str(), nMode) == 0 || errno == EEXIST) &&
         chmod(strPath.c_str(), nMode) == 0;
}

// Links every entry of strFrom into strTo but strSkipped: the system's own
// copy of the filter under test, where the product is installed, gives way
// to the test build.
bool LinkEntries(const std::string& strFrom, const std::string& strTo,
                 const std::string& strSkipped = "") {
  DIR* pDir = opendir(strFrom.c_str());
  if (pDir == nullptr) return false;
  bool bOk = true;
  while (dirent* pEntry = readdir(pDir)) {
    const std::string strName = pEntry->d_name;
    if (strName == "." || strName == ".." || strName == strSkipped) continue;
    // bOk comes last in the && so one failed symlink does not stop the rest from being tried; the
    // result says whether every link was made.
    bOk = symlink((strFrom + "/" + strName).c_str(), (strTo + "/" + strName).c_str()) == 0 && bOk;
  }
  closedir(pDir);
  return bOk;
}

}  // namespace

CupsServer::~CupsServer() {
  Stop();
}

bool CupsServer::LinkServerPrograms(std::string* pstrWhy) {
  const std::string strBin = m_dir.File("bin");
  // The empty suffix creates bin itself first, because mkdir does not create parents for
  // bin/filter and bin/backend.
  for (const char* pszDir : {"", "/filter", "/backend"}) {
    if (!MakeDirectory(strBin + pszDir, 0755)) {
      *pstrWhy = "cannot create " + strBin + pszDir;
      return false;
    }
  }
  // Skipping the system's VX_FILTER_NAME leaves that name free for the link below, which would
  // otherwise fail with EEXIST.
  if (!LinkEntries(CUPS_SERVERBIN "/filter", strBin + "/filter", VX_FILTER_NAME) ||
      !LinkEntries(CUPS_SERVERBIN "/backend", strBin + "/backend")) {
    *pstrWhy = "cannot link the system's CUPS filters and backends from " CUPS_SERVERBIN;
    return false;
  }
  for (const char* pszDir : kSharedServerDirs) {
    // The result is not checked, so a shared directory the system lacks does not stop the start.
    symlink((std::string(CUPS_SERVERBIN "/") + pszDir).c_str(), (strBin + "/" + pszDir).c_str());
  }
  // The link points at the filter user's copy in filter-tree, not the build tree, so the scheduler
  // can run it as that user.
  if (symlink(m_dir.File("filter-tree/" + kFilterFile).c_str(),
              (strBin + "/filter/" VX_FILTER_NAME).c_str()) != 0) {
    *pstrWhy = "cannot link the filter under test";
    return false;
  }
  return true;
}

bool CupsServer::CopyFilterTree(std::string* pstrWhy) {
  try {
    // Any exception from the copy becomes false, with its message in *pstrWhy.
    pwgtest::CopyForAllUsers(FILTER_TREE_DIR, m_dir.File("filter-tree"));
  } catch (const std::exception& error) {
    *pstrWhy = std::string("cannot copy the filter's test tree: ") + error.what();
    return false;
  }
  return true;
}

bool CupsServer::FilterUserRunsFilterTree(std::string* pstrWhy) const {
  for (const TreeProgramCheck& check : kTreeChecks) {
    pwgtest::RunRequest request =
        ProgramRun(m_dir.File("filter-tree/" + check.strFile), {check.pszArgv0}, {});
    request.sUser = kFilterUser;
    request.nTimeoutMs = 60000;
    const RunResult run = pwgtest::RunProgram(request);
    if (run.Status() != check.nStatus || pwgtest::HasSanitizerReport(run.sErr)) {
      *pstrWhy = std::string("the filter user ") + kFilterUser + " cannot run its copy of " +
                 check.strFile + " (" + pwgtest::DescribeEnd(run) + "): " + run.sErr;
      return false;
    }
  }
  return true;
}

bool CupsServer::WriteConfiguration(std::string* pstrWhy) {
  for (const ServerDirectory& directory : kServerDirectories) {
    if (!MakeDirectory(m_dir.File(directory.pszName), directory.nMode)) {
      *pstrWhy = "cannot create " + m_dir.File(directory.pszName);
      return false;
    }
  }
  m_nPort = pwgtest::FreeLoopbackPort();
  if (m_nPort == 0) {
    *pstrWhy = "no free loopback port";
    return false;
  }
  std::ofstream server(m_dir.File("conf/cupsd.conf"));
  // Listens on loopback only. Under Order deny,allow with no Allow or Deny lines, and with
  // DefaultAuthType None, every operation goes through without authentication, so the test clients
  // need no credentials.
  server << "Listen 127.0.0.1:" << m_nPort << "\n"
         << "LogLevel warn\nMaxLogSize 0\nWebInterface No\nBrowsing No\n"
         << "ErrorPolicy abort-job\n"
         << "DefaultAuthType None\n"
         << "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
         << "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n";
  std::ofstream files(m_dir.File("conf/cups-files.conf"));
  // FileDevice Yes lets queues use file: device URIs; every path except DataDir lies inside the
  // temporary directory.
  files << "FileDevice Yes\n"
        << "User " << kFilterUser << "\n"
        << "ServerRoot " << m_dir.File("conf") << "\n"
        << "ServerBin " << m_dir.File("bin") << "\n"
        << "DataDir " CUPS_DATADIR "\n"
        << "RequestRoot " << m_dir.File("spool") << "\n"
        << "TempDir " << m_dir.File("spool/tmp") << "\n"
        << "StateDir " << m_dir.File("state") << "\n"
        << "CacheDir " << m_dir.File("cache") << "\n"
        << "AccessLog " << m_dir.File("log/access_log") << "\n"
        << "ErrorLog " << m_dir.File("log/error_log") << "\n"
        << "PageLog " << m_dir.File("log/page_log") << "\n"
        << "Printcap " << m_dir.File("state/printcap") << "\n";
  // The streams are closed before fail() is checked, so errors while flushing buffered text are
  // counted too.
  server.close();
  files.close();
  if (server.fail() || files.fail()) {
    *pstrWhy = "cannot write the configuration in " + m_dir.File("conf");
    return false;
  }
  return true;
}

bool CupsServer::WaitUntilListening() {
  bool bEnded = false;
  const bool bListening = pwgtest::WaitUntil(kStartLimit, kStartStep, [&] {
    int nStatus = 0;
    // Each poll first checks with a zero wait whether cupsd has exited. If it has, the predicate
    // returns true and the wait ends at once, so a cupsd that quits after 200 ms gives false after
    // about four polls instead of ten seconds.
    bEnded = m_cupsd.WaitFor(0, &nStatus);
    if (bEnded) return true;
    http_t* pHttp = httpConnect2("127.0.0.1", m_nPort, nullptr, AF_INET, HTTP_ENCRYPTION_NEVER, 1,
                                 1000, nullptr);
    if (pHttp == nullptr) return false;
    httpClose(pHttp);
    return true;
  });
  return bListening && !bEnded;
}

bool CupsServer::Installed(std::string* pstrWhy) {
  for (const char* pszProgram : {CUPSD_PATH, LPADMIN_PATH, LP_PATH, CANCEL_PATH, LPSTAT_PATH}) {
    // An empty path means the program was not found, the same as one that cannot be executed.
    if (pszProgram[0] == '\0' || access(pszProgram, X_OK) != 0) {
      *pstrWhy = "cupsd, lpadmin, lp, lpstat or cancel is not installed";
      return false;
    }
  }
  return true;
}

bool CupsServer::Start(std::string* pstrWhy) {
  // The steps short-circuit in this order, and only the first failing step writes *pstrWhy.
  if (!Installed(pstrWhy) || !WriteConfiguration(pstrWhy) || !CopyFilterTree(pstrWhy) ||
      !FilterUserRunsFilterTree(pstrWhy) || !LinkServerPrograms(pstrWhy))
    return false;
  // With -t cupsd only tests the configuration, so a rejected file is reported with cupsd's own
  // output before anything is started.
  RunResult check = RunWithEnvironment(CUPSD_PATH,
                                       {"cupsd", "-t", "-c", m_dir.File("conf/cupsd.conf"), "-s",
                                        m_dir.File("conf/cups-files.conf")},
                                       {});
  if (check.Status() != 0) {
    *pstrWhy = "cupsd rejects the test configuration: " + check.sErr + check.sOut;
    return false;
  }
  // -f keeps cupsd in the foreground, so m_cupsd follows the scheduler itself rather than a
  // process that forks and exits.
  if (!m_cupsd.Start(CUPSD_PATH,
                     {"cupsd", "-f", "-c", m_dir.File("conf/cupsd.conf"), "-s",
                      m_dir.File("conf/cups-files.conf")},
                     BuildEnvironment({}, {}), -1, -1, -1) ||
      !WaitUntilListening()) {
    *pstrWhy = "cupsd did not start: " + ErrorLog();
    // Stops a cupsd that started but never listened; Stop does nothing when it is not running.
    Stop();
    return false;
  }
  return true;
}

void CupsServer::Stop() {
  if (m_cupsd.Running()) m_cupsd.Stop(10000);
}

RunResult CupsServer::Client(const std::string& strProgram, std::vector<std::string> args) const {
  // The program path becomes argv[0]. CUPS_SERVER aims the client at this server, and LANG=C keeps
  // lp's messages in the English that JobIdFromLpOutput parses.
  args.insert(args.begin(), strProgram);
  return RunWithEnvironment(strProgram, args,
                            {"CUPS_SERVER=127.0.0.1:" + std::to_string(m_nPort), "LANG=C"});
}

int CupsServer::JobState(int nJob) const {
  http_t* pHttp =
      httpConnect2("127.0.0.1", m_nPort, nullptr, AF_INET, HTTP_ENCRYPTION_NEVER, 1, 5000, nullptr);
  if (pHttp == nullptr) return 0;
  cups_job_t* pJobs = nullptr;
  // A null destination with CUPS_WHICHJOBS_ALL lists the jobs of every queue, completed ones
  // included, so a finished job's state can still be found.
  int nJobs = cupsGetJobs2(pHttp, &pJobs, nullptr, 0, CUPS_WHICHJOBS_ALL);
  int nState = 0;
  for (int i = 0; i < nJobs; ++i) {
    if (pJobs[i].id == nJob) nState = pJobs[i].state;
  }
  cupsFreeJobs(nJobs, pJobs);
  httpClose(pHttp);
  return nState;
}

int CupsServer::WaitForJob(int nJob, int nSeconds) const {
  int nState = 0;
  pwgtest::WaitUntil(std::chrono::seconds(nSeconds), kJobStep, [&] {
    nState = JobState(nJob);
    // IPP job states run pending 3, held 4, processing 5, stopped 6, canceled 7, aborted 8,
    // completed 9, so >= stopped covers stopped and every final state.
    return nState >= IPP_JSTATE_STOPPED;
  });
  // On timeout this is the last state polled, for example 5 while still processing, or 0 if the
  // job was never seen.
  return nState;
}

int JobIdFromLpOutput(const std::string& strOutput) {
  std::smatch match;
  // The greedy [^ ]+ backtracks to the last '-' before digits and a space, so "request id is
  // my-queue-42 (1 file(s))" gives 42.
  static const std::regex kRequest("request id is [^ ]+-([0-9]+) ");
  if (!std::regex_search(strOutput, match, kRequest)) return 0;
  return std::stoi(match[1]);
}
