// A job's password (PIN) leaves no trace: not in the log at the most
// talkative level the server offers, not in its spool or state files, not
// in the device's job, and it is not shown with the job.
#include <sys/stat.h>

#include "app_server.h"

namespace {

TEST(PrivacyTest, JobPasswordLeavesNoTrace) {
  AppServer server;
  std::string strWhy;
  ASSERT_TRUE(server.Start(&strWhy, {"log-level=debug"})) << strWhy;
  const std::string strOut = server.Dir().File("out");
  mkdir(strOut.c_str(), 0700);
  ASSERT_TRUE(server.AddPrinter("test", "vx100", "file://" + strOut + "?ext=prn"));
  const std::string strPdf = server.Dir().File("doc.pdf");
  MakeTestPdf(strPdf, 1);
  // Where clients put it (an operation attribute), and where a careless one
  // might (a job attribute).
  const std::string strPin = "Pin7392Kq";
  const int nJob = server.Print("test", strPdf, "application/pdf", "confidential", {}, &strWhy,
                                [&strPin](ipp_t* pRequest) {
                                  ippAddOctetString(pRequest, IPP_TAG_OPERATION, "job-password",
                                                    strPin.data(), static_cast<int>(strPin.size()));
                                  ippAddString(pRequest, IPP_TAG_OPERATION, IPP_TAG_KEYWORD,
                                               "job-password-encryption", nullptr, "none");
                                  ippAddOctetString(pRequest, IPP_TAG_JOB, "job-password",
                                                    strPin.data(), static_cast<int>(strPin.size()));
                                });
  ASSERT_GT(nJob, 0) << strWhy;
  EXPECT_EQ(server.WaitForJob("test", nJob), IPP_JSTATE_COMPLETED) << server.Log();
  ipp_t* pAttrs = server.JobAttributes("test", nJob);
  ASSERT_NE(pAttrs, nullptr);
  EXPECT_EQ(ippFindAttribute(pAttrs, "job-password", IPP_TAG_ZERO), nullptr);
  ippDelete(pAttrs);
  server.Stop();
  // The debug level was in force: this program's detail lines are there.
  EXPECT_NE(server.Log().find("debug: setting -pt A4"), std::string::npos) << server.Log();
  for (const std::string& strName : ListTree(server.Dir().Path().string())) {
    EXPECT_EQ(ReadFile(server.Dir().File(strName)).find(strPin), std::string::npos) << strName;
  }
}

}  // namespace
