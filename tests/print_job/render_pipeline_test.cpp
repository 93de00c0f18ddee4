// The rendering flow: pages of parallel renderers in page order, collated
// copies with new-sheet markers, renderers that fail or stall, cancel requests,
// and no renderer left running afterwards. A stand-in renderer makes pages
// whose bytes are their page numbers.
#include "render_pipeline.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "descriptor.h"
#include "file_io.h"
#include "temp_dir.h"

namespace {

constexpr int kWidth = 8;
constexpr int kHeight = 4;
constexpr int kNewSheet = -1;
constexpr char kNewSheetMarker[] = "P6\n#new-sheet\n0 0\n255\n";

// Splits the flow's output into pages: the value of each page's bytes, or
// kNewSheet for pwgfilter's new-sheet marker; -2 for anything else.
std::vector<int> PagesOf(const std::string& strOut) {
  const std::string strHeader =
      "P6\n" + std::to_string(kWidth) + " " + std::to_string(kHeight) + "\n255\n";
  const size_t nBody = static_cast<size_t>(kWidth) * kHeight * 3;
  const std::string strMarker = kNewSheetMarker;
  std::vector<int> pages;
  for (size_t nAt = 0; nAt < strOut.size(); nAt += strHeader.size() + nBody) {
    if (strOut.compare(nAt, strMarker.size(), strMarker) == 0) {
      pages.push_back(kNewSheet);
      nAt += strMarker.size() - strHeader.size() - nBody;
      continue;
    }
    if (strOut.compare(nAt, strHeader.size(), strHeader) != 0 ||
        strOut.size() - nAt < strHeader.size() + nBody) {
      pages.push_back(-2);
      break;
    }
    const std::string strBody = strOut.substr(nAt + strHeader.size(), nBody);
    const unsigned char c = static_cast<unsigned char>(strBody[0]);
    const bool bUniform = strBody.find_first_not_of(strBody[0]) == std::string::npos;
    pages.push_back(bUniform ? c : -2);
  }
  return pages;
}

// True when no process of the pids file lives any more.
bool AllEnded(const std::string& strPidsFile) {
  std::istringstream pids(pwgtest::ReadFile(strPidsFile));
  for (pid_t nPid; pids >> nPid;) {
    if (kill(nPid, 0) == 0) return false;
  }
  return true;
}

struct FlowRun {
  RenderOutcome outcome;
  std::vector<int> pages;
  int nPagesReported = 0;
  std::string strErrors;
};

class RenderPipelineTest : public ::testing::Test {
 protected:
  // A job of the fake renderer on a stand-in document (the lines the fake
  // renderer reads), written to the document file.
  RenderJob FakeJob(const std::string& strDocument) {
    pwgtest::WriteFile(m_strDocument, strDocument);
    RenderJob job;
    job.stSetup.strGhostscript = FAKE_RENDERER_PATH;
    job.stSetup.strStdbuf.clear();
    job.stSetup.strDocument = m_strDocument;
    job.stSetup.nWidth = kWidth;
    job.stSetup.nHeight = kHeight;
    return job;
  }

  // Renders a stand-in document (the lines the fake renderer reads) into a
  // pipe and reads the pipe back. onPage raises the cancel flag at the page
  // nCancelAtPage; nCancelAfterMillis > 0 raises it from another thread.
  FlowRun Render(const std::string& strDocument, int nRenderers, int nCopies, bool bDuplex,
                 int nCancelAtPage = 0, int nCancelAfterMillis = 0) {
    RenderJob job = FakeJob(strDocument);
    job.nRenderers = nRenderers;
    job.nCopies = nCopies;
    job.bDuplex = bDuplex;
    FlowRun run;
    m_nCancel = 0;
    RenderEvents events;
    events.onPage = [&run, this, nCancelAtPage] {
      if (++run.nPagesReported == nCancelAtPage) m_nCancel = 1;
    };
    events.onError = [&run](const std::string& strWhy) { run.strErrors += strWhy + "\n"; };
    Descriptor readEnd;
    Descriptor writeEnd;
    EXPECT_TRUE(MakePipe(&readEnd, &writeEnd));
    std::string strOut;
    std::thread reader([&readEnd, &strOut] {
      char acBuffer[4096];
      for (ssize_t nRead; (nRead = read(readEnd.Get(), acBuffer, sizeof acBuffer)) > 0;) {
        strOut.append(acBuffer, static_cast<size_t>(nRead));
      }
    });
    std::thread canceller;
    if (nCancelAfterMillis > 0) {
      canceller = std::thread([this, nCancelAfterMillis] {
        std::this_thread::sleep_for(std::chrono::milliseconds(nCancelAfterMillis));
        m_nCancel = 1;
      });
    }
    run.outcome = RenderDocument(job, writeEnd.Get(), &m_nCancel, events);
    writeEnd.Close();
    reader.join();
    if (canceller.joinable()) canceller.join();
    run.pages = PagesOf(strOut);
    return run;
  }

