// vxprinter's devices as an administrator and a printer meet them: file:
// URIs refused outside the file device directory (when a printer is made,
// and when a printer restored from an earlier state prints), a new private
// file per job, and socket: printers that stop reading, cancelled or
// timed out, after which the next job prints.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>

#include "app_server.h"
#include "socket_printer.h"
#include "wait_until.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// True when strText holds strPart; the text in the failure otherwise.
::testing::AssertionResult Holds(const std::string& strText, const std::string& strPart) {
  if (strText.find(strPart) != std::string::npos) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "\"" << strText << "\" lacks \"" << strPart << "\"";
}

class DevicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_strPdf = m_server.Dir().File("doc.pdf");
    MakeTestPdf(m_strPdf, 2);
  }

  void Start(const std::vector<std::string>& extra = {}) {
    std::string strWhy;
    ASSERT_TRUE(m_server.Start(&strWhy, extra)) << strWhy;
  }

  // A directory in the scratch directory.
  std::string MakeDirectory(const std::string& strName) {
    const std::string strPath = m_server.Dir().File(strName);
    EXPECT_EQ(mkdir(strPath.c_str(), 0700), 0) << strPath;
    return strPath;
  }

  // Prints the test document; the job's end state and message.
  int PrintAndWait(const std::string& strPrinter, const std::string& strName,
                   std::string* pstrMessage, const std::string& strFile = "") {
    const int nJob = m_server.Print(strPrinter, strFile.empty() ? m_strPdf : strFile,
                                    "application/pdf", strName, {});
    EXPECT_GT(nJob, 0) << m_server.Log();
    const int nState = m_server.WaitForJob(strPrinter, nJob);
    m_server.JobState(strPrinter, nJob, pstrMessage);
    return nState;
  }

  AppServer m_server;
  std::string m_strPdf;
};

// Creating a printer checks its file: URI: only directories at or below
// the file device directory (the test server's scratch directory), reached
// without a symbolic link.
TEST_F(DevicesTest, FileUrisRefusedAtCreation) {
  Start();
  const std::string strOut = MakeDirectory("out");
  MakeDirectory("elsewhere");
  ASSERT_EQ(symlink(m_server.Dir().File("elsewhere").c_str(), (strOut + "/link").c_str()), 0);
  WriteFile(m_server.Dir().File("plain"), "");
  SharedTempDir outside;
  const struct {
    std::string strUri;
    bool bAccepted;
  } cases[] = {
      {"file://" + strOut + "?ext=prn", true},
      {"file://" + strOut + "/", true},
      {"file://" + m_server.Dir().Path().string(), true},
      {"file://" + outside.Path().string(), false},
      {"file:///etc", false},
      {"file:///dev/null", false},
      {"file://" + strOut + "/link", false},
      {"file://" + strOut + "/link/deeper", false},
      {"file://" + strOut + "/../out", false},
      {"file://" + m_server.Dir().File("plain"), false},
      {"file://" + m_server.Dir().File("missing"), false},
      {"x-vxprinter-file://" + strOut, false},
  };
  int nPrinter = 0;
  for (const auto& c : cases) {
    const std::string strName = std::string("p").append(std::to_string(++nPrinter));
    RunResult add = m_server.Command("add", {"-d", strName, "-m", "vx100", "-v", c.strUri});
    EXPECT_EQ(add.Status() == 0, c.bAccepted) << c.strUri << ": " << add.sErr;
  }
}

// The real control is at the device's opening: printers restored from the
// state of a run with another file device directory, or with none, print
// nothing and fail their jobs saying why.
TEST_F(DevicesTest, RestoredPrintersWriteOnlyInside) {
  Start();
  const std::string strVictim = MakeDirectory("victim");
  MakeDirectory("allowed");
  const std::string strLinked = MakeDirectory("allowed/sub");
  ASSERT_TRUE(m_server.AddPrinter("outside", "vx100", "file://" + strVictim));
  ASSERT_TRUE(m_server.AddPrinter("linked", "vx100", "file://" + strLinked));
  ASSERT_TRUE(pwgtest::WaitUntil(seconds(10), milliseconds(100), [&] {
    ippDelete(m_server.PrinterAttributes("outside"));  // a request lets PAPPL save its state
    return ReadFile(m_server.Dir().File("state")).find("linked") != std::string::npos;
  }));
  m_server.Stop();
  // Planted between the runs: the printer's directory is now a link out.
  ASSERT_EQ(rmdir(strLinked.c_str()), 0);
  ASSERT_EQ(symlink(strVictim.c_str(), strLinked.c_str()), 0);
  const struct {
    bool bFileDevices;
    std::string strDirectory;  // the next run's file device directory
    const char* pszPrinter;
    const char* pszWhy;
  } cases[] = {
      {true, m_server.Dir().File("allowed"), "outside", "is outside the file device directory"},
      {true, m_server.Dir().File("allowed"), "linked", "allowed/sub is a symbolic link"},
      {false, "", "outside", "file: devices are off"},
  };
  for (const auto& c : cases) {
    m_server.AllowFileDevices(c.bFileDevices);
    Start(c.bFileDevices ? std::vector<std::string>{"file-device-directory=" + c.strDirectory}
                         : std::vector<std::string>{});
    std::string strMessage;
    EXPECT_EQ(PrintAndWait(c.pszPrinter, "refused", &strMessage), IPP_JSTATE_ABORTED)
        << c.pszPrinter;
    EXPECT_TRUE(Holds(strMessage, "The device file://")) << c.pszPrinter;
    EXPECT_TRUE(Holds(strMessage, c.pszWhy)) << c.pszPrinter;
    m_server.Stop();
  }
  EXPECT_EQ(pwgtest::ListDir(strVictim), std::vector<std::string>{});
}

