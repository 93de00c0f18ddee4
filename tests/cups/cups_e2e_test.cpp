// Printing through a real CUPS queue made from the generated PPD: lp in,
// the device file out, checked line by line against ghostscript's pages of
// what CUPS' pdftopdf made of the document; the queue's options, defaults,
// constraints, refusals and attributes as cupsd and its clients show them.
#include <unistd.h>

#include <chrono>
#include <regex>
#include <set>

#include "cups_server.h"
#include "model_offer.h"
#include "standard_names.h"
#include "wait_until.h"

namespace {

constexpr int kA4Width = 2480;
constexpr int kA4Height = 3508;
constexpr int kA6Width = 1240;
constexpr int kA6Height = 1748;
constexpr int kJobSeconds = 150;
constexpr char kQueue[] = "vx100";

// A job's attributes as the scheduler gives them to the user who asks.
constexpr char kJobAttributesTest[] =
    "{\n"
    "  NAME \"Job attributes as another user sees them\"\n"
    "  OPERATION Get-Job-Attributes\n"
    "  GROUP operation-attributes-tag\n"
    "  ATTR charset attributes-charset utf-8\n"
    "  ATTR naturalLanguage attributes-natural-language en\n"
    "  ATTR uri printer-uri $uri\n"
    "  ATTR integer job-id $job_id\n"
    "  ATTR name requesting-user-name $user\n"
    "  ATTR keyword requested-attributes all\n"
    "  STATUS successful-ok\n"
    "}\n";

class CupsQueueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string strWhy;
    if (!CupsServer::Installed(&strWhy)) GTEST_SKIP() << strWhy;
    ASSERT_TRUE(m_server.Start(&strWhy)) << strWhy;
    m_strDevice = m_server.Dir().File("out/device.bin");
    Admin({"-E", "-v", "file://" + m_strDevice, "-P", VX_SAMPLE_PPD});
    m_strPdf = m_server.Dir().File("doc.pdf");
    MakeTestPdf(m_strPdf, 3);
  }

  void Admin(std::vector<std::string> args) {
    args.insert(args.begin(), {"-p", kQueue});
    RunResult run = m_server.Client(LPADMIN_PATH, args);
    ASSERT_EQ(run.Status(), 0) << run.sErr;
  }

  // Prints the document with lp and waits for the job's end; returns the id,
  // or 0 (a failure recorded) when lp gave none.
  int Print(std::vector<std::string> options, const std::string& strFile, int nExpectedState) {
    unlink(m_strDevice.c_str());
    options.insert(options.begin(), {"-d", kQueue, "-U", "tester", "-t", "E2E report"});
    options.push_back(strFile);
    RunResult lp = m_server.Client(LP_PATH, options);
    EXPECT_EQ(lp.Status(), 0) << lp.sErr;
    const int nJob = JobIdFromLpOutput(lp.sOut);
    if (nJob <= 0) {
      ADD_FAILURE() << "lp gave no job id: " << lp.sOut << lp.sErr;
      return 0;
    }
    EXPECT_EQ(m_server.WaitForJob(nJob, kJobSeconds), nExpectedState) << m_server.ErrorLog();
    return nJob;
  }

  // Prints and reads the printed job back.
  PrintedJob PrintAndRead(const std::vector<std::string>& options, const std::string& strFile) {
    Print(options, strFile, IPP_JSTATE_COMPLETED);
    PrintedJob job;
    EXPECT_TRUE(ReadPrintedJob(ReadFile(m_strDevice), &job));
    return job;
  }

  // The filter's job directories in the scheduler's TMPDIR, once the filter
  // had a few seconds to end after the scheduler let the job go.
  std::vector<std::string> JobFilesLeft() {
    std::vector<std::string> left;
    pwgtest::WaitUntil(std::chrono::seconds(10), std::chrono::milliseconds(100), [&] {
      left.clear();
      for (const std::string& strName : ListTree(m_server.TempDirectory())) {
        if (strName.rfind("vxjob-", 0) == 0) left.push_back(strName);
      }
      return left.empty();
    });
    return left;
  }

  // An IPP request to the server for the queue or a job; nullptr on failure.
  ipp_t* Request(ipp_op_t eOperation, int nJob) const {
    http_t* pHttp = httpConnect2("127.0.0.1", m_server.Port(), nullptr, AF_INET,
                                 HTTP_ENCRYPTION_NEVER, 1, 5000, nullptr);
    if (pHttp == nullptr) return nullptr;
    ipp_t* pRequest = ippNewRequest(eOperation);
    const std::string strUri =
        "ipp://127.0.0.1:" + std::to_string(m_server.Port()) + "/printers/" + kQueue;
    ippAddString(pRequest, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, strUri.c_str());
    if (nJob > 0) ippAddInteger(pRequest, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", nJob);
    ippAddString(pRequest, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                 "tester");
    ipp_t* pResponse = cupsDoRequest(pHttp, pRequest, "/");
    httpClose(pHttp);
    return pResponse;
  }

  // The values of an attribute of the response as text, one per value.
  static std::vector<std::string> Values(ipp_t* pResponse, const char* pszName) {
    std::vector<std::string> values;
    ipp_attribute_t* pAttr = ippFindAttribute(pResponse, pszName, IPP_TAG_ZERO);
    for (int i = 0; pAttr != nullptr && i < ippGetCount(pAttr); ++i) {
      const ipp_tag_t eTag = ippGetValueTag(pAttr);
      if (eTag == IPP_TAG_ENUM || eTag == IPP_TAG_INTEGER) {
        values.push_back(std::to_string(ippGetInteger(pAttr, i)));
      } else if (eTag == IPP_TAG_RANGE) {
        int nUpper = 0;
        const int nLower = ippGetRange(pAttr, i, &nUpper);
        values.push_back(std::to_string(nLower) + "-" + std::to_string(nUpper));
      } else {
        values.push_back(ippGetString(pAttr, i, nullptr) ? ippGetString(pAttr, i, nullptr) : "");
      }
    }
    return values;
  }

  // ipptool's view of a job's attributes, asked for as strUser (the job's
  // owner "tester", or a user of this system who then runs ipptool).
  RunResult JobAttributesAs(const std::string& strUser, int nJob) {
    const std::string strTest = m_server.Dir().File("job-attributes.test");
    WriteFile(strTest, kJobAttributesTest);
    pwgtest::RunRequest request = ProgramRun(
        IPPTOOL_PATH,
        {"ipptool", "-tv", "-d", "job_id=" + std::to_string(nJob), "-d", "user=" + strUser,
         "ipp://127.0.0.1:" + std::to_string(m_server.Port()) + "/printers/" + kQueue, strTest},
        {});
    if (strUser != "tester") request.sUser = strUser;
    return pwgtest::RunProgram(request);
  }

  CupsServer m_server;
  std::string m_strDevice;
  std::string m_strPdf;
};

