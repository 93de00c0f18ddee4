// Printing through a real CUPS queue made from the generated PPD: lp in,
// the device file out, checked line by line against ghostscript's pages.
#include <unistd.h>

#include <chrono>
#include <thread>

#include "cups_server.h"

namespace {

constexpr int kA4Width = 2480;
constexpr int kA4Height = 3508;
constexpr int kA6Width = 1240;
constexpr int kA6Height = 1748;
constexpr int kJobSeconds = 150;
constexpr char kQueue[] = "vx100";

class CupsQueueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string strWhy;
    if (!CupsServer::Installed(&strWhy)) GTEST_SKIP() << strWhy;
    ASSERT_TRUE(m_server.Start(&strWhy)) << strWhy;
    m_strDevice = m_server.Dir().File("out/device.bin");
    RunResult add = m_server.Client(
        LPADMIN_PATH, {"-p", kQueue, "-E", "-v", "file://" + m_strDevice, "-P", VX_SAMPLE_PPD});
    ASSERT_EQ(add.Status(), 0) << add.sErr;
    m_strPdf = m_server.Dir().File("doc.pdf");
    MakeTestPdf(m_strPdf, 3);
  }

  // Prints the document with lp and waits for the job's end; returns the id.
  int Print(std::vector<std::string> options, const std::string& strFile, int nExpectedState) {
    options.insert(options.begin(), {"-d", kQueue, "-U", "tester", "-t", "E2E report"});
    options.push_back(strFile);
    RunResult lp = m_server.Client(LP_PATH, options);
    EXPECT_EQ(lp.Status(), 0) << lp.sErr;
    const int nJob = JobIdFromLpOutput(lp.sOut);
    EXPECT_GT(nJob, 0) << lp.sOut;
    EXPECT_EQ(m_server.WaitForJob(nJob, kJobSeconds), nExpectedState) << m_server.ErrorLog();
    return nJob;
  }

  // The filter's job directories in the scheduler's TMPDIR, once the filter
  // had a few seconds to end after the scheduler let the job go.
  std::vector<std::string> JobFilesLeft() {
    std::vector<std::string> left;
    for (int i = 0; i < 100; ++i) {
      left.clear();
      for (const std::string& strName : ListTree(m_server.TempDirectory())) {
        if (strName.rfind("vxjob-", 0) == 0) left.push_back(strName);
      }
      if (left.empty()) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return left;
  }

  CupsServer m_server;
  std::string m_strDevice;
  std::string m_strPdf;
};

// A4, grey, long-edge duplex, two uncollated copies asked for with the
// standard IPP options: each sheet twice in a row (the last one, with a
// front only, gets a white back between its copies), every second page
// turned, and nothing copied twice by CUPS and the filter together.
TEST_F(CupsQueueTest, UncollatedMonoDuplexCopies) {
  Print({"-n", "2", "-o", "collate=false", "-o", "media=A4", "-o", "sides=two-sided-long-edge",
         "-o", "print-color-mode=monochrome"},
        m_strPdf, IPP_JSTATE_COMPLETED);
  PrintedJob job;
  ASSERT_TRUE(ReadPrintedJob(ReadFile(m_strDevice), &job));
  for (const char* pszLine :
       {"@PJL SET HOLD=OFF", "@PJL SET USERNAME=\"tester\"", "@PJL SET JOBNAME=\"E2E report\"",
        "@PJL SET PAPER=A4", "@PJL SET BORDERLESS=OFF", "@PJL SET RENDERMODE=GRAYSCALE",
        "@PJL SET DUPLEX=ON", "@PJL SET MEDIATYPE=REGULAR", "@PJL SET PRINTQUALITY=NORMAL"}) {
    EXPECT_TRUE(HasPjlLine(job, pszLine)) << pszLine;
  }
  EXPECT_FALSE(job.bCancelled);
  RunResult inspect = RunProgram(PWGINSPECT_PATH, {"pwginspect", m_strDevice}, {});
  EXPECT_EQ(inspect.Status(), 0) << inspect.sOut << inspect.sErr;
  EXPECT_NE(inspect.sOut.find("\nTotal: 7 pages"), std::string::npos) << inspect.sOut;
  ExpectPages(job, RenderReference(m_strPdf, kA4Width, kA4Height), {1, 2, 1, 2, 3, 0, 3}, kA4Width,
              kA4Height, true, true);
  EXPECT_EQ(JobFilesLeft(), std::vector<std::string>());
}

