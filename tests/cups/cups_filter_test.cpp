// The CUPS filter run as CUPS runs it, without a scheduler: arguments,
// environment, exact pages, errors, cancelling and clean-up.
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "ghostscript.h"
#include "print_check.h"
#include "program_messages.h"
#include "shared_copy.h"
#include "wait_until.h"

namespace {

constexpr int kA6Width = 1240;
constexpr int kA6Height = 1748;

// True when a running process has strPath among its arguments (as the
// renderers have their document).
bool ProcessReads(const std::string& strPath) {
  for (const std::string& strEntry : pwgtest::ListDir("/proc")) {
    if (strEntry.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string strArgs = ReadFile("/proc/" + strEntry + "/cmdline");
    if (strArgs.find(strPath) != std::string::npos) return true;
  }
  return false;
}

class CupsFilterTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(mkdir(m_dir.File("tmp").c_str(), 0700), 0); }

  std::vector<std::string> Environment() const {
    std::vector<std::string> environment = {"PPD=" VX_SAMPLE_PPD, "TMPDIR=" + m_dir.File("tmp"),
                                            "PRINTER=vx100",      "PASSWORD=leaked",
                                            "OWNER=nobody",       "TITLE=wrong"};
    environment.insert(environment.end(), m_added.begin(), m_added.end());
    return environment;
  }

  RunResult RunFilter(const std::string& strCopies, const std::string& strOptions,
                      const std::string& strFile, const std::string& strStdin = "") {
    std::vector<std::string> argv = {"pdftovxpwg",           "42",      "alice",
                                     "Quarterly \"report\"", strCopies, strOptions};
    if (!strFile.empty()) argv.push_back(strFile);
    return RunWithEnvironment(FILTER_PATH, argv, Environment(), strStdin);
  }

  // The filter started with argv, its job going to the file strOut and
  // PPD and TMPDIR taken from Environment() only.
  pwgtest::RunRequest FilterToFile(const std::vector<std::string>& argv,
                                   const std::string& strOut) const {
    pwgtest::RunRequest request = ProgramRun(FILTER_PATH, argv, Environment());
    request.vEnvUnset = {"PPD", "TMPDIR"};
    request.eOutput = pwgtest::OutputMode::kFile;
    request.sOutputPath = strOut;
    return request;
  }

  SharedTempDir m_dir;
  std::vector<std::string> m_added;  // further variables for the filter's environment
};

// Collated copies of a duplex document with an odd page count: the document
// is fed once per copy, each copy starts on a new sheet (a white back side
// pads the first, also when blank pages are skipped), the document comes
// from standard input, the PIN (IPP's job-password) makes a private job and
// the variables of the caller's environment do not leak in.
TEST_F(CupsFilterTest, CollatedDuplexCopiesFromStandardInput) {
  const std::string strPdf = m_dir.File("doc.pdf");
  MakeTestPdf(strPdf, 3);
  for (const char* pszSkipBlank : {"", " VXSkipBlank=ON"}) {
    SCOPED_TRACE(pszSkipBlank);
    RunResult run = RunFilter(
        "2",
        std::string("PageSize=A6 collate Duplex=DuplexNoTumble job-password=4711") + pszSkipBlank,
        "", strPdf);
    ASSERT_EQ(run.Status(), 0) << run.sErr;
    PrintedJob job;
    ASSERT_TRUE(ReadPrintedJob(run.sOut, &job));
    for (const char* pszLine :
         {"@PJL SET HOLD=STORE", "@PJL SET HOLDTYPE=PRIVATE", "@PJL SET HOLDKEY=4711",
          "@PJL SET USERNAME=\"alice\"", "@PJL SET JOBNAME=\"Quarterly report\"",
          "@PJL SET PAPER=A6", "@PJL SET DUPLEX=ON", "@PJL SET RENDERMODE=COLOR"}) {
      EXPECT_TRUE(HasPjlLine(job, pszLine)) << pszLine;
    }
    EXPECT_EQ(job.strJobEnd, "\x1b%-12345X@PJL EOJ NAME=\"Quarterly report\"\r\n\x1b%-12345X");
    ExpectPages(job, RenderReference(strPdf, kA6Width, kA6Height), {1, 2, 3, 0, 1, 2, 3}, kA6Width,
                kA6Height, false, true);
    EXPECT_EQ(run.sErr.find("4711"), std::string::npos) << "the PIN must not be logged";
    EXPECT_TRUE(ListTree(m_dir.File("tmp")).empty());
  }
}