// The README's example: A4, grey, long-edge duplex, two uncollated copies
// asked for with the standard IPP options. pdftopdf prepares one copy and
// leaves the copies to the filter; pwgfilter repeats each sheet (the last
// one, with a front only, gets a white back between its copies), every
// second page is turned, and nothing is copied twice.
TEST_F(CupsQueueTest, UncollatedMonoDuplexCopies) {
  const std::vector<std::string> options = {"-n", "2",
                                            "-o", "collate=false",
                                            "-o", "media=A4",
                                            "-o", "sides=two-sided-long-edge",
                                            "-o", "print-color-mode=monochrome"};
  PrintedJob job = PrintAndRead(options, m_strPdf);
  for (const char* pszLine :
       {"@PJL SET HOLD=OFF", "@PJL SET USERNAME=\"tester\"", "@PJL SET JOBNAME=\"E2E report\"",
        "@PJL SET PAPER=A4", "@PJL SET BORDERLESS=OFF", "@PJL SET RENDERMODE=GRAYSCALE",
        "@PJL SET DUPLEX=ON", "@PJL SET MEDIATYPE=REGULAR", "@PJL SET PRINTQUALITY=NORMAL"}) {
    EXPECT_TRUE(HasPjlLine(job, pszLine)) << pszLine;
  }
  EXPECT_FALSE(job.bCancelled);
  RunResult inspect = RunWithEnvironment(PWGINSPECT_PATH, {"pwginspect", m_strDevice}, {});
  EXPECT_EQ(inspect.Status(), 0) << inspect.sOut << inspect.sErr;
  EXPECT_NE(inspect.sOut.find("\nTotal: 7 pages"), std::string::npos) << inspect.sOut;
  ExpectPages(job,
              RenderPreparedReference(m_strPdf, VX_SAMPLE_PPD, "media=A4", kA4Width, kA4Height),
              {1, 2, 1, 2, 3, 0, 3}, kA4Width, kA4Height, true, true);
  EXPECT_EQ(JobFilesLeft(), std::vector<std::string>());
}

