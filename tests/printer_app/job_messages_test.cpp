// What a job says when it ends: the cause of a failure in its message and
// in the log (whose job lines name the printer), and the sides the printer
// got as job-impressions-completed.
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <regex>
#include <sstream>

#include "app_server.h"
#include "ghostscript.h"
#include "socket_printer.h"

namespace {

int ImpressionsCompleted(const AppServer& server, const std::string& strPrinter, int nJob) {
  ipp_t* pAttrs = server.JobAttributes(strPrinter, nJob);
  if (pAttrs == nullptr) return -1;
  const int nCount =
      ippGetInteger(ippFindAttribute(pAttrs, "job-impressions-completed", IPP_TAG_INTEGER), 0);
  ippDelete(pAttrs);
  return nCount;
}

// Every log line about a job names its printer before the job.
void ExpectJobLinesNamePrinters(const std::string& strLog) {
  static const std::regex kJobLine(R"(\] \[Printer [^\]]+\] \[Job [0-9]+\] )");
  std::istringstream lines(strLog);
  int nJobLines = 0;
  for (std::string strLine; std::getline(lines, strLine);) {
    if (strLine.find("[Job ") == std::string::npos) continue;
    ++nJobLines;
    EXPECT_TRUE(std::regex_search(strLine, kJobLine)) << strLine;
  }
  EXPECT_GT(nJobLines, 0);
}

// A job that fails at its device says why the device failed: a printer
// that resets the connection, a file device on a full disk (the server's
// writes into that directory fail with ENOSPC through the fault shim).
TEST(JobMessagesTest, DeviceFailuresNameTheirCause) {
  AppServer server;
  const std::string strFull = server.Dir().File("full");
  mkdir(strFull.c_str(), 0700);
  std::error_code error;
  const std::string strFullPath = std::filesystem::weakly_canonical(strFull, error).string();
  const char* pszAsan = std::getenv("ASAN_OPTIONS");
  const std::string strAsan =
      pszAsan != nullptr && *pszAsan != '\0' ? std::string(pszAsan) + ":" : "";
  server.SetExtraEnvironment({"LD_PRELOAD=" FAULT_SHIM_LIBRARY, "FAULT_WRITE_DIR=" + strFullPath,
                              "ASAN_OPTIONS=" + strAsan + "verify_asan_link_order=0"});
  std::string strWhy;
  ASSERT_TRUE(server.Start(&strWhy)) << strWhy;
  const std::string strPdf = server.Dir().File("doc.pdf");
  MakeTestPdf(strPdf, 2);
  SocketPrinter printer;
  ASSERT_NE(printer.Port(), 0);
  printer.SetMode(SocketPrinter::Mode::kReset);
  ASSERT_TRUE(server.AddPrinter("reset", "vx100", printer.Uri()));
  ASSERT_TRUE(server.AddPrinter("disk", "vx100", "file://" + strFull + "?ext=prn"));
  struct Case {
    const char* pszPrinter;
    const char* pszMessage;
    int nImpressions;  // -1: as many as the printer took before it reset
  };
  const Case kCases[] = {
      {"reset", "Cannot write to the printer: Connection reset by peer", -1},
      {"disk", "Cannot write the job file: No space left on device", 0},
  };
  for (const Case& test : kCases) {
    SCOPED_TRACE(test.pszPrinter);
    const int nJob = server.Print(test.pszPrinter, strPdf, "application/pdf", "lost", {});
    ASSERT_GT(nJob, 0);
    EXPECT_EQ(server.WaitForJob(test.pszPrinter, nJob), IPP_JSTATE_ABORTED) << server.Log();
    std::string strMessage;
    server.JobState(test.pszPrinter, nJob, &strMessage);
    EXPECT_EQ(strMessage, test.pszMessage);
    if (test.nImpressions >= 0) {
      EXPECT_EQ(ImpressionsCompleted(server, test.pszPrinter, nJob), test.nImpressions);
    }
    const std::string strLine = std::string("[Printer ") + test.pszPrinter + "] [Job " +
                                std::to_string(nJob) + "] " + test.pszMessage;
    EXPECT_NE(server.Log().find(strLine), std::string::npos) << server.Log();
  }
  EXPECT_EQ(server.Log().find("stopped reading"), std::string::npos) << server.Log();
  ExpectJobLinesNamePrinters(server.Log());
}

class ImpressionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string strWhy;
    ASSERT_TRUE(m_server.Start(&strWhy)) << strWhy;
  }

  // Prints the file on a new printer of the model; the job's
  // job-impressions-completed and the pages in the job the printer got.
  void PrintAndCount(const std::string& strModel, const std::string& strFile,
                     const std::string& strFormat, const JobOptions& options, int nState,
                     int* pnImpressions, PrintedJob* pJob) {
    const std::string strName = std::string("p").append(std::to_string(++m_nPrinters));
    const std::string strOut = m_server.Dir().File("out-" + strName);
    mkdir(strOut.c_str(), 0700);
    ASSERT_TRUE(m_server.AddPrinter(strName, strModel, "file://" + strOut + "?ext=prn"));
    std::string strWhy;
    const int nJob = m_server.Print(strName, strFile, strFormat, "count", options, &strWhy);
    ASSERT_GT(nJob, 0) << strWhy;
    ASSERT_EQ(m_server.WaitForJob(strName, nJob), nState) << m_server.Log();
    *pnImpressions = ImpressionsCompleted(m_server, strName, nJob);
    m_strLastPrinter = strName;
    m_nLastJob = nJob;
    const std::string strPrinted = OnlyFileIn(strOut);
    if (!strPrinted.empty()) {
      ASSERT_TRUE(ReadPrintedJob(ReadFile(strPrinted), pJob));
    }
  }

  AppServer m_server;
  int m_nPrinters = 0;
  std::string m_strLastPrinter;
  int m_nLastJob = 0;
};