// Pages rendered in parallel (odd and even pages by two renderers, which
// VX_RENDERERS asks for whatever the machine) reach the printer in page
// order, pixel for pixel ghostscript's own rendering, for an odd and an even
// page count; collated copies of an even-length duplex document get no
// white back (the odd-length case is the first test). The table lists the
// printed pages by reference page.
TEST_F(CupsFilterTest, ParallelRenderersKeepThePageOrder) {
  struct Case {
    int nPages;
    const char* pszCopies;
    const char* pszOptions;
    std::vector<int> order;
    bool bGrey;
    bool bDuplex;
  };
  const Case kCases[] = {
      {3, "1", "print-color-mode=monochrome", {1, 2, 3}, true, false},
      {4, "2", "collate sides=two-sided-long-edge", {1, 2, 3, 4, 1, 2, 3, 4}, false, true},
  };
  m_added = {"VX_RENDERERS=2"};
  for (const Case& test : kCases) {
    SCOPED_TRACE(std::to_string(test.nPages) + " pages, " + test.pszCopies + " copies, " +
                 test.pszOptions);
    const std::string strPdf = m_dir.File("doc" + std::to_string(test.nPages) + ".pdf");
    MakeTestPdf(strPdf, test.nPages);
    RunResult run =
        RunFilter(test.pszCopies, std::string("PageSize=A6 ") + test.pszOptions, strPdf);
    ASSERT_EQ(run.Status(), 0) << run.sErr;
    EXPECT_NE(run.sErr.find("DEBUG: 2 renderers, odd and even pages\n"), std::string::npos)
        << run.sErr;
    PrintedJob job;
    ASSERT_TRUE(ReadPrintedJob(run.sOut, &job));
    ExpectPages(job, RenderReference(strPdf, kA6Width, kA6Height), test.order, kA6Width, kA6Height,
                test.bGrey, test.bDuplex);
  }
  EXPECT_TRUE(ListTree(m_dir.File("tmp")).empty());
}

// This thread's processors cut to the first two for the time of a test;
// children started meanwhile inherit the set.
class TwoProcessors {
 public:
  TwoProcessors() {
    CPU_ZERO(&m_saved);
    if (sched_getaffinity(0, sizeof m_saved, &m_saved) != 0 || CPU_COUNT(&m_saved) < 2) return;
    cpu_set_t two;
    CPU_ZERO(&two);
    for (int nCpu = 0; nCpu < CPU_SETSIZE && CPU_COUNT(&two) < 2; ++nCpu) {
      if (CPU_ISSET(nCpu, &m_saved)) CPU_SET(nCpu, &two);
    }
    m_bSet = sched_setaffinity(0, sizeof two, &two) == 0;
  }
  ~TwoProcessors() {
    if (m_bSet) sched_setaffinity(0, sizeof m_saved, &m_saved);
  }
  TwoProcessors(const TwoProcessors&) = delete;
  TwoProcessors& operator=(const TwoProcessors&) = delete;
  bool Set() const { return m_bSet; }

 private:
  cpu_set_t m_saved;
  bool m_bSet = false;
};

