// Who may do what, as the users of a shared machine meet it: requests of an
// unprivileged user ("nobody") and of root to a test server, over loopback
// TCP and over the server's local socket, each sent by http_probe run as
// that user; the server's answers, and what each request changed.
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <regex>

#include "app_server.h"
#include "loopback_port.h"
#include "shared_copy.h"

namespace {

constexpr char kNobody[] = "nobody";
constexpr char kRoot[] = "";  // the test's own user (root when the tests can switch users)
constexpr int kForbidden = 403;
constexpr int kOk = 200;

using IppPtr = std::unique_ptr<ipp_t, void (*)(ipp_t*)>;

// How a request reaches the server.
enum class Via { kTcp, kSocket };

const char* ViaName(Via via) {
  return via == Via::kTcp ? "TCP" : "socket";
}

// A response: its HTTP status, and the IPP message it carried.
struct Answer {
  int nHttp = 0;  // 0: no response
  IppPtr ipp{nullptr, ippDelete};
  std::string strBody;

  // The IPP status, or -1 without an IPP response.
  int IppStatus() const { return ipp ? static_cast<int>(ippGetStatusCode(ipp.get())) : -1; }
  // HTTP 200 with an IPP status below client errors.
  bool Succeeded() const { return nHttp == kOk && IppStatus() >= 0 && IppStatus() < 0x400; }
};

ssize_t AppendTo(void* context, ipp_uchar_t* pBytes, size_t nBytes) {
  static_cast<std::string*>(context)->append(reinterpret_cast<char*>(pBytes), nBytes);
  return static_cast<ssize_t>(nBytes);
}

struct Reader {
  const std::string* pstrData;
  size_t nPos;
};

ssize_t ReadFrom(void* context, ipp_uchar_t* pBytes, size_t nBytes) {
  auto* pReader = static_cast<Reader*>(context);
  const size_t nCount = std::min(nBytes, pReader->pstrData->size() - pReader->nPos);
  std::memcpy(pBytes, pReader->pstrData->data() + pReader->nPos, nCount);
  pReader->nPos += nCount;
  return static_cast<ssize_t>(nCount);
}

// The request's bytes (the request is freed).
std::string Encode(ipp_t* request) {
  std::string strBytes;
  ippWriteIO(&strBytes, AppendTo, 1, nullptr, request);
  ippDelete(request);
  return strBytes;
}

IppPtr Decode(const std::string& strBytes) {
  IppPtr message(ippNew(), ippDelete);
  Reader reader{&strBytes, 0};
  if (ippReadIO(&reader, ReadFrom, 1, nullptr, message.get()) != IPP_STATE_DATA) message.reset();
  return message;
}

// Every value of every attribute of that name, each followed by a space.
std::string Values(ipp_t* message, const char* pszName) {
  std::string strValues;
  for (ipp_attribute_t* attr = ippFindAttribute(message, pszName, IPP_TAG_ZERO); attr != nullptr;
       attr = ippFindNextAttribute(message, pszName, IPP_TAG_ZERO)) {
    char acValue[256];
    ippAttributeString(attr, acValue, sizeof acValue);
    strValues += std::string(acValue) + " ";
  }
  return strValues;
}

const char* StringOf(ipp_t* message, const char* pszName) {
  return ippGetString(ippFindAttribute(message, pszName, IPP_TAG_ZERO), 0, nullptr);
}

// One administrator operation: the request, and whether it took effect.
struct AdminCase {
  const char* pszName;
  std::function<ipp_t*()> request;
  const char* pszResource;
  std::function<bool()> tookEffect;  // nullptr: nothing to see
};

class AccessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (getuid() != 0) GTEST_SKIP() << "needs root, to send requests as nobody";
    std::string strWhy;
    ASSERT_TRUE(m_server.Start(&strWhy, {"log-level=debug"})) << strWhy;
    m_strProbe = m_server.Dir().File("http_probe");
    pwgtest::CopyForAllUsers(HTTP_PROBE_PATH, m_strProbe);
    m_strPdf = m_server.Dir().File("doc.pdf");
    MakeTestPdf(m_strPdf, 1);
    chmod(m_strPdf.c_str(), 0644);
    ASSERT_TRUE(m_server.AddPrinter("test", "vx100", "file://" + OutDir("test")));
  }

  // A directory for a printer's jobs.
  std::string OutDir(const std::string& strPrinter) const {
    const std::string strDir = m_server.Dir().File("out-" + strPrinter);
    mkdir(strDir.c_str(), 0700);
    return strDir;
  }

  // One HTTP request as the user (kRoot: the test's own).
  Answer Http(const std::string& strUser, Via via, const std::string& strMethod,
              const std::string& strResource, const std::string& strBody,
              const std::vector<std::string>& headers) const {
    pwgtest::RunRequest run;
    run.sExecPath = m_strProbe;
    run.vArgs = {"http_probe",
                 via == Via::kTcp ? std::to_string(m_server.Port()) : m_server.SocketPath(),
                 strMethod, strResource};
    run.vArgs.insert(run.vArgs.end(), headers.begin(), headers.end());
    run.sInput = strBody;
    run.sUser = strUser;
    const RunResult result = pwgtest::RunProgram(run);
    Answer answer;
    const size_t nEnd = result.sOut.find('\n');
    if (result.Status() != 0 || nEnd == std::string::npos) return answer;
    answer.nHttp = std::atoi(result.sOut.c_str() + 5);
    answer.strBody = result.sOut.substr(nEnd + 1);
    return answer;
  }

  // An IPP request (freed here) to the resource, followed by a document.
  Answer Ipp(const std::string& strUser, Via via, ipp_t* request, const std::string& strResource,
             const std::string& strDocument = "", std::vector<std::string> headers = {}) const {
    headers.push_back("Content-Type: application/ipp");
    Answer answer = Http(strUser, via, "POST", strResource, Encode(request) + strDocument, headers);
    if (answer.nHttp == kOk) answer.ipp = Decode(answer.strBody);
    return answer;
  }

  // A request with the operation attributes every request carries; the
  // user claims to be root, whoever sends it.
  static ipp_t* NewRequest(ipp_op_t op, const char* pszTarget, const std::string& strUri) {
    ipp_t* request = ippNewRequest(op);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, pszTarget, nullptr, strUri.c_str());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, "root");
    return request;
  }
  static ipp_t* SystemRequest(ipp_op_t op) {
    return NewRequest(op, "system-uri", "ipp://localhost/ipp/system");
  }
  static ipp_t* PrinterRequest(ipp_op_t op, const std::string& strPrinter = "test") {
    return NewRequest(op, "printer-uri", "ipp://localhost/ipp/print/" + strPrinter);
  }
  static ipp_t* JobRequest(ipp_op_t op, int nJob) {
    ipp_t* request = PrinterRequest(op);
    ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", nJob);
    return request;
  }

  // Print-Job of the test document as the user; the job waits (held) when
  // bHold. The job's id, 0 when refused.
  int PrintAs(const std::string& strUser, Via via, const std::string& strName, bool bHold,
              const std::function<void(ipp_t*)>& addAttributes = nullptr) const {
    ipp_t* request = PrinterRequest(IPP_OP_PRINT_JOB);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, strName.c_str());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_MIMETYPE, "document-format", nullptr,
                 "application/pdf");
    if (addAttributes) addAttributes(request);
    if (bHold) {
      ippAddString(request, IPP_TAG_JOB, IPP_TAG_KEYWORD, "job-hold-until", nullptr, "indefinite");
    }
    const Answer answer = Ipp(strUser, via, request, "/ipp/print/test", ReadFile(m_strPdf));
    EXPECT_TRUE(answer.Succeeded()) << answer.nHttp << " " << answer.IppStatus();
    return answer.ipp
               ? ippGetInteger(ippFindAttribute(answer.ipp.get(), "job-id", IPP_TAG_INTEGER), 0)
               : 0;
  }

  std::string PrinterString(const std::string& strPrinter, const char* pszName) const {
    IppPtr attrs(m_server.PrinterAttributes(strPrinter), ippDelete);
    const char* pszValue = StringOf(attrs.get(), pszName);
    return pszValue != nullptr ? pszValue : "";
  }
  int PrinterState(const std::string& strPrinter) const {
    IppPtr attrs(m_server.PrinterAttributes(strPrinter), ippDelete);
    return ippGetInteger(ippFindAttribute(attrs.get(), "printer-state", IPP_TAG_ENUM), 0);
  }
  bool HoldsNewJobs() const {
    IppPtr attrs(m_server.PrinterAttributes("test"), ippDelete);
    return ippContainsString(
        ippFindAttribute(attrs.get(), "printer-state-reasons", IPP_TAG_KEYWORD), "hold-new-jobs");
  }
  // False once the server shuts down.
  bool AcceptsJobs() const {
    ipp_t* request = PrinterRequest(IPP_OP_VALIDATE_JOB);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_MIMETYPE, "document-format", nullptr,
                 "application/pdf");
    return Ipp(kRoot, Via::kTcp, request, "/ipp/print/test").IppStatus() !=
           IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS;
  }
  std::string SystemLocation() const {
    Answer answer =
        Ipp(kRoot, Via::kSocket, SystemRequest(IPP_OP_GET_SYSTEM_ATTRIBUTES), "/ipp/system");
    const char* pszValue = StringOf(answer.ipp.get(), "system-location");
    return pszValue != nullptr ? pszValue : "";
  }

  // The administrator operations but Shutdown-All-Printers, in an order in
  // which each can take effect; nRootJob: a held job of root's.
  std::vector<AdminCase> AdminCases(int nRootJob) const {
    return {
        {"Create-Printer",
         [this] {
           ipp_t* request = SystemRequest(IPP_OP_CREATE_PRINTER);
           ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "printer-service-type",
                        nullptr, "print");
           ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "smi55357-driver", nullptr,
                        "vx100");
           ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "smi55357-device-uri", nullptr,
                        ("file://" + OutDir("made")).c_str());
           ippAddString(request, IPP_TAG_PRINTER, IPP_TAG_NAME, "printer-name", nullptr, "made");
           return request;
         },
         "/ipp/system", [this] { return PrinterState("made") != 0; }},
        {"Set-Printer-Attributes",
         [] {
           ipp_t* request = PrinterRequest(IPP_OP_SET_PRINTER_ATTRIBUTES);
           ippAddString(request, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "print-color-mode-default",
                        nullptr, "monochrome");
           return request;
         },
         "/ipp/print/test",
         [this] { return PrinterString("test", "print-color-mode-default") == "monochrome"; }},
        {"Set-System-Attributes",
         [] {
           ipp_t* request = SystemRequest(IPP_OP_SET_SYSTEM_ATTRIBUTES);
           ippAddString(request, IPP_TAG_SYSTEM, IPP_TAG_TEXT, "system-location", nullptr,
                        "Basement");
           return request;
         },
         "/ipp/system", [this] { return SystemLocation() == "Basement"; }},
        {"Pause-Printer", [] { return PrinterRequest(IPP_OP_PAUSE_PRINTER); }, "/ipp/print/test",
         [this] { return PrinterState("test") == IPP_PSTATE_STOPPED; }},
        {"Resume-Printer", [] { return PrinterRequest(IPP_OP_RESUME_PRINTER); }, "/ipp/print/test",
         [this] { return PrinterState("test") == IPP_PSTATE_IDLE; }},
        {"Hold-New-Jobs", [] { return PrinterRequest(IPP_OP_HOLD_NEW_JOBS); }, "/ipp/print/test",
         [this] { return HoldsNewJobs(); }},
        {"Release-Held-New-Jobs", [] { return PrinterRequest(IPP_OP_RELEASE_HELD_NEW_JOBS); },
         "/ipp/print/test", [this] { return !HoldsNewJobs(); }},
        {"Identify-Printer", [] { return PrinterRequest(IPP_OP_IDENTIFY_PRINTER); },
         "/ipp/print/test", nullptr},
        {"Cancel-Jobs", [] { return PrinterRequest(IPP_OP_CANCEL_JOBS); }, "/ipp/print/test",
         [this, nRootJob] { return m_server.JobState("test", nRootJob) == IPP_JSTATE_CANCELED; }},
        {"Delete-Printer",
         [] {
           ipp_t* request = SystemRequest(IPP_OP_DELETE_PRINTER);
           ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "printer-id", 2);  // "made"
           return request;
         },
         "/ipp/system", [this] { return PrinterState("made") == 0; }},
    };
  }

  AppServer m_server;
  std::string m_strProbe;
  std::string m_strPdf;
};