// What pdftopdf does for every CUPS queue, on a Letter document printed on
// A4: page ranges, two pages per sheet, landscape and fit-to-page, each
// page as ghostscript renders pdftopdf's output for the same options.
TEST_F(CupsQueueTest, PageHandlingOfPdftopdf) {
  const std::string strLetter = m_server.Dir().File("letter.pdf");
  MakeTestPdf(strLetter, 3, "letter", {});
  struct Case {
    const char* pszOption;
    size_t nPages;
  };
  const Case kCases[] = {
      {"page-ranges=2-3", 2},
      {"number-up=2", 2},
      {"landscape", 3},
      {"fit-to-page", 3},
  };
  for (const Case& test : kCases) {
    SCOPED_TRACE(test.pszOption);
    PrintedJob job = PrintAndRead({"-o", "media=A4", "-o", test.pszOption}, strLetter);
    std::vector<std::vector<uint8_t>> reference = RenderPreparedReference(
        strLetter, VX_SAMPLE_PPD, std::string("media=A4 ") + test.pszOption, kA4Width, kA4Height);
    ASSERT_EQ(reference.size(), test.nPages);
    std::vector<int> order;
    for (size_t i = 1; i <= test.nPages; ++i) order.push_back(static_cast<int>(i));
    ExpectPages(job, reference, order, kA4Width, kA4Height, false, false);
  }
}

// Copies are made once, by the filter: collated or not, in duplex sheet by
// sheet, with and without blank-page skipping. The document's second page
// is white; skipped, it is no sheet side, and the white back that keeps the
// copies of an odd-length document apart survives the skipping.
TEST_F(CupsQueueTest, CopiesCollatedAndUncollated) {
  const std::string strDoc = m_server.Dir().File("blank2.pdf");
  MakeTestPdf(strDoc, 4, "a4", {2});
  const std::vector<std::vector<uint8_t>> reference =
      RenderPreparedReference(strDoc, VX_SAMPLE_PPD, "media=A4", kA4Width, kA4Height);
  struct Case {
    const char* pszCollate;
    const char* pszSides;
    const char* pszSkipBlank;
    std::vector<int> order;  // reference pages, 0 for pwgfilter's white back
  };
  const Case kCases[] = {
      {"collate=false", "sides=two-sided-long-edge", "VXSkipBlank=OFF", {1, 2, 1, 2, 3, 4, 3, 4}},
      {"collate=false", "sides=two-sided-long-edge", "VXSkipBlank=ON", {1, 3, 1, 3, 4, 0, 4}},
      {"collate=true", "sides=two-sided-long-edge", "VXSkipBlank=OFF", {1, 2, 3, 4, 1, 2, 3, 4}},
      {"collate=true", "sides=two-sided-long-edge", "VXSkipBlank=ON", {1, 3, 4, 0, 1, 3, 4}},
      {"collate=false", "sides=one-sided", "VXSkipBlank=ON", {1, 1, 3, 3, 4, 4}},
      {"collate=true", "sides=one-sided", "VXSkipBlank=OFF", {1, 2, 3, 4, 1, 2, 3, 4}},
  };
  for (const Case& test : kCases) {
    SCOPED_TRACE(std::string(test.pszCollate) + " " + test.pszSides + " " + test.pszSkipBlank);
    PrintedJob job = PrintAndRead({"-n", "2", "-o", test.pszCollate, "-o", test.pszSides, "-o",
                                   test.pszSkipBlank, "-o", "media=A4"},
                                  strDoc);
    const bool bDuplex = std::string(test.pszSides) != "sides=one-sided";
    ExpectPages(job, reference, test.order, kA4Width, kA4Height, false, bDuplex);
  }
}