// Without VX_RENDERERS the filter on two processors chooses by the
// document: two renderers for pages of large photos (a 2000 x 1500 picture
// each, 3 million samples a page), one for text; the photo pages still come
// in page order, pixel for pixel ghostscript's own.
TEST_F(CupsFilterTest, RenderersChosenByTheDocumentOnTwoProcessors) {
  const TwoProcessors pinned;
  if (!pinned.Set()) GTEST_SKIP() << "this machine has not two processors to give the filter";
  const std::string strPhotos = m_dir.File("photos.pdf");
  const RunResult made = pwgtest::RunProgram(pwgtest::GhostscriptRun(
      GHOSTSCRIPT_PATH,
      {"-sDEVICE=pdfwrite", "-sPAPERSIZE=a4", "-sOutputFile=" + strPhotos, "-c",
       "/row 6000 string def 1 1 3 { /pg exch def"
       " 0 1 5999 { row exch dup pg mul 256 mod put } for"
       " gsave 40 200 translate 515 386 scale"
       " 2000 1500 8 [2000 0 0 -1500 0 1500] { row } false 3 colorimage grestore showpage } for"}));
  ASSERT_EQ(made.Status(), 0) << made.sErr;
  const std::string strText = m_dir.File("text.pdf");
  MakeTestPdf(strText, 3);

  RunResult run = RunFilter("1", "PageSize=A6", strPhotos);
  ASSERT_EQ(run.Status(), 0) << run.sErr;
  EXPECT_NE(run.sErr.find("DEBUG: 2 renderers, odd and even pages\n"), std::string::npos)
      << run.sErr;
  PrintedJob job;
  ASSERT_TRUE(ReadPrintedJob(run.sOut, &job));
  ExpectPages(job, RenderReference(strPhotos, kA6Width, kA6Height), {1, 2, 3}, kA6Width, kA6Height,
              false, false);

  run = RunFilter("1", "PageSize=A6", strText);
  ASSERT_EQ(run.Status(), 0) << run.sErr;
  EXPECT_NE(run.sErr.find("DEBUG: 1 renderer\n"), std::string::npos) << run.sErr;
  EXPECT_TRUE(ListTree(m_dir.File("tmp")).empty());
}

// A document that fails to render at a later page, where the turn is one
// renderer's, the odd or the even one's of two: the job fails with
// ghostscript's status, the pages before the failure may be out, never one
// after it, and the printer job ends as a cancelled one.
TEST_F(CupsFilterTest, RenderingFailureOnALaterPage) {
  struct Case {
    int nGoodPages;
    const char* pszRenderers;
  };
  for (const Case& test : {Case{3, "1"}, Case{3, "2"}, Case{4, "2"}}) {
    const int nGoodPages = test.nGoodPages;
    SCOPED_TRACE(std::to_string(nGoodPages) + " good pages, " + test.pszRenderers + " renderers");
    m_added = {std::string("VX_RENDERERS=") + test.pszRenderers};
    WriteFile(m_dir.File("broken.ps"),
              "%!PS\n/Helvetica findfont 60 scalefont setfont\n1 1 " + std::to_string(nGoodPages) +
                  " { 100 400 moveto 3 string cvs show showpage } for\nnosuchoperator\n"
                  "100 400 moveto (late) show showpage\n");
    const RunResult run = RunFilter("1", "PageSize=A6", m_dir.File("broken.ps"));
    EXPECT_EQ(run.Status(), 1);
    EXPECT_NE(run.sErr.find("ERROR: ghostscript could not render the document (status 1)"),
              std::string::npos)
        << run.sErr;
    PrintedJob job;
    ASSERT_TRUE(ReadPrintedJob(run.sOut, &job));
    EXPECT_TRUE(job.bCancelled);
    size_t nHeaders = 0;
    for (size_t nAt = 0; (nAt = run.sOut.find("PwgRaster", nAt)) != std::string::npos; ++nAt) {
      ++nHeaders;
    }
    EXPECT_LE(nHeaders, static_cast<size_t>(nGoodPages));
    EXPECT_FALSE(ProcessReads(m_dir.File("broken.ps")));
  }
  EXPECT_TRUE(ListTree(m_dir.File("tmp")).empty());
}