// Each administrator operation as nobody is refused over TCP and over the
// socket, whatever user name it claims, and changes nothing; the same as
// root over the socket succeeds. Shutdown-All-Printers comes last: the
// server ends by itself (PAPPL looks every 30 seconds).
TEST_F(AccessTest, AdministrationNeedsAnAdministrator) {
  const int nRootJob = m_server.Print("test", m_strPdf, "application/pdf", "root job",
                                      {{"job-hold-until", "indefinite"}});
  ASSERT_GT(nRootJob, 0);
  for (const AdminCase& c : AdminCases(nRootJob)) {
    SCOPED_TRACE(c.pszName);
    for (Via via : {Via::kTcp, Via::kSocket}) {
      const Answer answer = Ipp(kNobody, via, c.request(), c.pszResource);
      EXPECT_EQ(answer.nHttp, kForbidden) << ViaName(via);
      if (c.tookEffect) {
        EXPECT_FALSE(c.tookEffect()) << ViaName(via);
      }
    }
    const Answer answer = Ipp(kRoot, Via::kSocket, c.request(), c.pszResource);
    EXPECT_TRUE(answer.Succeeded()) << answer.nHttp << " " << answer.IppStatus() << m_server.Log();
    if (c.tookEffect) {
      EXPECT_TRUE(c.tookEffect()) << m_server.Log();
    }
  }
  for (Via via : {Via::kTcp, Via::kSocket}) {
    EXPECT_EQ(Ipp(kNobody, via, SystemRequest(IPP_OP_SHUTDOWN_ALL_PRINTERS), "/ipp/system").nHttp,
              kForbidden);
    EXPECT_TRUE(AcceptsJobs()) << ViaName(via);
  }
  EXPECT_TRUE(Ipp(kRoot, Via::kSocket, SystemRequest(IPP_OP_SHUTDOWN_ALL_PRINTERS), "/ipp/system")
                  .Succeeded());
  // No connection meanwhile: PAPPL 1.3.1 frees the system under a client
  // that connects while it shuts down.
  EXPECT_EQ(m_server.WaitForExit(60), 0) << m_server.Log();
}

