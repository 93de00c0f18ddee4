// What survives vxprinter's end: a kill -9 while a job prints (the job
// aborted at the next start with a message, its leftovers removed, no job
// id given twice, also when the state file was never saved after the job
// was made), and the state file, private from its first byte and never
// split by a job's name.
#include <sys/stat.h>

#include <chrono>
#include <regex>

#include "app_server.h"
#include "wait_until.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr char kInterrupted[] = "Aborted at restart: vxprinter ended while this job was printing";

// Waits until PAPPL has saved a state holding strText (a request makes
// its main loop save what changed).
bool WaitForState(const AppServer& server, const std::string& strText) {
  return pwgtest::WaitUntil(seconds(20), milliseconds(100), [&] {
    ippDelete(server.PrinterAttributes("test"));
    return ReadFile(server.Dir().File("state")).find(strText) != std::string::npos;
  });
}

// The names in a directory that match a pattern.
std::vector<std::string> Matching(const std::string& strDirectory, const std::string& strPattern) {
  std::vector<std::string> names;
  for (const std::string& strName : pwgtest::ListDir(strDirectory)) {
    if (std::regex_match(strName, std::regex(strPattern))) names.push_back(strName);
  }
  return names;
}

// A server with a printer "test" whose file: device is the directory
// "out", and a document of nPages pages "doc.pdf".
class RestartTest : public ::testing::Test {
 protected:
  void Start() {
    std::string strWhy;
    ASSERT_TRUE(m_server.Start(&strWhy)) << strWhy;
  }

  void AddPrinter(int nPages) {
    m_strOut = m_server.Dir().File("out");
    ASSERT_EQ(mkdir(m_strOut.c_str(), 0700), 0);
    ASSERT_TRUE(m_server.AddPrinter("test", "vx100", "file://" + m_strOut));
    m_strPdf = m_server.Dir().File("doc.pdf");
    MakeTestPdf(m_strPdf, nPages);
  }

  std::string StateFile() const { return m_server.Dir().File("state"); }

  AppServer m_server;
  std::string m_strOut;
  std::string m_strPdf;
};

// The server killed while a job prints into a file: device and started
// again on the same files: the job is aborted with a message (when the
// state file has it), nothing it left stays, the printer prints the next
// job under a new id, also when the state file was last saved before the
// killed job was made.
class KilledWhilePrinting : public RestartTest, public ::testing::WithParamInterface<bool> {};