// Whatever the model does not allow for the paper, the copies or the PIN
// fails the job before anything is printed, with one "ERROR:" line in the
// words of the option as given; the last line empties the printer's status
// message, so that the error stays with the job.
TEST_F(CupsFilterTest, RefusedRequestsFailTheJob) {
  const std::string strPdf = m_dir.File("doc.pdf");
  MakeTestPdf(strPdf, 1);
  struct Case {
    const char* pszCopies;
    const char* pszOptions;
    const char* pszError;
  };
  const Case kCases[] = {
      {"1", "media=Bogus", "ERROR: media=Bogus is not a paper size of the VX100\n"},
      {"1", "MediaType=glossy", "ERROR: MediaType=glossy is not a media type of the VX100\n"},
      {"1", "media-source=tray-9",
       "ERROR: media-source=tray-9 is not a paper source of the VX100\n"},
      {"1000", "", "ERROR: copies=1000 is more than the VX100 makes of one job (1 to 999)\n"},
      {"0", "", "ERROR: copies=0 is not a number of copies from 1 to 9999\n"},
      {"1", "VXHoldKey=Custom.12ab",
       "ERROR: The PIN of a private job (VXHoldKey) must be 4 to 8 digits\n"},
      {"1", "job-password=123",
       "ERROR: The PIN of a private job (job-password) must be 4 to 8 digits\n"},
  };
  for (const Case& test : kCases) {
    SCOPED_TRACE(std::string(test.pszCopies) + " copies, options " + test.pszOptions);
    RunResult run = RunFilter(test.pszCopies, test.pszOptions, strPdf);
    EXPECT_EQ(run.Status(), 1);
    EXPECT_EQ(run.sOut, "");
    EXPECT_NE(run.sErr.find(test.pszError), std::string::npos) << run.sErr;
    EXPECT_EQ(run.sErr.find("ERROR: Error:"), std::string::npos) << run.sErr;
    EXPECT_EQ(run.sErr.size() - run.sErr.rfind("\nINFO: \n"), 8u) << run.sErr;
    EXPECT_EQ(run.sErr.find("123\n"), std::string::npos) << "the PIN is never shown";
  }
  EXPECT_TRUE(ListTree(m_dir.File("tmp")).empty());
}

// Bad values of the other settings print with the defaults, each with a
// "WARNING:" line; the options that no longer change the print are gone.
TEST_F(CupsFilterTest, BadValuesPrintWithTheDefaults) {
  const std::string strPdf = m_dir.File("doc.pdf");
  MakeTestPdf(strPdf, 1);
  RunResult run = RunFilter("1",
                            "PageSize=A6 sides=foo print-color-mode=bogus collate=maybe "
                            "Brightness=80 VXGray=ON",
                            strPdf);
  ASSERT_EQ(run.Status(), 0) << run.sErr;
  for (const char* pszLine :
       {"WARNING: sides=foo is not a two-sided setting of the VX100; printing with the queue "
        "default Duplex=None instead\n",
        "WARNING: print-color-mode=bogus is not a colour mode of the VX100; printing with the "
        "queue default ColorModel=RGB instead\n",
        "WARNING: collate=maybe is not a collation setting of the VX100; printing with the "
        "queue default Collate=False instead\n",
        "DEBUG: job settings: -md Plain -pt A6 -inslot AutoSelect -reso Normal -copies 1 "
        "-collate OFF -corm FullColor -duplex None -sb OFF\n"}) {
    EXPECT_NE(run.sErr.find(pszLine), std::string::npos) << pszLine << run.sErr;
  }
  PrintedJob job;
  ASSERT_TRUE(ReadPrintedJob(run.sOut, &job));
  EXPECT_TRUE(HasPjlLine(job, "@PJL SET DUPLEX=OFF"));
  EXPECT_TRUE(HasPjlLine(job, "@PJL SET RENDERMODE=COLOR"));
  ExpectPages(job, RenderReference(strPdf, kA6Width, kA6Height), {1}, kA6Width, kA6Height, false,
              false);
}

