// Load and faults: a refused option, a failed device, a cancel while
// printing, 20 jobs at once, a raster stream at a busy printer, and the
// server killed and started again.
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <map>
#include <regex>

#include "app_server.h"
#include "ghostscript.h"
#include "socket_printer.h"
#include "wait_until.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

class FaultsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_server.StartWithPdf(2, &m_strPdf));
    m_strOut = m_server.Dir().File("out");
    mkdir(m_strOut.c_str(), 0700);
  }

  AppServer m_server;
  std::string m_strPdf;
  std::string m_strOut;
};

// The smaller model allows 99 copies: a job of 150 is refused before
// anything is printed, and ends aborted with a message in the user's words.
TEST_F(FaultsTest, RefusedOptionFailsTheJob) {
  ASSERT_TRUE(m_server.AddPrinter("small", "vx150", "file://" + m_strOut + "?ext=prn"));
  const int nJob =
      m_server.Print("small", m_strPdf, "application/pdf", "many", {{"copies", "150"}});
  ASSERT_GT(nJob, 0);
  EXPECT_EQ(m_server.WaitForJob("small", nJob), IPP_JSTATE_ABORTED);
  std::string strMessage;
  m_server.JobState("small", nJob, &strMessage);
  EXPECT_EQ(strMessage, "copies=150 is more than the VX150 makes of one job (1 to 99)");
  for (const std::string& strName : pwgtest::ListDir(m_strOut)) {
    EXPECT_EQ(ReadFile(m_strOut + "/" + strName), "") << strName;
  }
  // The same printer prints what it offers.
  const int nGood = m_server.Print("small", m_strPdf, "application/pdf", "few", {{"copies", "2"}});
  ASSERT_GT(nGood, 0);
  EXPECT_EQ(m_server.WaitForJob("small", nGood), IPP_JSTATE_COMPLETED) << m_server.Log();
}

// A device that cannot be written (a printer that resets the connection)
// fails the job; the server goes on.
TEST_F(FaultsTest, FailedDeviceWriteFailsTheJob) {
  SocketPrinter printer;
  ASSERT_NE(printer.Port(), 0);
  printer.SetMode(SocketPrinter::Mode::kReset);
  ASSERT_TRUE(m_server.AddPrinter("full", "vx100", printer.Uri()));
  ASSERT_TRUE(m_server.AddPrinter("good", "vx100", "file://" + m_strOut + "?ext=prn"));
  const int nJob = m_server.Print("full", m_strPdf, "application/pdf", "lost", {});
  ASSERT_GT(nJob, 0);
  EXPECT_EQ(m_server.WaitForJob("full", nJob), IPP_JSTATE_ABORTED) << m_server.Log();
  std::string strMessage;
  m_server.JobState("full", nJob, &strMessage);
  EXPECT_EQ(strMessage, "Cannot write to the printer: Connection reset by peer");
  const int nNext = m_server.Print("good", m_strPdf, "application/pdf", "next", {});
  EXPECT_EQ(m_server.WaitForJob("good", nNext), IPP_JSTATE_COMPLETED) << m_server.Log();
}

// Cancel-Job while the job prints: the device gets the job's cancelled
// form (the pages out so far, 5768 zero bytes, the job end).
TEST_F(FaultsTest, CancelWhilePrinting) {
  ASSERT_TRUE(m_server.AddPrinter("test", "vx100", "file://" + m_strOut + "?ext=prn"));
  const std::string strLong = m_server.Dir().File("long.pdf");
  MakeTestPdf(strLong, 30);
  // Collated copies make the job long enough (pages in the hundreds) that it
  // is still printing when the cancel arrives, however fast pages go.
  const int nJob = m_server.Print("test", strLong, "application/pdf", "long", {{"copies", "20"}});
  ASSERT_GT(nJob, 0);
  // Cancelled once the first page header has reached the device.
  const bool bPrinting = pwgtest::WaitUntil(seconds(120), milliseconds(50), [&] {
    const std::string strFile = OnlyFileIn(m_strOut);
    return !strFile.empty() && ReadFile(strFile).find("PwgRaster") != std::string::npos;
  });
  ASSERT_TRUE(bPrinting) << m_server.Log();
  ASSERT_TRUE(m_server.Cancel("test", nJob));
  EXPECT_EQ(m_server.WaitForJob("test", nJob), IPP_JSTATE_CANCELED);
  ASSERT_TRUE(m_server.WaitIdle("test"));
  PrintedJob job;
  ASSERT_TRUE(ReadPrintedJob(ReadFile(OnlyFileIn(m_strOut)), &job));
  EXPECT_TRUE(job.bCancelled);
  EXPECT_EQ(job.strJobEnd, "\x1b%-12345X@PJL EOJ NAME=\"long\"\r\n\x1b%-12345X");
}