// PAPPL's printer page runs its buttons without asking who: a form as nobody
// is refused (the session token taken from root's page), the same form as
// root pauses the printer. Every web page is for administrators.
TEST_F(AccessTest, WebFormsNeedAnAdministrator) {
  const Answer page = Http(kRoot, Via::kTcp, "GET", "/test/", "", {});
  ASSERT_EQ(page.nHttp, kOk);
  std::smatch match;
  ASSERT_TRUE(
      std::regex_search(page.strBody, match, std::regex("name=\"session\" value=\"([0-9a-f]+)\"")));
  const std::string strForm = "session=" + match[1].str() + "&action=pause-printer";
  const std::vector<std::string> headers = {"Content-Type: application/x-www-form-urlencoded"};
  for (Via via : {Via::kTcp, Via::kSocket}) {
    EXPECT_EQ(Http(kNobody, via, "POST", "/test/", strForm, headers).nHttp, kForbidden)
        << ViaName(via);
    EXPECT_EQ(Http(kNobody, via, "GET", "/", "", {}).nHttp, kForbidden) << ViaName(via);
  }
  EXPECT_EQ(PrinterState("test"), IPP_PSTATE_IDLE);
  EXPECT_EQ(Http(kRoot, Via::kTcp, "POST", "/test/", strForm, headers).nHttp, kOk);
  EXPECT_EQ(PrinterState("test"), IPP_PSTATE_STOPPED);
}