// A queue default gives way to the job's own choice: defaults in the PPD
// (lpadmin -o ColorModel=Gray) and the scheduler's (-o NAME-default=VALUE
// of a standard option or of cupsPrintQuality). The rows run in turn on one
// queue.
TEST_F(CupsQueueTest, QueueDefaultAgainstJobOption) {
  struct Case {
    std::vector<std::string> admin;  // lpadmin options, applied in turn
    std::vector<std::string> job;    // lp options
    const char* pszMode;
    const char* pszQuality;
  };
  const Case kCases[] = {
      {{"-o", "ColorModel=Gray", "-o", "cupsPrintQuality=High"},
       {},
       "@PJL SET RENDERMODE=GRAYSCALE",
       "@PJL SET PRINTQUALITY=HIGH"},
      {{},
       {"-o", "print-color-mode=color", "-o", "print-quality=3"},
       "@PJL SET RENDERMODE=COLOR",
       "@PJL SET PRINTQUALITY=DRAFT"},
      {{"-o", "ColorModel=RGB", "-o", "cupsPrintQuality=Normal", "-o",
        "print-color-mode-default=monochrome", "-o", "cupsPrintQuality-default=Draft"},
       {},
       "@PJL SET RENDERMODE=GRAYSCALE",
       "@PJL SET PRINTQUALITY=DRAFT"},
      {{},
       {"-o", "print-color-mode=color", "-o", "print-quality=5"},
       "@PJL SET RENDERMODE=COLOR",
       "@PJL SET PRINTQUALITY=HIGH"},
      // A default of a PPD option kept by cupsd: lp sends it as the job's
      // own PPD option, which wins over the job's standard option (as
      // cups/README.md says: set such defaults in the PPD).
      {{"-R", "print-color-mode-default", "-o", "ColorModel-default=Gray"},
       {"-o", "print-color-mode=color", "-o", "print-quality=4"},
       "@PJL SET RENDERMODE=GRAYSCALE",
       "@PJL SET PRINTQUALITY=NORMAL"},
  };
  for (const Case& test : kCases) {
    SCOPED_TRACE(::testing::PrintToString(test.admin) + " " + ::testing::PrintToString(test.job));
    if (!test.admin.empty()) Admin(test.admin);
    PrintedJob job = PrintAndRead(test.job, m_strPdf);
    EXPECT_TRUE(HasPjlLine(job, test.pszMode)) << test.pszMode;
    EXPECT_TRUE(HasPjlLine(job, test.pszQuality)) << test.pszQuality;
  }
}

// Two-sided printing is not possible on borderless sizes or envelopes: the
// job prints one-sided, and a warning in the job's log says so in the
// job's words.
TEST_F(CupsQueueTest, BorderlessAndEnvelopesPrintOneSided) {
  struct Case {
    std::vector<std::string> options;
    std::vector<const char*> lines;
    const char* pszWarning;  // nullptr for none
  };
  const Case kCases[] = {
      {{"-o", "media=A4.Fullbleed", "-o", "sides=two-sided-long-edge"},
       {"@PJL SET BORDERLESS=ON", "@PJL SET DUPLEX=OFF"},
       "sides=two-sided-long-edge is not possible with media=A4.Fullbleed; printing with "
       "sides=one-sided instead"},
      {{"-o", "media-type=envelope", "-o", "sides=two-sided-short-edge"},
       {"@PJL SET MEDIATYPE=ENVELOPES", "@PJL SET DUPLEX=OFF"},
       "sides=two-sided-short-edge is not possible with media-type=envelope; printing with "
       "sides=one-sided instead"},
      {{"-o", "media=A4", "-o", "sides=two-sided-long-edge"},
       {"@PJL SET BORDERLESS=OFF", "@PJL SET DUPLEX=ON"},
       nullptr},
  };
  for (const Case& test : kCases) {
    SCOPED_TRACE(::testing::PrintToString(test.options));
    const int nJob = Print(test.options, m_strPdf, IPP_JSTATE_COMPLETED);
    PrintedJob job;
    ASSERT_TRUE(ReadPrintedJob(ReadFile(m_strDevice), &job));
    for (const char* pszLine : test.lines) EXPECT_TRUE(HasPjlLine(job, pszLine)) << pszLine;
    const std::string strJobLog = "[Job " + std::to_string(nJob) + "] ";
    if (test.pszWarning != nullptr) {
      EXPECT_NE(m_server.ErrorLog().find(strJobLog + test.pszWarning), std::string::npos)
          << m_server.ErrorLog();
    } else {
      EXPECT_EQ(m_server.ErrorLog().find(strJobLog), std::string::npos) << m_server.ErrorLog();
    }
  }
}