// 20 jobs sent at once all print, each whole and once, one after another
// to one printer's port, in the order of their job ids (the order the
// server took them in), and none of them is left holding.
TEST_F(FaultsTest, TwentyJobsAtOnce) {
  SocketPrinter printer;
  ASSERT_NE(printer.Port(), 0);
  ASSERT_TRUE(m_server.AddPrinter("test", "vx100", printer.Uri()));
  std::vector<std::future<int>> jobs;
  for (int i = 0; i < 20; ++i) {
    jobs.push_back(std::async(std::launch::async, [this, i] {
      return m_server.Print("test", m_strPdf, "application/pdf", "job-" + std::to_string(i), {});
    }));
  }
  std::map<int, std::string> names;  // by job id
  for (int i = 0; i < 20; ++i) {
    const int nJob = jobs[static_cast<size_t>(i)].get();
    ASSERT_GT(nJob, 0);
    names[nJob] = "job-" + std::to_string(i);
  }
  for (const auto& [nJob, strName] : names) {
    EXPECT_EQ(m_server.WaitForJob("test", nJob, 300), IPP_JSTATE_COMPLETED) << strName;
  }
  EXPECT_TRUE(m_server.WaitIdle("test"));
  // The device closes once no job is left.
  EXPECT_TRUE(
      pwgtest::WaitUntil(seconds(10), milliseconds(50), [&] { return printer.AllClosed(); }));
  const std::string strData = printer.Received();
  static const std::regex kJobName("@PJL JOB NAME=\"([^\"]*)\"");
  std::vector<std::string> printed;
  for (auto it = std::sregex_iterator(strData.begin(), strData.end(), kJobName);
       it != std::sregex_iterator(); ++it) {
    printed.push_back((*it)[1]);
  }
  std::vector<std::string> expected;
  for (const auto& entry : names) expected.push_back(entry.second);
  EXPECT_EQ(printed, expected) << m_server.Log();
  static const std::regex kJobEnd("@PJL EOJ NAME=");
  EXPECT_EQ(std::distance(std::sregex_iterator(strData.begin(), strData.end(), kJobEnd),
                          std::sregex_iterator()),
            20);
}

// A raster stream prints while it arrives, so a printer takes one only when
// it has nothing else to do: refused while a document prints, printed once
// the printer is idle again.
TEST_F(FaultsTest, RasterStreamWaitsForAnIdlePrinter) {
  ASSERT_TRUE(m_server.AddPrinter("test", "vx100", "file://" + m_strOut + "?ext=prn"));
  const std::string strPwg = m_server.Dir().File("doc.pwg");
  RunResult render = pwgtest::RunProgram(pwgtest::GhostscriptRun(
      GHOSTSCRIPT_PATH, {"-sDEVICE=pwgraster", "-r300", "-sPAPERSIZE=a4", "-dcupsColorSpace=19",
                         "-dcupsBitsPerColor=8", "-sOutputFile=" + strPwg, m_strPdf}));
  ASSERT_EQ(render.Status(), 0) << render.sErr;
  const std::string strLong = m_server.Dir().File("long.pdf");
  MakeTestPdf(strLong, 30);
  const int nLong = m_server.Print("test", strLong, "application/pdf", "long", {{"copies", "20"}});
  ASSERT_GT(nLong, 0);
  pwgtest::WaitUntil(seconds(120), milliseconds(50),
                     [&] { return m_server.JobState("test", nLong) == IPP_JSTATE_PROCESSING; });
  std::string strWhy;
  EXPECT_EQ(m_server.Print("test", strPwg, "image/pwg-raster", "early", {}, &strWhy), 0);
  EXPECT_FALSE(strWhy.empty());
  ASSERT_TRUE(m_server.Cancel("test", nLong));
  ASSERT_TRUE(m_server.WaitIdle("test")) << m_server.Log();
  // The queue gives an ended job a moment before it takes a stream.
  int nStream = 0;
  pwgtest::WaitUntil(seconds(5), milliseconds(100), [&] {
    nStream = m_server.Print("test", strPwg, "image/pwg-raster", "later", {});
    return nStream != 0;
  });
  ASSERT_GT(nStream, 0) << m_server.Log();
  EXPECT_EQ(m_server.WaitForJob("test", nStream), IPP_JSTATE_COMPLETED) << m_server.Log();
}

// The server stopped (SIGTERM) and started again with the same state file
// still has its printers, with their drivers.
TEST_F(FaultsTest, RestartKeepsPrinters) {
  ASSERT_TRUE(m_server.AddPrinter("kept", "vx100", "file://" + m_strOut + "?ext=prn"));
  pwgtest::WaitUntil(seconds(10), milliseconds(100), [&] {
    return ReadFile(m_server.Dir().File("state")).find("kept") != std::string::npos;
  });
  m_server.Stop();
  std::string strWhy;
  ASSERT_TRUE(m_server.Start(&strWhy)) << strWhy;
  ipp_t* pAttrs = m_server.PrinterAttributes("kept");
  ASSERT_NE(pAttrs, nullptr) << m_server.Log();
  EXPECT_STREQ(
      ippGetString(ippFindAttribute(pAttrs, "printer-make-and-model", IPP_TAG_TEXT), 0, nullptr),
      "Kelvane VX100");
  ippDelete(pAttrs);
}

}  // namespace