// A user reaches their own jobs only; others' jobs show their state, not
// their names; the claimed requesting-user-name does not make an owner.
TEST_F(AccessTest, UsersReachTheirOwnJobsOnly) {
  const int nRootJob = m_server.Print("test", m_strPdf, "application/pdf", "root secret plan",
                                      {{"job-hold-until", "indefinite"}});
  ASSERT_GT(nRootJob, 0);
  const int nOwnJob = PrintAs(kNobody, Via::kTcp, "nobody report", true);
  ASSERT_GT(nOwnJob, 0);
  IppPtr ownAttrs(m_server.JobAttributes("test", nOwnJob), ippDelete);
  EXPECT_STREQ(StringOf(ownAttrs.get(), "job-originating-user-name"), "nobody");

  for (Via via : {Via::kTcp, Via::kSocket}) {
    SCOPED_TRACE(ViaName(via));
    ipp_t* list = PrinterRequest(IPP_OP_GET_JOBS);
    const char* wanted[] = {"job-name", "job-originating-user-name", "job-state"};
    ippAddStrings(list, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 3, nullptr,
                  wanted);
    const Answer jobs = Ipp(kNobody, via, list, "/ipp/print/test");
    ASSERT_TRUE(jobs.Succeeded()) << jobs.nHttp;
    // Both jobs are listed, only nobody's own with its name and owner.
    EXPECT_EQ(Values(jobs.ipp.get(), "job-state"), "pending-held pending-held ");
    EXPECT_EQ(Values(jobs.ipp.get(), "job-name"), "nobody report ");
    EXPECT_EQ(Values(jobs.ipp.get(), "job-originating-user-name"), "nobody ");

    const Answer theirs =
        Ipp(kNobody, via, JobRequest(IPP_OP_GET_JOB_ATTRIBUTES, nRootJob), "/ipp/print/test");
    ASSERT_TRUE(theirs.Succeeded());
    EXPECT_EQ(ippGetInteger(ippFindAttribute(theirs.ipp.get(), "job-state", IPP_TAG_ENUM), 0),
              IPP_JSTATE_HELD);
    EXPECT_EQ(StringOf(theirs.ipp.get(), "job-name"), nullptr);
    EXPECT_EQ(StringOf(theirs.ipp.get(), "job-originating-user-name"), nullptr);

    for (ipp_op_t op : {IPP_OP_CANCEL_JOB, IPP_OP_RELEASE_JOB, IPP_OP_HOLD_JOB}) {
      EXPECT_EQ(Ipp(kNobody, via, JobRequest(op, nRootJob), "/ipp/print/test").nHttp, kForbidden)
          << ippOpString(op);
    }
    EXPECT_EQ(m_server.JobState("test", nRootJob), IPP_JSTATE_HELD);
  }

  EXPECT_TRUE(Ipp(kNobody, Via::kSocket, JobRequest(IPP_OP_CANCEL_JOB, nOwnJob), "/ipp/print/test")
                  .Succeeded());
  EXPECT_EQ(m_server.JobState("test", nOwnJob), IPP_JSTATE_CANCELED);
  // Cancel-My-Jobs cancels nobody's jobs, not root's.
  const int nSecondJob = PrintAs(kNobody, Via::kSocket, "second", true);
  ASSERT_GT(nSecondJob, 0);
  EXPECT_TRUE(Ipp(kNobody, Via::kTcp, PrinterRequest(IPP_OP_CANCEL_MY_JOBS), "/ipp/print/test")
                  .Succeeded());
  EXPECT_EQ(m_server.JobState("test", nSecondJob), IPP_JSTATE_CANCELED);
  EXPECT_EQ(m_server.JobState("test", nRootJob), IPP_JSTATE_HELD);
  // A held job would keep the server from stopping for a minute.
  EXPECT_TRUE(m_server.Cancel("test", nRootJob));
}