// An impression is a side the printer got: copies and the white back that
// starts a copy on a sheet of its own count, a blank page that the model
// leaves out does not.
TEST_F(ImpressionsTest, CountSidesThePrinterGot) {
  const std::string strPdf = m_server.Dir().File("doc.pdf");
  MakeTestPdf(strPdf, 3);
  const std::string strBlank = m_server.Dir().File("blank.pdf");
  MakeTestPdf(strBlank, 3, "a4", {2});
  struct Case {
    const char* pszTrace;
    const char* pszModel;
    const std::string& strDocument;
    JobOptions options;
    int nSides;
  };
  const Case kCases[] = {
      {"one copy", "vx100", strPdf, {}, 3},
      {"collated copies", "vx100", strPdf, {{"copies", "2"}}, 6},
      {"uncollated copies",
       "vx100",
       strPdf,
       {{"copies", "2"}, {"multiple-document-handling", "separate-documents-uncollated-copies"}},
       6},
      {"duplex copies", "vx100", strPdf, {{"copies", "2"}, {"sides", "two-sided-long-edge"}}, 7},
      {"blank page left out", "vx160", strBlank, {}, 2},
  };
  for (const Case& test : kCases) {
    SCOPED_TRACE(test.pszTrace);
    int nImpressions = -1;
    PrintedJob job;
    PrintAndCount(test.pszModel, test.strDocument, "application/pdf", test.options,
                  IPP_JSTATE_COMPLETED, &nImpressions, &job);
    EXPECT_EQ(job.pages.size(), static_cast<size_t>(test.nSides));
    EXPECT_EQ(nImpressions, test.nSides);
  }
  ExpectJobLinesNamePrinters(m_server.Log());
}

// A raster stream counts the pages printed, not the ones PAPPL began to
// read; a stream that PAPPL refuses itself (colour planes in bands, a cut
// first header) fails the job with a message that says why, where PAPPL
// alone says "Job aborted.".
TEST_F(ImpressionsTest, RasterStreamPagesAndARefusedHeader) {
  const std::string strPdf = m_server.Dir().File("doc.pdf");
  MakeTestPdf(strPdf, 2);
  const std::string strPwg = m_server.Dir().File("doc.pwg");
  RunResult render = pwgtest::RunProgram(pwgtest::GhostscriptRun(
      GHOSTSCRIPT_PATH, {"-sDEVICE=pwgraster", "-r300", "-sPAPERSIZE=a4", "-dcupsColorSpace=19",
                         "-dcupsBitsPerColor=8", "-sOutputFile=" + strPwg, strPdf}));
  ASSERT_EQ(render.Status(), 0) << render.sErr;
  int nImpressions = -1;
  PrintedJob job;
  PrintAndCount("vx100", strPwg, "image/pwg-raster", {}, IPP_JSTATE_COMPLETED, &nImpressions, &job);
  EXPECT_EQ(job.pages.size(), 2u);
  EXPECT_EQ(nImpressions, 2);

  std::string strBytes = ReadFile(strPwg);
  constexpr size_t kColorOrder = 4 + 396;  // after "RaS2": cupsColorOrder, big-endian
  ASSERT_GT(strBytes.size(), kColorOrder + 4);
  strBytes[kColorOrder + 3] = 1;  // CUPS_ORDER_BANDED
  const std::string strBanded = m_server.Dir().File("banded.pwg");
  pwgtest::WriteFile(strBanded, strBytes);
  PrintedJob refused;
  PrintAndCount("vx100", strBanded, "image/pwg-raster", {}, IPP_JSTATE_ABORTED, &nImpressions,
                &refused);
  std::string strMessage;
  m_server.JobState(m_strLastPrinter, m_nLastJob, &strMessage);
  EXPECT_EQ(strMessage, "The raster stream has a page header that cannot be printed");
  EXPECT_EQ(nImpressions, 0);

  // A stream that ends in its first page header: PAPPL aborts the job
  // before the driver sees it.
  const std::string strCut = m_server.Dir().File("cut.pwg");
  pwgtest::WriteFile(strCut, strBytes.substr(0, 200));
  PrintAndCount("vx100", strCut, "image/pwg-raster", {}, IPP_JSTATE_ABORTED, &nImpressions,
                &refused);
  m_server.JobState(m_strLastPrinter, m_nLastJob, &strMessage);
  EXPECT_EQ(strMessage, "The raster stream ends before its first page header");
}

}  // namespace