// A borderless size with the other settings of a photo print.
TEST_F(CupsQueueTest, BorderlessPhoto) {
  PrintedJob job = PrintAndRead(
      {"-o", "media=A6.Fullbleed", "-o", "media-type=photographic-glossy", "-o", "print-quality=5"},
      m_strPdf);
  for (const char* pszLine :
       {"@PJL SET PAPER=A6", "@PJL SET BORDERLESS=ON", "@PJL SET JTTOPMARGIN=0",
        "@PJL SET JTLEFTMARGIN=0", "@PJL SET JTRIGHTMARGIN=0", "@PJL SET JTBOTMARGIN=0",
        "@PJL SET RENDERMODE=COLOR", "@PJL SET DUPLEX=OFF", "@PJL SET MEDIATYPE=GLOSSY",
        "@PJL SET PRINTQUALITY=HIGH"}) {
    EXPECT_TRUE(HasPjlLine(job, pszLine)) << pszLine;
  }
  ExpectPages(
      job,
      RenderPreparedReference(m_strPdf, VX_SAMPLE_PPD, "media=A6.Fullbleed", kA6Width, kA6Height),
      {1, 2, 3}, kA6Width, kA6Height, false, false);
}

// Refused values fail the job with the reason in the job's words, as the
// job's state message; the printer keeps no error message. Bad values of
// the other settings print with the defaults and a warning each. The
// settings tool's own words never reach the log at its usual level.
TEST_F(CupsQueueTest, RefusedAndBadValues) {
  struct Case {
    std::vector<std::string> options;
    int nState;
    std::vector<const char*> logLines;
  };
  const Case kCases[] = {
      {{"-o", "media=Bogus"}, IPP_JSTATE_STOPPED, {"media=Bogus is not a paper size of the VX100"}},
      {{"-n", "1000"},
       IPP_JSTATE_STOPPED,
       {"copies=1000 is more than the VX100 makes of one job (1 to 999)"}},
      {{"-o", "sides=foo", "-o", "print-color-mode=bogus", "-o", "collate=maybe"},
       IPP_JSTATE_COMPLETED,
       {"sides=foo is not a two-sided setting of the VX100; printing with the queue default "
        "Duplex=None instead",
        "print-color-mode=bogus is not a colour mode of the VX100; printing with the queue "
        "default ColorModel=RGB instead",
        "collate=maybe is not a collation setting of the VX100; printing with the queue "
        "default Collate=False instead"}},
  };
  for (const Case& test : kCases) {
    SCOPED_TRACE(::testing::PrintToString(test.options));
    const int nJob = Print(test.options, m_strPdf, test.nState);
    const std::string strLog = m_server.ErrorLog();
    for (const char* pszLine : test.logLines) {
      EXPECT_NE(strLog.find("[Job " + std::to_string(nJob) + "] " + pszLine), std::string::npos)
          << pszLine << "\n"
          << strLog;
    }
    const std::string strJob = ReadFile(m_strDevice);
    if (test.nState == IPP_JSTATE_COMPLETED) {
      PrintedJob job;
      ASSERT_TRUE(ReadPrintedJob(strJob, &job));
      EXPECT_TRUE(HasPjlLine(job, "@PJL SET DUPLEX=OFF"));
      EXPECT_TRUE(HasPjlLine(job, "@PJL SET RENDERMODE=COLOR"));
      continue;
    }
    EXPECT_EQ(strJob.find("RaS2"), std::string::npos);
    ipp_t* pJob = Request(IPP_OP_GET_JOB_ATTRIBUTES, nJob);
    ASSERT_NE(pJob, nullptr);
    EXPECT_EQ(Values(pJob, "job-printer-state-message"),
              std::vector<std::string>{test.logLines.front()});
    EXPECT_EQ(Values(pJob, "job-state-reasons"),
              std::vector<std::string>{"job-completed-with-errors"});
    ippDelete(pJob);
    ipp_t* pPrinter = Request(IPP_OP_GET_PRINTER_ATTRIBUTES, 0);
    ASSERT_NE(pPrinter, nullptr);
    for (const std::string& strMessage : Values(pPrinter, "printer-state-message")) {
      EXPECT_EQ(strMessage, "");
    }
    EXPECT_EQ(Values(pPrinter, "printer-state"), std::vector<std::string>{"3"});  // idle
    ippDelete(pPrinter);
    RunResult lpstat = m_server.Client(LPSTAT_PATH, {"-l", "-p", kQueue});
    EXPECT_EQ(lpstat.Status(), 0) << lpstat.sErr;
    EXPECT_EQ(lpstat.sOut.rfind(std::string("printer ") + kQueue + " is idle.", 0), 0u)
        << lpstat.sOut;
    EXPECT_EQ(lpstat.sOut.find(test.logLines.front()), std::string::npos) << lpstat.sOut;
  }
  EXPECT_EQ(m_server.ErrorLog().find("Error: -"), std::string::npos) << m_server.ErrorLog();
}