// A job's password sent through the local socket is kept nowhere: not with
// the job, not in the log (at the debug level), the spool or the state file.
TEST_F(AccessTest, JobPasswordFromTheSocketLeavesNoTrace) {
  const std::string strPin = "Pin5550Zx";
  const int nJob = PrintAs(kNobody, Via::kSocket, "private", false, [&](ipp_t* request) {
    ippAddOctetString(request, IPP_TAG_OPERATION, "job-password", strPin.data(),
                      static_cast<int>(strPin.size()));
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "job-password-encryption", nullptr,
                 "none");
  });
  ASSERT_GT(nJob, 0);
  EXPECT_EQ(m_server.WaitForJob("test", nJob), IPP_JSTATE_COMPLETED) << m_server.Log();
  IppPtr attrs(m_server.JobAttributes("test", nJob), ippDelete);
  ASSERT_NE(attrs, nullptr);
  EXPECT_EQ(ippFindAttribute(attrs.get(), "job-password", IPP_TAG_ZERO), nullptr);
  m_server.Stop();
  for (const std::string& strName : ListTree(m_server.Dir().Path().string())) {
    EXPECT_EQ(ReadFile(m_server.Dir().File(strName)).find(strPin), std::string::npos) << strName;
  }
}

// Administration from a web page elsewhere (DNS rebinding): a Host header
// that does not name this server is refused even to root.
TEST_F(AccessTest, HostHeaderMustNameThisServer) {
  const std::string strPort = ":" + std::to_string(m_server.Port());
  const struct {
    std::string strHost;
    int nExpected;
  } cases[] = {
      {"1evil.example" + strPort, kForbidden},
      {"printer.local" + strPort, kForbidden},
      {"localhost" + strPort, kOk},
      {"127.0.0.1" + strPort, kOk},
      {"[::1]" + strPort, kOk},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.strHost);
    EXPECT_EQ(Ipp(kRoot, Via::kTcp, PrinterRequest(IPP_OP_PAUSE_PRINTER), "/ipp/print/test", "",
                  {"Host: " + c.strHost})
                  .nHttp,
              c.nExpected);
    EXPECT_EQ(PrinterState("test"), c.nExpected == kOk ? IPP_PSTATE_STOPPED : IPP_PSTATE_IDLE);
    ASSERT_TRUE(Ipp(kRoot, Via::kTcp, PrinterRequest(IPP_OP_RESUME_PRINTER), "/ipp/print/test")
                    .Succeeded());
  }
}