// A refusal by the settings tool itself (here a stand-in that refuses the
// paper size) reaches the log in the tool's words as "DEBUG:" lines only;
// the job fails with the option that set the refused value.
TEST_F(CupsFilterTest, SettingsToolRefusalIsInTheDebugLogOnly) {
  const std::string strTree = m_dir.File("tree");
  pwgtest::CopyForAllUsers(FILTER_TREE_DIR, strTree);
  const std::string strTool = strTree + "/paramset";
  ASSERT_EQ(unlink(strTool.c_str()), 0);
  WriteFile(strTool,
            "#!/bin/sh\necho 'Error: -pt A6 :prohibited item is selected !!' >&2\nexit 11\n");
  ASSERT_EQ(chmod(strTool.c_str(), 0755), 0);
  const std::string strPdf = m_dir.File("doc.pdf");
  MakeTestPdf(strPdf, 1);
  const std::string strFilter =
      strTree + "/" + std::string(FILTER_PATH).substr(std::string(FILTER_PATH).rfind('/') + 1);
  RunResult run = RunWithEnvironment(
      strFilter, {"pdftovxpwg", "1", "alice", "t", "1", "media=A6", strPdf}, Environment());
  EXPECT_EQ(run.Status(), 1);
  EXPECT_EQ(run.sOut, "");
  EXPECT_NE(run.sErr.find("DEBUG: settings tool: Error: -pt A6 :prohibited item is selected !!\n"),
            std::string::npos)
      << run.sErr;
  EXPECT_NE(run.sErr.find("ERROR: " + pwgtest::RefusedPairMessage("media=A6", "VX100") + "\n"),
            std::string::npos)
      << run.sErr;
  EXPECT_EQ(run.sErr.find("ERROR: Error:"), std::string::npos) << run.sErr;
  EXPECT_TRUE(ListTree(m_dir.File("tmp")).empty());
}

TEST_F(CupsFilterTest, BadCallsFail) {
  RunResult run =
      RunWithEnvironment(FILTER_PATH, {"pdftovxpwg", "1", "alice", "t", "1"}, Environment());
  EXPECT_EQ(run.Status(), 1);
  EXPECT_NE(run.sErr.find("Usage: pdftovxpwg job-id user title copies options [file]"),
            std::string::npos);
  run = RunWithEnvironment(FILTER_PATH, {"pdftovxpwg", "1", "alice", "t", "1", ""},
                           {"PPD=" + m_dir.File("missing.ppd"), "TMPDIR=" + m_dir.File("tmp")});
  EXPECT_EQ(run.Status(), 1);
  EXPECT_NE(run.sErr.find("ERROR: Cannot read the PPD file"), std::string::npos) << run.sErr;
  WriteFile(m_dir.File("not.pdf"), "%!PS\nthis is not PostScript either\n");
  run = RunFilter("1", "", m_dir.File("not.pdf"));
  EXPECT_EQ(run.Status(), 1);
  EXPECT_NE(run.sErr.find("ERROR: "), std::string::npos) << run.sErr;
  EXPECT_TRUE(ListTree(m_dir.File("tmp")).empty());
}

// A document that fails to render after its first page: the job fails with
// the renderer's reason and its printer job ends as a cancelled one, not as
// a finished print of part of the document.
TEST_F(CupsFilterTest, RenderingFailureEndsTheJobCancelled) {
  WriteFile(m_dir.File("broken.ps"),
            "%!PS\n/Helvetica findfont 60 scalefont setfont\n"
            "100 400 moveto (one) show showpage\nnosuchoperator\n");
  RunResult run = RunFilter("1", "PageSize=A6", m_dir.File("broken.ps"));
  EXPECT_EQ(run.Status(), 1);
  EXPECT_NE(run.sErr.find("ERROR: ghostscript could not render the document"), std::string::npos)
      << run.sErr;
  PrintedJob job;
  ASSERT_TRUE(ReadPrintedJob(run.sOut, &job));
  EXPECT_TRUE(job.bCancelled);
  EXPECT_TRUE(ListTree(m_dir.File("tmp")).empty());
}