TEST_P(KilledWhilePrinting, AbortsCleansAndGoesOn) {
  const bool bStateSaved = GetParam();
  Start();
  AddPrinter(30);
  ASSERT_TRUE(WaitForState(m_server, "name=\"test\""));
  const std::string strStateBefore = ReadFile(StateFile());
  const int nFirst =
      m_server.Print("test", m_strPdf, "application/pdf", "long", {{"copies", "20"}});
  ASSERT_GT(nFirst, 0);
  ASSERT_TRUE(pwgtest::WaitUntil(seconds(120), milliseconds(50), [&] {
    const std::vector<std::string> parts = Matching(m_strOut, "\\.vxprinter-.*\\.part");
    return !parts.empty() && !ReadFile(m_strOut + "/" + parts.front()).empty();
  })) << m_server.Log();
  if (bStateSaved) {
    ASSERT_TRUE(WaitForState(m_server, "id=\"" + std::to_string(nFirst) + "\""));
  }
  m_server.Stop(true);
  if (!bStateSaved) WriteFile(StateFile(), strStateBefore);

  Start();
  if (bStateSaved) {
    std::string strMessage;
    EXPECT_EQ(m_server.JobState("test", nFirst, &strMessage), IPP_JSTATE_ABORTED);
    EXPECT_EQ(strMessage, kInterrupted);
  }
  EXPECT_TRUE(m_server.WaitIdle("test", 30)) << m_server.Log();
  EXPECT_EQ(Matching(m_server.Dir().File("spool/jobs"), ".*"), std::vector<std::string>{});
  EXPECT_EQ(Matching(m_strOut, ".*"), std::vector<std::string>{});
  char szFirst[32];
  std::snprintf(szFirst, sizeof szFirst, "p\\d+j%09d-.*", nFirst);
  EXPECT_EQ(Matching(m_server.Dir().File("spool"), szFirst), std::vector<std::string>{});

  const std::string strShort = m_server.Dir().File("short.pdf");
  MakeTestPdf(strShort, 1);
  const int nNext = m_server.Print("test", strShort, "application/pdf", "next", {});
  EXPECT_GT(nNext, nFirst);
  EXPECT_EQ(m_server.WaitForJob("test", nNext), IPP_JSTATE_COMPLETED) << m_server.Log();
  char szNext[48];
  std::snprintf(szNext, sizeof szNext, "job-%09d-[A-Za-z0-9]{6}\\.prn", nNext);
  EXPECT_EQ(Matching(m_strOut, ".*"), Matching(m_strOut, szNext));
  EXPECT_EQ(Matching(m_strOut, szNext).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(StateFile, KilledWhilePrinting, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "SavedWithTheJob" : "SavedBeforeTheJob";
                         });

// The state file is 0600 from the start: an earlier one of another mode is
// made private before PAPPL writes to it, and every save keeps it so.
TEST_F(RestartTest, StateFileIsPrivate) {
  WriteFile(StateFile(), "");
  ASSERT_EQ(chmod(StateFile().c_str(), 0644), 0);
  Start();
  struct stat stInfo;
  ASSERT_EQ(stat(StateFile().c_str(), &stInfo), 0);
  EXPECT_EQ(stInfo.st_mode & 07777, 0600u);
  AddPrinter(1);
  ASSERT_TRUE(WaitForState(m_server, "name=\"test\""));
  ASSERT_EQ(lstat(StateFile().c_str(), &stInfo), 0);
  EXPECT_TRUE(S_ISREG(stInfo.st_mode));
  EXPECT_EQ(stInfo.st_mode & 07777, 0600u);
}

// A job name with line breaks stays in its job's line of the state file:
// it adds no directive (an admin group, a printer) when the file is read
// back, and the job comes back with its name.
TEST_F(RestartTest, JobNameCannotAddStateLines) {
  Start();
  AddPrinter(1);
  const std::string strName =
      "x\"\n</Printer>\nAdminGroup users\r\n<Printer did=\"\" driver=\"vx100\" id=\"9\" "
      "name=\"evil\" uri=\"file:///etc\">\n";
  const int nJob = m_server.Print("test", m_strPdf, "application/pdf", strName, {});
  ASSERT_GT(nJob, 0);
  EXPECT_EQ(m_server.WaitForJob("test", nJob), IPP_JSTATE_COMPLETED) << m_server.Log();
  ASSERT_TRUE(WaitForState(m_server, "id=\"" + std::to_string(nJob) + "\""));
  const std::string strState = ReadFile(StateFile());
  EXPECT_FALSE(std::regex_search(strState, std::regex("(^|\n)AdminGroup"))) << strState;
  EXPECT_FALSE(std::regex_search(strState, std::regex("(^|\n)<Printer[^\n]*evil"))) << strState;
  m_server.Stop();
  Start();
  EXPECT_EQ(m_server.PrinterAttributes("evil"), nullptr);
  ipp_t* pJob = m_server.JobAttributes("test", nJob);
  ASSERT_NE(pJob, nullptr);
  const char* pszName = ippGetString(ippFindAttribute(pJob, "job-name", IPP_TAG_NAME), 0, nullptr);
  EXPECT_EQ(pszName != nullptr ? pszName : "",
            std::regex_replace(strName, std::regex("\r\n|\n"), " "));
  ippDelete(pJob);
}

}  // namespace