// A build of the program that does not export its replacements of PAPPL's
// access functions would leave PAPPL's own in force: it refuses to start.
TEST(AccessCheck, ServerWithoutItRefusesToStart) {
  SharedTempDir dir;
  const std::string strPort = std::to_string(pwgtest::FreeLoopbackPort());
  pwgtest::RunRequest run;
  run.sExecPath = VXPRINTER_UNGUARDED_PATH;
  run.vArgs = {"vxprinter", "server",
               "-o",        "server-port=" + strPort,
               "-o",        "listen-hostname=127.0.0.1",
               "-o",        "spool-directory=" + dir.File("spool"),
               "-o",        "state-file=" + dir.File("state"),
               "-o",        "log-file=" + dir.File("log")};
  run.vEnvSet = {{"SNAP_COMMON", dir.Path().string()}, {"TMPDIR", dir.Path().string()}};
  run.nTimeoutMs = 30000;
  const RunResult result = pwgtest::RunProgram(run);
  EXPECT_FALSE(result.bTimedOut);
  EXPECT_NE(result.Status(), 0);
  EXPECT_NE(result.sErr.find("refusing to start: _papplClientIsAuthorizedForGroup is not "
                             "vxprinter's access check"),
            std::string::npos)
      << result.sErr;
  EXPECT_FALSE(std::filesystem::exists(dir.File("vxprinter.sock")));
}

// PAPPL 1.3.1 crashed after any page asked for with Accept-Language.
TEST_F(AccessTest, WebPagesWithAcceptLanguage) {
  for (const char* pszPage : {"/", "/test/"}) {
    const Answer page = Http(kRoot, Via::kTcp, "GET", pszPage, "", {"Accept-Language: de-DE"});
    EXPECT_EQ(page.nHttp, kOk) << pszPage;
    EXPECT_NE(page.strBody.find("</html>"), std::string::npos) << pszPage;
  }
  EXPECT_EQ(PrinterState("test"), IPP_PSTATE_IDLE) << m_server.Log();
}

}  // namespace