// A printer job that cannot be written (a full disk behind the device) is a
// failed job, with pwgfilter's reason, and nothing is left behind.
TEST_F(CupsFilterTest, OutputThatCannotBeWrittenFailsTheJob) {
  const std::string strPdf = m_dir.File("doc.pdf");
  MakeTestPdf(strPdf, 2);
  const RunResult run = pwgtest::RunProgram(
      FilterToFile({"pdftovxpwg", "9", "bob", "Full", "2", "", strPdf}, "/dev/full"));
  EXPECT_EQ(run.Status(), 1);
  EXPECT_NE(run.sErr.find(pwgtest::WritingFailedMessage("No space left on device")),
            std::string::npos)
      << run.sErr;
  EXPECT_NE(run.sErr.find("ERROR: The printer job could not be written\n"), std::string::npos)
      << run.sErr;
  EXPECT_EQ(run.sErr.find("INFO: The printer is ready"), std::string::npos) << run.sErr;
  EXPECT_TRUE(ListTree(m_dir.File("tmp")).empty());
}

// SIGTERM while pages are being rendered and printed, uncollated (copies
// from pwgfilter's spool) by one renderer or collated (one rendering per
// copy) by two: the job ends with the cancel sequence and the job end, the
// filter exits with 0, no renderer outlives it and nothing is left in TMPDIR
// (the copy spool of pwgfilter included).
TEST_F(CupsFilterTest, TerminationCancelsTheJobAndCleansUp) {
  const std::string strPdf = m_dir.File("long.pdf");
  MakeTestPdf(strPdf, 40);
  struct Case {
    const char* pszOptions;
    const char* pszRenderers;
  };
  for (const Case& test :
       {Case{"nocollate", "1"}, Case{"collate sides=two-sided-long-edge", "2"}}) {
    const char* pszOptions = test.pszOptions;
    SCOPED_TRACE(pszOptions);
    m_added = {std::string("VX_RENDERERS=") + test.pszRenderers};
    const std::string strOut = m_dir.File("job.bin");
    pwgtest::RunningProgram filter(
        FilterToFile({"pdftovxpwg", "9", "bob", "Long", "3", pszOptions, strPdf}, strOut));
    ASSERT_GT(filter.Pid(), 0);
    // Wait for the first page header to reach the output.
    pwgtest::WaitUntil(std::chrono::seconds(30), std::chrono::milliseconds(50),
                       [&] { return ReadFile(strOut).find("PwgRaster") != std::string::npos; });
    kill(filter.Pid(), SIGTERM);
    const RunResult run = filter.Finish();
    EXPECT_EQ(run.Status(), 0) << run.sErr;
    PrintedJob job;
    ASSERT_TRUE(ReadPrintedJob(ReadFile(strOut), &job));
    EXPECT_TRUE(job.bCancelled);
    EXPECT_EQ(job.strJobEnd, "\x1b%-12345X@PJL EOJ NAME=\"Long\"\r\n\x1b%-12345X");
    EXPECT_FALSE(ProcessReads(strPdf)) << "a renderer outlived the filter";
    EXPECT_TRUE(ListTree(m_dir.File("tmp")).empty());
  }
}

