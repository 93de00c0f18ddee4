// The print order as clients meet it: a printer never holds new jobs, a
// raster stream sent to a busy printer is answered server-error-busy (and
// prints once retried), and whatever users do meanwhile (hold and release
// their jobs, cancel a waiting one) the jobs reach the device one after
// another, in job-id order among the jobs ready to print.
#include <sys/stat.h>

#include <chrono>
#include <regex>

#include "app_server.h"
#include "ghostscript.h"
#include "socket_printer.h"
#include "wait_until.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

bool HoldsNewJobs(const AppServer& server) {
  ipp_t* pAttrs = server.PrinterAttributes("test");
  const bool bHolds = ippContainsString(
      ippFindAttribute(pAttrs, "printer-state-reasons", IPP_TAG_KEYWORD), "hold-new-jobs");
  ippDelete(pAttrs);
  return bHolds;
}

// Release-Job by the job's owner; true when it succeeded.
bool ReleaseJob(const AppServer& server, int nJob) {
  http_t* pHttp = httpConnect2("127.0.0.1", server.Port(), nullptr, AF_INET, HTTP_ENCRYPTION_NEVER,
                               1, 30000, nullptr);
  if (pHttp == nullptr) return false;
  ipp_t* pRequest = ippNewRequest(IPP_OP_RELEASE_JOB);
  const std::string strUri = server.PrinterUri("test");
  ippAddString(pRequest, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, strUri.c_str());
  ippAddInteger(pRequest, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", nJob);
  ippAddString(pRequest, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
               "tester");
  ipp_t* pResponse = cupsDoRequest(pHttp, pRequest, "/ipp/print/test");
  const bool bOk = pResponse != nullptr && ippGetStatusCode(pResponse) == IPP_STATUS_OK;
  ippDelete(pResponse);
  httpClose(pHttp);
  return bOk;
}

// The jobs in the order the log shows them starting ("S<id>") and ending
// ("E<id>").
std::string StartsAndEnds(const std::string& strLog) {
  static const std::regex kLine(
      R"(\[Job (\d+)\] (Starting print job|Completed|Canceled|Aborted)[.,])");
  std::string strOrder;
  for (auto it = std::sregex_iterator(strLog.begin(), strLog.end(), kLine);
       it != std::sregex_iterator(); ++it) {
    strOrder.append((*it)[2] == "Starting print job" ? "S" : "E").append((*it)[1].str()).append(" ");
  }
  return strOrder;
}

// The job names in the order their PJL jobs reached the printer's port,
// "name/" at each job's start and "/" at its end.
std::string JobsAtThePort(const std::string& strData) {
  static const std::regex kMark("@PJL (JOB NAME=\"([^\"]*)\"|EOJ NAME=)");
  std::string strOrder;
  for (auto it = std::sregex_iterator(strData.begin(), strData.end(), kMark);
       it != std::sregex_iterator(); ++it) {
    strOrder += (*it)[2].matched ? (*it)[2].str() + "/" : "/ ";
  }
  return strOrder;
}

TEST(JobOrder, JobsTakeTurnsWhateverUsersDo) {
  AppServer server;
  std::string strWhy;
  ASSERT_TRUE(server.Start(&strWhy)) << strWhy;
  SocketPrinter port;
  ASSERT_NE(port.Port(), 0);
  ASSERT_TRUE(server.AddPrinter("test", "vx100", port.Uri()));
  EXPECT_FALSE(HoldsNewJobs(server));
  const std::string strPdf = server.Dir().File("doc.pdf");
  MakeTestPdf(strPdf, 1);
  const std::string strLong = server.Dir().File("long.pdf");
  MakeTestPdf(strLong, 30);
  const std::string strPwg = server.Dir().File("doc.pwg");
  RunResult render = pwgtest::RunProgram(pwgtest::GhostscriptRun(
      GHOSTSCRIPT_PATH, {"-sDEVICE=pwgraster", "-r300", "-sPAPERSIZE=a4", "-dcupsColorSpace=19",
                         "-dcupsBitsPerColor=8", "-sOutputFile=" + strPwg, strPdf}));
  ASSERT_EQ(render.Status(), 0) << render.sErr;

  const int nLong = server.Print("test", strLong, "application/pdf", "long", {{"copies", "8"}});
  ASSERT_GT(nLong, 0);
  // A stream sent at once: the printer is busy.
  EXPECT_EQ(server.Print("test", strPwg, "image/pwg-raster", "early", {}, &strWhy), 0);
  EXPECT_EQ(cupsLastError(), IPP_STATUS_ERROR_BUSY) << strWhy;
  const int nHeld =
      server.Print("test", strPdf, "application/pdf", "held", {{"job-hold-until", "indefinite"}});
  const int nNext = server.Print("test", strPdf, "application/pdf", "next", {});
  const int nDropped = server.Print("test", strPdf, "application/pdf", "dropped", {});
  // The refused stream made no job.
  EXPECT_EQ(nHeld, nLong + 1);
  ASSERT_GT(nNext, 0);
  ASSERT_GT(nDropped, 0);
  EXPECT_TRUE(server.Cancel("test", nDropped));
  EXPECT_FALSE(HoldsNewJobs(server));
  ASSERT_TRUE(pwgtest::WaitUntil(seconds(120), milliseconds(50), [&] {
    return server.JobState("test", nLong) == IPP_JSTATE_PROCESSING;
  })) << server.Log();
  EXPECT_TRUE(ReleaseJob(server, nHeld));
  // The stream, retried as clients do on server-error-busy, prints in turn.
  int nStream = 0;
  ASSERT_TRUE(pwgtest::WaitUntil(seconds(300), milliseconds(200), [&] {
    nStream = server.Print("test", strPwg, "image/pwg-raster", "stream", {}, &strWhy);
    EXPECT_TRUE(nStream != 0 || cupsLastError() == IPP_STATUS_ERROR_BUSY) << strWhy;
    return nStream != 0;
  })) << server.Log();
  for (int nJob : {nLong, nHeld, nNext, nStream}) {
    EXPECT_EQ(server.WaitForJob("test", nJob, 300), IPP_JSTATE_COMPLETED) << nJob;
  }
  EXPECT_EQ(server.JobState("test", nDropped), IPP_JSTATE_CANCELED);
  ASSERT_TRUE(server.WaitIdle("test"));
  EXPECT_FALSE(HoldsNewJobs(server));

  const auto S = [](int nJob) {
    const std::string strJob = std::to_string(nJob);
    return std::string("S").append(strJob).append(" E").append(strJob).append(" ");
  };
  EXPECT_EQ(StartsAndEnds(server.Log()), S(nLong) + S(nHeld) + S(nNext) + S(nStream));
  EXPECT_TRUE(pwgtest::WaitUntil(seconds(10), milliseconds(50), [&] { return port.AllClosed(); }));
  EXPECT_EQ(JobsAtThePort(port.Received()), "long// held// next// stream// ");
}

}  // namespace