// Jobs of the same name get files of their own, mode 0600, named after
// their job ids; none is written through a link planted under the name
// PAPPL's own file: device would have used.
TEST_F(DevicesTest, EveryJobGetsANewPrivateFile) {
  Start();
  const std::string strOut = MakeDirectory("out");
  const std::string strVictim = m_server.Dir().File("victim");
  for (const char* pszPlanted : {"Untitled.prn", "untitled.prn"}) {
    ASSERT_EQ(symlink(strVictim.c_str(), (strOut + "/" + pszPlanted).c_str()), 0);
  }
  ASSERT_TRUE(m_server.AddPrinter("test", "vx100", "file://" + strOut));
  std::vector<int> jobs;
  for (int i = 0; i < 2; ++i) {
    const int nJob = m_server.Print("test", m_strPdf, "application/pdf", "Untitled", {});
    ASSERT_GT(nJob, 0);
    EXPECT_EQ(m_server.WaitForJob("test", nJob), IPP_JSTATE_COMPLETED) << m_server.Log();
    jobs.push_back(nJob);
  }
  EXPECT_NE(access(strVictim.c_str(), F_OK), 0);
  std::vector<std::string> files;
  for (const std::string& strName : pwgtest::ListDir(strOut)) {
    struct stat stInfo;
    ASSERT_EQ(lstat((strOut + "/" + strName).c_str(), &stInfo), 0);
    if (S_ISLNK(stInfo.st_mode)) continue;
    EXPECT_TRUE(S_ISREG(stInfo.st_mode)) << strName;
    EXPECT_EQ(stInfo.st_mode & 07777, 0600u) << strName;
    files.push_back(strName);
    PrintedJob job;
    EXPECT_TRUE(ReadPrintedJob(ReadFile(strOut + "/" + strName), &job)) << strName;
    EXPECT_TRUE(HasPjlLine(job, "@PJL JOB NAME=\"Untitled\"")) << strName;
  }
  ASSERT_EQ(files.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    char szPrefix[32];
    std::snprintf(szPrefix, sizeof szPrefix, "job-%09d-", jobs[i]);
    EXPECT_EQ(files[i].rfind(szPrefix, 0), 0u) << files[i];
    EXPECT_EQ(files[i].substr(files[i].size() - 4), ".prn") << files[i];
  }
}

// A printer that accepts the connection and then reads nothing: Cancel-Job
// ends the blocked job within a short wait (far below the device timeout),
// and with a short device timeout an uncancelled job fails saying so. The
// next job then prints on a new connection.
TEST_F(DevicesTest, StalledPrinterCancelledOrTimedOut) {
  const std::string strLong = m_server.Dir().File("long.pdf");
  MakeTestPdf(strLong, 30);
  const struct {
    const char* pszName;
    std::vector<std::string> extra;
    bool bCancel;
    int nState;
    const char* pszMessage;  // nullptr: not checked
  } cases[] = {
      {"cancelled", {}, true, IPP_JSTATE_CANCELED, nullptr},
      {"timed out",
       {"device-timeout=2"},
       false,
       IPP_JSTATE_ABORTED,
       "The printer accepted no data for 2 seconds"},
  };
  for (const auto& c : cases) {
    SocketPrinter printer;
    ASSERT_NE(printer.Port(), 0);
    printer.SetMode(SocketPrinter::Mode::kStall);
    Start(c.extra);
    ASSERT_TRUE(m_server.AddPrinter("raw", "vx100", printer.Uri()));
    const int nJob = m_server.Print("raw", strLong, "application/pdf", "long", {{"copies", "20"}});
    ASSERT_GT(nJob, 0) << c.pszName;
    // The printer's buffers fill; vxprinter's write then waits.
    size_t nWaiting = 0;
    ASSERT_TRUE(pwgtest::WaitUntil(seconds(60), milliseconds(200),
                                   [&] {
                                     const size_t nBefore = nWaiting;
                                     nWaiting = printer.BytesWaiting();
                                     return nWaiting > 0 && nWaiting == nBefore;
                                   }))
        << c.pszName << m_server.Log();
    if (c.bCancel) {
      ASSERT_TRUE(m_server.Cancel("raw", nJob)) << c.pszName;
    }
    EXPECT_EQ(m_server.WaitForJob("raw", nJob, 20), c.nState) << c.pszName << m_server.Log();
    std::string strMessage;
    m_server.JobState("raw", nJob, &strMessage);
    if (c.pszMessage != nullptr) {
      EXPECT_EQ(strMessage, c.pszMessage) << c.pszName;
    }

    printer.SetMode(SocketPrinter::Mode::kRead);
    EXPECT_EQ(PrintAndWait("raw", "next", &strMessage), IPP_JSTATE_COMPLETED)
        << c.pszName << ": " << strMessage;
    ASSERT_TRUE(m_server.WaitIdle("raw"));
    EXPECT_TRUE(pwgtest::WaitUntil(seconds(10), milliseconds(50), [&] {
      return printer.AllClosed();
    })) << c.pszName;
    PrintedJob job;
    EXPECT_TRUE(ReadPrintedJob(printer.Received(), &job)) << c.pszName;
    EXPECT_FALSE(job.bCancelled) << c.pszName;
    EXPECT_GE(printer.Connections(), 2u) << c.pszName;
    m_server.Stop();
    ASSERT_EQ(unlink(m_server.Dir().File("state").c_str()), 0);
  }
}

}  // namespace
