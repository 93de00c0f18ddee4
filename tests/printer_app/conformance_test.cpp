// CUPS' IPP conformance files run against vxprinter: nothing may fail;
// what is skipped is what PAPPL does not offer (Print-URI, Send-URI).
#include <sys/stat.h>

#include <chrono>
#include <iostream>
#include <regex>
#include <sstream>
#include <thread>

#include "app_server.h"

namespace {

class ConformanceTest : public ::testing::TestWithParam<const char*> {};

TEST_P(ConformanceTest, NoCheckFails) {
  if (IPPTOOL_PATH[0] == '\0') GTEST_SKIP() << "ipptool (cups-ipp-utils) is not installed";
  AppServer server;
  std::string strWhy;
  ASSERT_TRUE(server.Start(&strWhy)) << strWhy;
  mkdir(server.Dir().File("out").c_str(), 0700);
  ASSERT_TRUE(
      server.AddPrinter("test", "vx100", "file://" + server.Dir().File("out") + "?ext=prn"));
  const std::string strPdf = server.Dir().File("doc.pdf");
  MakeTestPdf(strPdf, 2);
  // PAPPL counts printer-up-time in whole seconds since the printer was
  // made, and the files want it above 0.
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  RunResult run = server.Ipptool("test", {"-V", "2.0", "-T", "30", "-f", strPdf, "-t"},
                                 std::string(IPPTOOL_FILES "/") + GetParam());
  int nPassed = 0;
  int nFailed = 0;
  int nSkipped = 0;
  std::istringstream lines(run.sOut);
  for (std::string strLine; std::getline(lines, strLine);) {
    if (strLine.find("[PASS]") != std::string::npos) ++nPassed;
    if (strLine.find("[FAIL]") != std::string::npos) ++nFailed;
    if (strLine.find("[SKIP]") != std::string::npos) {
      ++nSkipped;
      // Only the URI operations, which PAPPL does not offer, are skipped,
      // with the Create-Job that opens the Send-URI group.
      EXPECT_TRUE(strLine.find("URI") != std::string::npos ||
                  strLine.find("4.2.4: Create-Job Operation") != std::string::npos)
          << strLine;
    }
  }
  std::cout << GetParam() << ": " << nPassed << " passed, " << nFailed << " failed, " << nSkipped
            << " skipped\n";
  EXPECT_GT(nPassed, 0) << run.sOut << run.sErr;
  EXPECT_EQ(nFailed, 0) << run.sOut;
  EXPECT_EQ(run.Status(), 0) << run.sOut;
}

INSTANTIATE_TEST_SUITE_P(CupsFiles, ConformanceTest,
                         ::testing::Values("ipp-1.1.test", "ipp-2.0.test", "ipp-everywhere.test"),
                         [](const auto& info) {
                           std::string strName = info.param;
                           return std::regex_replace(strName, std::regex("[^A-Za-z0-9]"), "_");
                         });

}  // namespace