  pwgtest::TempDir m_dir;
  const std::string m_strDocument = m_dir.File("doc.txt");
  volatile sig_atomic_t m_nCancel = 0;
};

TEST_F(RenderPipelineTest, PagesComeInOrder) {
  struct Case {
    const char* pszName;
    const char* pszDocument;
    int nRenderers;
    int nCopies;
    bool bDuplex;
    std::vector<int> expected;
  };
  const Case kCases[] = {
      {"odd count, two renderers", "pages 5", 2, 1, false, {1, 2, 3, 4, 5}},
      {"even count, two renderers", "pages 6", 2, 1, false, {1, 2, 3, 4, 5, 6}},
      {"one renderer", "pages 3", 1, 1, false, {1, 2, 3}},
      {"one page, two renderers", "pages 1", 2, 1, false, {1}},
      {"collated duplex, odd", "pages 3", 2, 2, true, {1, 2, 3, kNewSheet, 1, 2, 3}},
      {"collated duplex, three copies", "pages 1", 2, 3, true, {1, kNewSheet, 1, kNewSheet, 1}},
      {"collated duplex, even", "pages 4", 2, 2, true, {1, 2, 3, 4, kNewSheet, 1, 2, 3, 4}},
      {"collated one-sided, odd", "pages 3", 2, 2, false, {1, 2, 3, 1, 2, 3}},
      {"no pages", "pages 0", 2, 2, true, {}},
  };
  for (const Case& test : kCases) {
    SCOPED_TRACE(test.pszName);
    const FlowRun run = Render(test.pszDocument, test.nRenderers, test.nCopies, test.bDuplex);
    EXPECT_EQ(run.outcome.result, PumpResult::kDone) << run.strErrors;
    EXPECT_EQ(run.pages, test.expected);
    int nRendered = 0;
    for (int nPage : test.expected) nRendered += nPage != kNewSheet;
    EXPECT_EQ(run.nPagesReported, nRendered);
    EXPECT_EQ(run.outcome.nPagesBegun, nRendered);
    EXPECT_EQ(run.strErrors, "");
    EXPECT_TRUE(AllEnded(m_strDocument + ".pids"));
    unlink((m_strDocument + ".pids").c_str());
  }
}

// A renderer that fails stops the pages where it failed, even when the
// other renderer has later pages ready; the flow says why and stops every
// renderer.
TEST_F(RenderPipelineTest, FailuresStopThePagesWhereTheyHappen) {
  struct Case {
    const char* pszName;
    const char* pszDocument;
    int nRenderers;
    std::vector<int> expected;  // whole pages passed on
    const char* pszError;
  };
  const Case kCases[] = {
      {"even renderer fails", "pages 6\nfail 4 3", 2, {1, 2, 3}, "(status 3)"},
      {"odd renderer fails", "pages 6\nfail 3 2", 2, {1, 2}, "(status 2)"},
      {"first page fails", "pages 6\nfail 1 1", 2, {}, "(status 1)"},
      {"single renderer fails", "pages 4\nfail 3 5", 1, {1, 2}, "(status 5)"},
      {"pages of another size", "pages 2\nsize 9x4", 2, {}, "9x4 pixels instead of 8x4"},
  };
  for (const Case& test : kCases) {
    SCOPED_TRACE(test.pszName);
    const FlowRun run = Render(test.pszDocument, test.nRenderers, 1, false);
    EXPECT_EQ(run.outcome.result, PumpResult::kFailed);
    EXPECT_FALSE(run.outcome.bOutputClosed);
    EXPECT_EQ(run.pages, test.expected);
    EXPECT_NE(run.strErrors.find(test.pszError), std::string::npos) << run.strErrors;
    EXPECT_TRUE(AllEnded(m_strDocument + ".pids"));
    unlink((m_strDocument + ".pids").c_str());
  }
}

// A cancel request ends the flow at once, whether it finds the pump between
// pages or waiting for a renderer that makes no progress (raised from
// another thread, with no signal to interrupt the wait); renderers that
// hang are stopped.
TEST_F(RenderPipelineTest, CancelEndsTheFlow) {
  FlowRun run = Render("pages 8\nhang 5", 2, 2, true, 2);
  EXPECT_EQ(run.outcome.result, PumpResult::kCancelled);
  EXPECT_EQ(run.pages, (std::vector<int>{1, 2}));
  EXPECT_TRUE(AllEnded(m_strDocument + ".pids"));
  unlink((m_strDocument + ".pids").c_str());

  const auto start = std::chrono::steady_clock::now();
  run = Render("pages 8\nhang 3", 2, 1, false, 0, 300);
  EXPECT_EQ(run.outcome.result, PumpResult::kCancelled);
  EXPECT_EQ(run.pages, (std::vector<int>{1, 2}));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  EXPECT_TRUE(AllEnded(m_strDocument + ".pids"));
}

// A reader that goes away is reported as such, not as the renderer's fault.
TEST_F(RenderPipelineTest, ClosedOutputIsReported) {
  RenderJob job = FakeJob("pages 4");
  job.nRenderers = 2;
  Descriptor readEnd;
  Descriptor writeEnd;
  ASSERT_TRUE(MakePipe(&readEnd, &writeEnd));
  readEnd.Close();
  signal(SIGPIPE, SIG_IGN);
  std::string strErrors;
  RenderEvents events;
  events.onError = [&strErrors](const std::string& strWhy) { strErrors += strWhy; };
  const RenderOutcome outcome = RenderDocument(job, writeEnd.Get(), &m_nCancel, events);
  EXPECT_EQ(outcome.result, PumpResult::kFailed);
  EXPECT_TRUE(outcome.bOutputClosed);
  EXPECT_EQ(outcome.strOutputError, "pwgfilter stopped reading the pages");
  EXPECT_EQ(strErrors, "");
  EXPECT_TRUE(AllEnded(m_strDocument + ".pids"));
}

}  // namespace