// True when the PIN stands in sText as a value of its own, not as four
// digits inside another value (a job's UUID may hold them).
bool ShowsPin(const std::string& sText) {
  static const std::regex kPin("(^|[^0-9A-Za-z])4711($|[^0-9A-Za-z])");
  return std::regex_search(sText, kPin);
}

// The PIN of a private job goes to the printer and to no other user:
// job-password is never returned by the scheduler, while the older
// VXHoldKey is listed to anyone (and the filter warns about it).
TEST_F(CupsQueueTest, PinIsHiddenFromOtherUsers) {
  if (IPPTOOL_PATH[0] == '\0') GTEST_SKIP() << "ipptool is not installed";
  const int nJob = Print({"-o", "job-password=4711"}, m_strPdf, IPP_JSTATE_COMPLETED);
  PrintedJob job;
  ASSERT_TRUE(ReadPrintedJob(ReadFile(m_strDevice), &job));
  EXPECT_TRUE(HasPjlLine(job, "@PJL SET HOLDKEY=4711"));
  for (const char* pszUser : {"nobody", "tester"}) {
    SCOPED_TRACE(pszUser);
    RunResult view = JobAttributesAs(pszUser, nJob);
    EXPECT_EQ(view.Status(), 0) << view.sOut << view.sErr;
    EXPECT_NE(view.sOut.find("job-id (integer) = " + std::to_string(nJob)), std::string::npos)
        << view.sOut;
    EXPECT_FALSE(ShowsPin(view.sOut)) << view.sOut;
  }
  EXPECT_FALSE(ShowsPin(m_server.ErrorLog()));
  const int nOldJob = Print({"-o", "VXHoldKey=Custom.4711"}, m_strPdf, IPP_JSTATE_COMPLETED);
  EXPECT_NE(JobAttributesAs("nobody", nOldJob).sOut.find("Custom.4711"), std::string::npos);
  EXPECT_NE(m_server.ErrorLog().find("[Job " + std::to_string(nOldJob) +
                                     "] VXHoldKey shows the PIN to every user who lists the job"),
            std::string::npos);
}

