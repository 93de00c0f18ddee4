// The whole chain as a CUPS user meets it: a private cupsd with a queue made
// by "lpadmin -m everywhere" on a running vxprinter, lp of a PDF, and the
// printer job at vxprinter's file: device checked against ghostscript's
// own rendering of what CUPS sent (the document as CUPS' pdftopdf puts it
// on the queue's paper).
#include <unistd.h>
#include <sys/stat.h>

#include "app_server.h"
#include "cups_server.h"

namespace {

constexpr int kA4Width = 2480;
constexpr int kA4Height = 3508;
constexpr int kJobSeconds = 150;
constexpr char kQueue[] = "vx";

class CupsChainTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string strWhy;
    if (!CupsServer::Installed(&strWhy)) GTEST_SKIP() << strWhy;
    ASSERT_TRUE(m_app.Start(&strWhy)) << strWhy;
    m_strDevice = m_app.Dir().File("device");
    ASSERT_EQ(mkdir(m_strDevice.c_str(), 0700), 0);
    ASSERT_TRUE(m_app.AddPrinter(kQueue, "vx100", "file://" + m_strDevice));
    ASSERT_TRUE(m_cups.Start(&strWhy)) << strWhy;
    // The queue as the README makes it: cupsd asks vxprinter what it offers.
    RunResult add = m_cups.Client(
        LPADMIN_PATH, {"-p", kQueue, "-E", "-v",
                       "ipp://localhost:" + std::to_string(m_app.Port()) + "/ipp/print/" + kQueue,
                       "-m", "everywhere"});
    ASSERT_EQ(add.Status(), 0) << add.sErr << add.sOut << m_app.Log();
  }

  AppServer m_app;
  CupsServer m_cups;
  std::string m_strDevice;  // the file: device's directory
};

// A4, grey, long-edge duplex asked for with lp's standard options: the
// printer job says so in its PJL header, names the job and its sender, and
// holds the pages CUPS sent, every second one turned. (Unscaled: by default
// pdftopdf shrinks an A4 page into the queue's printable area.)
TEST_F(CupsChainTest, LpPrintsThroughVxprinter) {
  const std::string strPdf = m_cups.Dir().File("doc.pdf");
  MakeTestPdf(strPdf, 3);
  const std::string strOptions =
      "media=A4 sides=two-sided-long-edge print-color-mode=monochrome print-scaling=none";
  RunResult lp = m_cups.Client(
      LP_PATH, {"-d", kQueue, "-U", "tester", "-t", "Chain report", "-o", strOptions, strPdf});
  ASSERT_EQ(lp.Status(), 0) << lp.sErr;
  const int nJob = JobIdFromLpOutput(lp.sOut);
  ASSERT_GT(nJob, 0) << lp.sOut;
  ASSERT_EQ(m_cups.WaitForJob(nJob, kJobSeconds), IPP_JSTATE_COMPLETED)
      << m_cups.ErrorLog() << m_app.Log();
  // cupsd's backend waits for vxprinter's job; its last bytes are at the
  // device once vxprinter is idle again.
  ASSERT_TRUE(m_app.WaitIdle(kQueue, kJobSeconds)) << m_app.Log();
  PrintedJob job;
  ASSERT_TRUE(ReadPrintedJob(ReadFile(OnlyFileIn(m_strDevice)), &job));
  // vxprinter's job belongs to whoever sent it: cupsd's ipp backend, which
  // a root cupsd runs as its User (lp), not the user lp names.
  const std::string strSender = getuid() == 0 ? "lp" : OwnUserName();
  EXPECT_TRUE(HasPjlLine(job, "@PJL SET USERNAME=\"" + strSender + "\"")) << strSender;
  for (const char* pszLine :
       {"@PJL SET JOBNAME=\"Chain report\"", "@PJL SET PAPER=A4", "@PJL SET BORDERLESS=OFF",
        "@PJL SET RENDERMODE=GRAYSCALE", "@PJL SET DUPLEX=ON"}) {
    EXPECT_TRUE(HasPjlLine(job, pszLine)) << pszLine;
  }
  EXPECT_FALSE(job.bCancelled);
  ExpectPages(job,
              RenderPreparedReference(strPdf, m_cups.Dir().File("conf/ppd/") + kQueue + ".ppd",
                                      strOptions, kA4Width, kA4Height, "application/pdf"),
              {1, 2, 3}, kA4Width, kA4Height, true, true);
}

}  // namespace