// Two collated copies: the whole document twice; in duplex the second copy
// starts on a sheet of its own.
TEST_F(CupsQueueTest, CollatedCopies) {
  Print({"-n", "2", "-o", "collate=true", "-o", "PageSize=A4", "-o", "VXDuplex=DuplexNoTumble",
         "-o", "VXMonoColor=Mono"},
        m_strPdf, IPP_JSTATE_COMPLETED);
  PrintedJob job;
  ASSERT_TRUE(ReadPrintedJob(ReadFile(m_strDevice), &job));
  ExpectPages(job, RenderReference(m_strPdf, kA4Width, kA4Height), {1, 2, 3, 0, 1, 2, 3}, kA4Width,
              kA4Height, true, true);
}

// A borderless size: no margins in the PJL header, pages of that size.
TEST_F(CupsQueueTest, BorderlessSize) {
  Print({"-o", "PageSize=VxA6_B", "-o", "MediaType=Glossy", "-o", "VXResolution=Fine"}, m_strPdf,
        IPP_JSTATE_COMPLETED);
  PrintedJob job;
  ASSERT_TRUE(ReadPrintedJob(ReadFile(m_strDevice), &job));
  for (const char* pszLine :
       {"@PJL SET PAPER=A6", "@PJL SET BORDERLESS=ON", "@PJL SET JTTOPMARGIN=0",
        "@PJL SET JTLEFTMARGIN=0", "@PJL SET JTRIGHTMARGIN=0", "@PJL SET JTBOTMARGIN=0",
        "@PJL SET RENDERMODE=COLOR", "@PJL SET DUPLEX=OFF", "@PJL SET MEDIATYPE=GLOSSY",
        "@PJL SET PRINTQUALITY=HIGH"}) {
    EXPECT_TRUE(HasPjlLine(job, pszLine)) << pszLine;
  }
  ExpectPages(job, RenderReference(m_strPdf, kA6Width, kA6Height), {1, 2, 3}, kA6Width, kA6Height,
              false, false);
}

// cancel while the job prints: the device file ends with the cancel
// sequence and the job end, and the filter leaves no file behind.
TEST_F(CupsQueueTest, CancelWhilePrinting) {
  const std::string strLong = m_server.Dir().File("long.pdf");
  MakeTestPdf(strLong, 40);
  RunResult lp = m_server.Client(
      LP_PATH, {"-d", kQueue, "-t", "Long", "-n", "2", "-o", "collate=false", strLong});
  ASSERT_EQ(lp.Status(), 0) << lp.sErr;
  const int nJob = JobIdFromLpOutput(lp.sOut);
  for (int i = 0;
       i < kJobSeconds * 20 && ReadFile(m_strDevice).find("PwgRaster") == std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  RunResult cancel =
      m_server.Client(CANCEL_PATH, {std::string(kQueue) + "-" + std::to_string(nJob)});
  ASSERT_EQ(cancel.Status(), 0) << cancel.sErr;
  EXPECT_EQ(m_server.WaitForJob(nJob, kJobSeconds), IPP_JSTATE_CANCELED);
  // The scheduler reports the job cancelled at once; give the filter the
  // moment it needs to finish the job file and clean up.
  PrintedJob job;
  for (int i = 0; i < 100; ++i) {
    job = PrintedJob();
    if (ReadPrintedJob(ReadFile(m_strDevice), &job) && job.bCancelled) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_TRUE(job.bCancelled);
  EXPECT_EQ(job.strJobEnd, "\x1b%-12345X@PJL EOJ NAME=\"Long\"\r\n\x1b%-12345X");
  RunResult inspect = RunProgram(PWGINSPECT_PATH, {"pwginspect", m_strDevice}, {});
  EXPECT_NE(inspect.sOut.find("\nCancelled: yes"), std::string::npos) << inspect.sOut;
  EXPECT_EQ(JobFilesLeft(), std::vector<std::string>());
}

// A value the model's function list does not allow fails the job with the
// settings tool's reason in the scheduler's error log.
TEST_F(CupsQueueTest, ForbiddenOptionFailsTheJob) {
  const int nJob = Print({"-o", "Brightness=80"}, m_strPdf, IPP_JSTATE_STOPPED);
  const std::string strLog = m_server.ErrorLog();
  EXPECT_NE(
      strLog.find("[Job " + std::to_string(nJob) + "] Error: -brit 80 :out of setting range !!"),
      std::string::npos)
      << strLog;
  EXPECT_EQ(ReadFile(m_strDevice).find("RaS2"), std::string::npos);
}

}  // namespace