// What the scheduler makes of the PPD for IPP clients, and lpstat's view.
TEST_F(CupsQueueTest, QueueAttributes) {
  ipp_t* pPrinter = Request(IPP_OP_GET_PRINTER_ATTRIBUTES, 0);
  ASSERT_NE(pPrinter, nullptr);
  EXPECT_EQ(Values(pPrinter, "sides-supported"),
            (std::vector<std::string>{"one-sided", "two-sided-long-edge", "two-sided-short-edge"}));
  EXPECT_EQ(Values(pPrinter, "print-quality-supported"), (std::vector<std::string>{"3", "4", "5"}));
  EXPECT_EQ(Values(pPrinter, "print-color-mode-supported"),
            (std::vector<std::string>{"monochrome", "color"}));
  // CUPS turns each MediaType choice into the media-type keyword it names:
  // one keyword per media type of the model, none twice.
  ModelOffer offer;
  std::string strError;
  ASSERT_TRUE(ReadModelOffer(FILTER_TREE_DIR "/printers/", VX_SAMPLE_MODEL, &offer, &strError))
      << strError;
  std::vector<std::string> expectedTypes;
  for (const std::string& strItem : offer.mediaTypes.items) {
    expectedTypes.push_back(PpdChoiceOf(*FindMediaTypeByItem(strItem)));
  }
  const std::vector<std::string> types = Values(pPrinter, "media-type-supported");
  EXPECT_EQ(types, expectedTypes);
  EXPECT_EQ(types.size(), 19u);
  EXPECT_EQ(std::set<std::string>(types.begin(), types.end()).size(), types.size());
  EXPECT_EQ(Values(pPrinter, "media-source-supported"),
            (std::vector<std::string>{"auto", "tray-1", "tray-2", "tray-3", "tray-4", "tray-5",
                                      "by-pass-tray", "manual"}));
  EXPECT_EQ(Values(pPrinter, "job-password-supported"), std::vector<std::string>{"8"});
  // cupsd 2.4 gives every queue its own MaxCopies (cupsd.conf) as the range;
  // the PPD's cupsMaxCopies (999) is for print dialogs, and the filter
  // refuses more (see RefusedAndBadValues).
  EXPECT_EQ(Values(pPrinter, "copies-supported"), std::vector<std::string>{"1-9999"});
  ippDelete(pPrinter);
  RunResult lpstat = m_server.Client(LPSTAT_PATH, {"-l", "-p", kQueue});
  EXPECT_EQ(lpstat.Status(), 0) << lpstat.sErr;
  EXPECT_EQ(lpstat.sOut.rfind(std::string("printer ") + kQueue + " is idle.", 0), 0u)
      << lpstat.sOut;
  EXPECT_NE(lpstat.sOut.find("\tDescription: "), std::string::npos) << lpstat.sOut;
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
  pwgtest::WaitUntil(std::chrono::seconds(kJobSeconds), std::chrono::milliseconds(50),
                     [&] { return ReadFile(m_strDevice).find("PwgRaster") != std::string::npos; });
  RunResult cancel =
      m_server.Client(CANCEL_PATH, {std::string(kQueue) + "-" + std::to_string(nJob)});
  ASSERT_EQ(cancel.Status(), 0) << cancel.sErr;
  EXPECT_EQ(m_server.WaitForJob(nJob, kJobSeconds), IPP_JSTATE_CANCELED);
  // The scheduler reports the job cancelled at once; give the filter the
  // moment it needs to finish the job file and clean up.
  PrintedJob job;
  pwgtest::WaitUntil(std::chrono::seconds(10), std::chrono::milliseconds(100), [&] {
    job = PrintedJob();
    return ReadPrintedJob(ReadFile(m_strDevice), &job) && job.bCancelled;
  });
  EXPECT_TRUE(job.bCancelled);
  EXPECT_EQ(job.strJobEnd, "\x1b%-12345X@PJL EOJ NAME=\"Long\"\r\n\x1b%-12345X");
  RunResult inspect = RunWithEnvironment(PWGINSPECT_PATH, {"pwginspect", m_strDevice}, {});
  EXPECT_NE(inspect.sOut.find("\nCancelled: yes"), std::string::npos) << inspect.sOut;
  EXPECT_EQ(JobFilesLeft(), std::vector<std::string>());
}

// Envelope sizes print one-sided like envelope media types, and a warning
// names what the job asked for in its own words; a two-sided default of the
// queue is named as such.
TEST_F(CupsQueueTest, EnvelopeSizesAndQueueDefaultPrintOneSided) {
  struct Case {
    std::vector<std::string> admin;  // lpadmin options before the job, or none
    std::vector<std::string> options;
    std::vector<const char*> lines;
    const char* pszWarning;
  };
  const Case kCases[] = {
      {{},
       {"-o", "media=EnvDL", "-o", "sides=two-sided-long-edge"},
       {"@PJL SET PAPER=DL", "@PJL SET DUPLEX=OFF"},
       "sides=two-sided-long-edge is not possible with media=EnvDL; printing with "
       "sides=one-sided instead"},
      {{},
       {"-o", "PageSize=Env10", "-o", "Duplex=DuplexTumble"},
       {"@PJL SET DUPLEX=OFF"},
       "Duplex=DuplexTumble is not possible with PageSize=Env10; printing with Duplex=None "
       "instead"},
      {{}, {"-o", "media=EnvC5"}, {"@PJL SET DUPLEX=OFF"}, nullptr},
      // The queue's default in its PPD.
      {{"-o", "Duplex=DuplexNoTumble"},
       {"-o", "media=A4.Fullbleed"},
       {"@PJL SET BORDERLESS=ON", "@PJL SET DUPLEX=OFF"},
       "sides=two-sided-long-edge (the queue default) is not possible with "
       "media=A4.Fullbleed; printing with sides=one-sided instead"},
  };
  for (const Case& test : kCases) {
    SCOPED_TRACE(::testing::PrintToString(test.options));
    if (!test.admin.empty()) Admin(test.admin);
    const int nJob = Print(test.options, m_strPdf, IPP_JSTATE_COMPLETED);
    PrintedJob job;
    ASSERT_TRUE(ReadPrintedJob(ReadFile(m_strDevice), &job));
    for (const char* pszLine : test.lines) EXPECT_TRUE(HasPjlLine(job, pszLine)) << pszLine;
    const std::string strJobLog = "[Job " + std::to_string(nJob) + "] ";
    const std::string strLog = m_server.ErrorLog();
    if (test.pszWarning != nullptr) {
      EXPECT_NE(strLog.find(strJobLog + test.pszWarning), std::string::npos) << strLog;
    } else {
      EXPECT_EQ(strLog.find(strJobLog), std::string::npos) << strLog;
    }
  }
}