// SIGTERM early in the job, wherever it finds the filter (before its
// handler, while the settings are made, while a page is rendered or read):
// nothing is printed, or the job is a cancelled one (or, when the request
// came too late, the whole job); never a cut job, and nothing is left behind. The exit status is 0,
// or the signal's own when it came before the filter could install its handler.
TEST_F(CupsFilterTest, TerminationEarlyInTheJob) {
  const std::string strPdf = m_dir.File("doc.pdf");
  MakeTestPdf(strPdf, 5);
  for (int nDelayMillis : {0, 100, 300, 600}) {
    SCOPED_TRACE(nDelayMillis);
    const std::string strOut = m_dir.File("job.bin");
    pwgtest::RunningProgram filter(
        FilterToFile({"pdftovxpwg", "9", "bob", "Short", "1", "", strPdf}, strOut));
    ASSERT_GT(filter.Pid(), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(nDelayMillis));
    kill(filter.Pid(), SIGTERM);
    const int nStatus = filter.Finish().Status();
    EXPECT_TRUE(nStatus == 0 || nStatus == 128 + SIGTERM) << nStatus;
    const std::string strJob = ReadFile(strOut);
    if (!strJob.empty()) {
      PrintedJob job;  // the request came after the first page had begun
      ASSERT_TRUE(ReadPrintedJob(strJob, &job));
      EXPECT_TRUE(job.bCancelled || job.pages.size() == 5) << job.pages.size() << " pages";
    }
    EXPECT_TRUE(ListTree(m_dir.File("tmp")).empty());
  }
}

// cupsd passes a private job's PIN on the filter's command line, where any
// local user reads it (ps, /proc/<pid>/cmdline); the filter overwrites it
// there while it waits for its document, and still sends it to the printer.
TEST_F(CupsFilterTest, PinLeavesTheCommandLine) {
  const std::string strPdf = m_dir.File("doc.pdf");
  MakeTestPdf(strPdf, 1);
  const std::string strMarker = m_dir.File("pin-title");
  int anPipe[2];
  ASSERT_EQ(pipe2(anPipe, O_CLOEXEC), 0);
  pwgtest::RunRequest request =
      ProgramRun(FILTER_PATH,
                 {"pdftovxpwg", "42", "alice", strMarker, "1",
                  "PageSize=A6 job-password=4711 VXHoldKey='Custom.4711' media=A6"},
                 Environment());
  request.eInput = pwgtest::InputMode::kDescriptor;
  request.nInputFd = anPipe[0];
  request.nTimeoutMs = 300000;
  RunResult run;
  std::thread filter([&] { run = pwgtest::RunProgram(request); });
  // The filter's own command line, once it is waiting for its document.
  std::string strArgs;
  pwgtest::WaitUntil(std::chrono::seconds(60), std::chrono::milliseconds(20), [&] {
    for (const std::string& strEntry : pwgtest::ListDir("/proc")) {
      if (strEntry.find_first_not_of("0123456789") != std::string::npos) continue;
      const std::string strNow = ReadFile("/proc/" + strEntry + "/cmdline");
      if (strNow.find(strMarker) != std::string::npos) strArgs = strNow;
    }
    return strArgs.find("job-password=****") != std::string::npos;
  });
  const std::string strDocument = ReadFile(strPdf);
  const bool bWritten = write(anPipe[1], strDocument.data(), strDocument.size()) ==
                        static_cast<ssize_t>(strDocument.size());
  close(anPipe[1]);
  filter.join();
  close(anPipe[0]);
  ASSERT_TRUE(bWritten);
  EXPECT_NE(strArgs.find("job-password=**** "), std::string::npos) << strArgs;
  EXPECT_NE(strArgs.find("VXHoldKey=************* "), std::string::npos) << strArgs;
  EXPECT_NE(strArgs.find("media=A6"), std::string::npos) << strArgs;
  EXPECT_EQ(strArgs.find("4711"), std::string::npos) << strArgs;
  ASSERT_EQ(run.Status(), 0) << run.sErr;
  PrintedJob job;
  ASSERT_TRUE(ReadPrintedJob(run.sOut, &job));
  EXPECT_TRUE(HasPjlLine(job, "@PJL SET HOLDKEY=4711"));
}

}  // namespace