// job-media-sheets-completed counts the sheets the printer got, white backs
// included. cupsd derives it from its impression count, halved when the
// job's "sides" asks for two sides: impressions are then the sides of those
// sheets, and equal to the sheets otherwise.
TEST_F(CupsQueueTest, SheetsCompletedAreTheSheetsPrinted) {
  struct Case {
    std::vector<std::string> options;
    int nPagesPrinted;  // pages in the printer job (pwginspect), white backs included
    const char* pszSheets;
    const char* pszImpressions;
  };
  const Case kCases[] = {
      // 1/2 1/2 3/white 3: four sheets.
      {{"-n", "2", "-o", "collate=false", "-o", "sides=two-sided-long-edge"}, 7, "4", "8"},
      // 1/2 3/white 1/2 3.
      {{"-n", "2", "-o", "collate=true", "-o", "sides=two-sided-long-edge"}, 7, "4", "8"},
      {{"-o", "sides=two-sided-short-edge"}, 3, "2", "4"},
      // Two-sided by the PPD's option: cupsd takes every impression for a sheet.
      {{"-n", "2", "-o", "Duplex=DuplexNoTumble"}, 7, "4", "4"},
      {{"-n", "2", "-o", "sides=one-sided"}, 6, "6", "6"},
      // An envelope prints one-sided although the job asked for two sides.
      {{"-o", "media=EnvDL", "-o", "sides=two-sided-long-edge"}, 3, "3", "6"},
  };
  for (const Case& test : kCases) {
    SCOPED_TRACE(::testing::PrintToString(test.options));
    const int nJob = Print(test.options, m_strPdf, IPP_JSTATE_COMPLETED);
    RunResult inspect = RunWithEnvironment(PWGINSPECT_PATH, {"pwginspect", m_strDevice}, {});
    EXPECT_NE(inspect.sOut.find("\nTotal: " + std::to_string(test.nPagesPrinted) + " pages"),
              std::string::npos)
        << inspect.sOut;
    ipp_t* pJob = Request(IPP_OP_GET_JOB_ATTRIBUTES, nJob);
    ASSERT_NE(pJob, nullptr);
    EXPECT_EQ(Values(pJob, "job-media-sheets-completed"),
              std::vector<std::string>{test.pszSheets});
    EXPECT_EQ(Values(pJob, "job-impressions-completed"),
              std::vector<std::string>{test.pszImpressions});
    ippDelete(pJob);
  }
}

// After an uninstall that left a queue behind, the filter is gone and
// nothing of the project runs for a job: cupsd stops it with an empty job
// message and names the missing filter in the queue's message and its log
// (scripts/uninstall refuses to leave such queues behind).
TEST_F(CupsQueueTest, QueueLeftAfterTheFilterIsGone) {
  ASSERT_EQ(unlink(m_server.Dir().File("bin/filter/" VX_FILTER_NAME).c_str()), 0);
  const int nJob = Print({"-o", "media=A4"}, m_strPdf, IPP_JSTATE_STOPPED);
  ipp_t* pJob = Request(IPP_OP_GET_JOB_ATTRIBUTES, nJob);
  ASSERT_NE(pJob, nullptr);
  EXPECT_EQ(Values(pJob, "job-printer-state-message"), std::vector<std::string>{""});
  ippDelete(pJob);
  ipp_t* pPrinter = Request(IPP_OP_GET_PRINTER_ATTRIBUTES, 0);
  ASSERT_NE(pPrinter, nullptr);
  const std::vector<std::string> message = Values(pPrinter, "printer-state-message");
  ippDelete(pPrinter);
  ASSERT_EQ(message.size(), 1u);
  EXPECT_NE(message[0].find("/filter/" VX_FILTER_NAME "\" not available: No such file"),
            std::string::npos)
      << message[0];
  EXPECT_NE(m_server.ErrorLog().find("[Job " + std::to_string(nJob) +
                                     "] Unable to start filter \"" VX_FILTER_NAME "\""),
            std::string::npos)
      << m_server.ErrorLog();
}

}  // namespace
