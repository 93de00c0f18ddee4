// pwginspect as a program, on jobs built byte by byte: the report, the
// strict checks, cancelled jobs and the page images.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "job_builder.h"
#include "test_support.h"

namespace {

// Long-edge duplex on A4, so the second page is a turned back side.
const std::string kDuplexLog = "I0004036110000000100020009000201000007";
// Page 1, colour 3 x 2: line repeat 1 prints the line twice; run byte 1 repeats pixel 1,2,3 twice
// and run byte 0 gives pixel 4,5,6 once, so 9 encoded bytes become 18.
const std::string kColourLines("\x01\x01\x01\x02\x03\x00\x04\x05\x06", 9);
// Page 2, grey 4 x 3: one line with literal byte 0xFD (257 - 253 = 4 pixels), then a line printed
// twice with run byte 3 repeating 0x99 four times, giving 12 pixel bytes.
const std::string kGreyLines("\x00\xFD\x10\x20\x30\x40\x01\x03\x99", 9);

// Seven PJL lines; with the UEL and "RaS2" the header is 202 bytes, so "RaS2" sits at byte 198 and
// page 1 at byte 202.
std::string SampleHeader() {
  return BuildPjlHeader({"@PJL ", "@PJL SET HOLD=OFF", "@PJL SET USERNAME=\"alice\"",
                         "@PJL SET JOBNAME=\"report\"", "@PJL SET PAPER=A4",
                         "@PJL JOBSETTINGLOG DRIVER=" + kDuplexLog,
                         "@PJL ENTER LANGUAGE=PWGRASTER"});
}

std::string SamplePages() {
  return BuildPageHeader(3, 2, true) + kColourLines + BuildPageHeader(4, 3, false) + kGreyLines;
}

std::string SampleJob() {
  return SampleHeader() + SamplePages() + BuildJobEnd("report");
}

class InspectProgram : public ::testing::Test {
 protected:
  // Writes the job to one fixed file in the fixture's directory and puts any options before its
  // path, which is always the last argument.
  RunResult Inspect(const std::string& job, std::vector<std::string> extra = {}) {
    WriteFile(m_dir.File("job.pjl"), job);
    std::vector<std::string> argv{PWGINSPECT_PATH};
    argv.insert(argv.end(), extra.begin(), extra.end());
    argv.push_back(m_dir.File("job.pjl"));
    return RunCommandLine(argv);
  }

  TempDir m_dir;
};

TEST_F(InspectProgram, ReportsHeaderPagesEndAndTotals) {
  RunResult result = Inspect(SampleJob());
  ASSERT_EQ(result.Status(), 0) << result.sErr;
  EXPECT_EQ(result.sErr, "");
  // Worked totals: page 1 is 18 / 9 = 2.0, page 2 is 12 / 9 = 1.3, both 30 / 18 = 1.7; the end
  // starts at 202 + 2 x (1796 + 9) = 3812 and adds 42 bytes for 3854. Page 2 is turned because
  // duplex 0100 is long-edge and the page is even.
  std::string expected =
      "Job: " + m_dir.File("job.pjl") + ", " + std::to_string(SampleJob().size()) + " bytes\n" +
      "PJL header: 7 lines after the UEL\n"
      "  <UEL>\n"
      "  @PJL \n"
      "  @PJL SET HOLD=OFF\n"
      "  @PJL SET USERNAME=\"alice\"\n"
      "  @PJL SET JOBNAME=\"report\"\n"
      "  @PJL SET PAPER=A4\n"
      "  @PJL JOBSETTINGLOG DRIVER=I0004036110000000100020009000201000007\n"
      "      media    00000001  Plain or Thick\n"
      "      quality  0002      Normal\n"
      "      paper    0009      A4\n"
      "      colour   0002      FullColor or Auto\n"
      "      duplex   0100      DuplexNoTumble\n"
      "      source   0007      AutoSelect\n"
      "  @PJL ENTER LANGUAGE=PWGRASTER\n"
      "Raster: \"RaS2\" at byte 198\n"
      "Page 1: 3 x 2 px, sRGB, 24 bits/pixel, 300 x 300 dpi, paper 595 x 842 pt, 9 bytes encoded,"
      " ratio 2.0:1\n"
      "Page 2: 4 x 3 px, sGray, 8 bits/pixel, 300 x 300 dpi, paper 595 x 842 pt, 9 bytes encoded,"
      " ratio 1.3:1, turned 180\n"
      "Job end: byte 3812, <UEL> @PJL EOJ NAME=\"report\" <UEL>\n"
      "Cancelled: no\n"
      "Total: 2 pages, 30 bytes of pixels in 18 bytes encoded, ratio 1.7:1, job 3854 bytes\n";
  EXPECT_EQ(result.sOut, expected);
}

TEST_F(InspectProgram, WithoutAUsableLogTheOrientationIsUnknown) {
  const std::string kPage = BuildPageHeader(3, 2, true) + kColourLines;
  for (const std::string& logLine : {std::string("@PJL SET PAPER=A4"),
                                     std::string("@PJL JOBSETTINGLOG DRIVER=I00040361100000001")}) {
    std::string job = BuildPjlHeader({"@PJL ", logLine, "@PJL ENTER LANGUAGE=PWGRASTER"}) + kPage +
                      kPage + BuildJobEnd("");
    RunResult result = Inspect(job);
    ASSERT_EQ(result.Status(), 0) << result.sErr;
    EXPECT_NE(result.sOut.find(", ratio 2.0:1, orientation unknown (no job setting log)\nPage 2:"),
              std::string::npos)
        << result.sOut;
    // Only the short DRIVER line gets the malformed-code note; a header without JOBSETTINGLOG gets
    // no note but still an unknown orientation.
    bool bMalformed = logLine.find("DRIVER") != std::string::npos;
    EXPECT_EQ(
        result.sOut.find("  " + logLine + "\n      (not a 38-character job setting log code)\n") !=
            std::string::npos,
        bMalformed)
        << result.sOut;
  }
}

TEST_F(InspectProgram, ReadsStandardInput) {
  WriteFile(m_dir.File("job.pjl"), SampleJob());
  // "-" reads the job from standard input; the first report line names the source, so both reports
  // are compared from their first line feed.
  RunResult fromStdin = RunCommandLine({PWGINSPECT_PATH, "-"}, m_dir.File("job.pjl"));
  ASSERT_EQ(fromStdin.Status(), 0) << fromStdin.sErr;
  RunResult fromFile = Inspect(SampleJob());
  EXPECT_EQ(fromStdin.sOut.substr(fromStdin.sOut.find('\n')),
            fromFile.sOut.substr(fromFile.sOut.find('\n')));
}

TEST_F(InspectProgram, ACancelledJobIsReportedAsSuch) {
  // The cancel struck inside the second page's first line.
  std::string job = SampleHeader() + BuildPageHeader(3, 2, true) + kColourLines +
                    BuildPageHeader(4, 3, false) + kGreyLines.substr(0, 3) + CancelRun() +
                    BuildJobEnd("");
  RunResult result = Inspect(job, {"--png", m_dir.File("pages")});
  ASSERT_EQ(result.Status(), 0) << result.sErr;
  EXPECT_NE(result.sOut.find("Page 2: 4 x 3 px, sGray, cut short by the cancel after 0 of 3 lines"
                             " (3 bytes encoded)\n"),
            std::string::npos)
      << result.sOut;
  // The zero run starts at 202 + 1805 + 1796 + 3 = 3806, after the three grey bytes that did not
  // finish a line.
  EXPECT_NE(result.sOut.find("Cancelled: yes, 5768 zero bytes from byte 3806\n"), std::string::npos)
      << result.sOut;
  EXPECT_NE(result.sOut.find("Total: 1 page, 18 bytes"), std::string::npos) << result.sOut;
  EXPECT_NE(result.sOut.find("Image 1: "), std::string::npos);
  // Only complete pages are written as images, so the cut page 2 has no PNG.
  EXPECT_EQ(result.sOut.find("Image 2: "), std::string::npos);
}

TEST_F(InspectProgram, ACancelBeforeAnyPageLeavesAnEmptyJob) {
  RunResult result = Inspect(SampleHeader() + CancelRun() + BuildJobEnd("t"));
  ASSERT_EQ(result.Status(), 0) << result.sErr;
  EXPECT_NE(result.sOut.find("Cancelled: yes"), std::string::npos);
  // With no encoded bytes the ratio has no value and prints as "-".
  EXPECT_NE(result.sOut.find("Total: 0 pages, 0 bytes of pixels in 0 bytes encoded, ratio -"),
            std::string::npos);
}

struct Corruption {
  const char* pszName;
  std::string job;
  std::string message;  // the whole line on standard error
};

// Each case starts from a fresh copy of the sample job, so only one fault is present at a time.
std::vector<Corruption> Corruptions() {
  const std::string header = SampleHeader();
  const std::string end = BuildJobEnd("report");
  // header.size() is 202, so nPage2 is 2007 and nLines2 is 3803.
  const size_t nPage2 = header.size() + 1796 + 9;  // second page header
  const size_t nLines2 = nPage2 + 1796;            // its lines
  std::string pages = header + SamplePages();
  std::vector<Corruption> cases;
  // Each expected message is the whole standard error line, so the program prefix and the line
  // feed are added here.
  auto add = [&](const char* pszName, std::string job, std::string message) {
    cases.push_back({pszName, std::move(job), "pwginspect: " + message + "\n"});
  };
  std::string job = pages + end;
  job[nPage2] = 'Q';
  add("tag byte flipped", job,
      "page 2 (header at byte " + std::to_string(nPage2) +
          "): the page header does not start with \"PwgRaster\"");
  job = pages + end;
  // The low byte of the width: bytes per line stay 9, while 4 pixels of 24 bits need 12.
  job[header.size() + 375] = 4;  // width 3 -> 4
  add("width byte flipped", job,
      "page 1 (header at byte 202): bytes per line 9 do not match width 4 x 24 bits per pixel"
      " (12 bytes)");
  // Dropping the last byte leaves page 2's first line, 6 bytes, whole and its repeated line
  // unfinished.
  add("page cut short", pages.substr(0, pages.size() - 1) + end,
      "page 2 is cut short: the job ends after 1 of its 3 lines (byte " +
          std::to_string(pages.size() - 1) + ")");
  // The cut also removes the job end, yet the message names the cut page header.
  add("job cut inside a header", pages.substr(0, nPage2 + 1000),
      "page 2 is cut short: its header has 1000 of 1796 bytes");
  add("garbage after the last page", pages + "junk" + end,
      "4 unexpected bytes between page 2 and the job end (from byte " +
          std::to_string(pages.size()) + "; no \"PwgRaster\" page header there)");
  job = pages + end;
  // Offset 7 of page 2's lines: 0 is the line repeat, 1 the 0xFD byte, 2 to 5 the pixels, 6 the
  // second line's repeat, 7 its run byte.
  job[nLines2 + 7] = '\x80';  // run byte of the last line
  add("reserved byte 128", job,
      "page 2, line 2 (byte " + std::to_string(nLines2 + 7) + "): the reserved run byte 128");
  job = pages + end;
  // 0xFC is 257 - 252 = 5 pixels.
  job[nLines2 + 1] = '\xFC';  // a literal run of 5 pixels on a 4-pixel line
  add("run overshoots its line", job,
      "page 2, line 1 (byte " + std::to_string(nLines2 + 1) +
          "): a run of 5 pixels overshoots the line, which has 4 pixels left");
  job = pages + end;
  job.replace(header.size() - 4, 4, "RaS3");
  add("no RaS2", job, "no \"RaS2\" after the PJL header at byte 198; found bytes 52 61 53 33");
  add("no job end", pages, "the job has no end of job: it does not end with the PJL UEL");
  // Without its first UEL, the EOJ line's 24 bytes sit before the remaining UEL, which is taken as
  // the job end, so they count as stray bytes.
  add("end of job without its first UEL", pages + end.substr(9),
      "24 unexpected bytes between page 2 and the job end (from byte " +
          std::to_string(pages.size()) + "; no \"PwgRaster\" page header there)");
  // A lone UEL does end the job but has no opening UEL, so the end is malformed rather than
  // missing.
  add("end of job that is one UEL", pages + end.substr(end.size() - 9),
      "the end of job at byte " + std::to_string(pages.size()) +
          " is not <UEL>, an optional \"@PJL EOJ NAME=\" line and <UEL>");
  return cases;
}

TEST_F(InspectProgram, StrictChecksFailWithAClearMessage) {
  for (const Corruption& c : Corruptions()) {
    SCOPED_TRACE(c.pszName);
    RunResult result = Inspect(c.job);
    // Status 1 marks a fault in the job, and no totals are printed after one.
    EXPECT_EQ(result.Status(), 1);
    EXPECT_EQ(result.sErr, c.message);
    EXPECT_EQ(result.sOut.find("Total:"), std::string::npos);
  }
}

TEST_F(InspectProgram, PagesBeforeAFaultAreStillReported) {
  std::string job = SampleHeader() + SamplePages() + BuildJobEnd("");
  // Same byte as the overshoot case: page 2's first run claims 5 pixels, so page 2 is never
  // reported while page 1 already is.
  job[SampleHeader().size() + 1796 + 9 + 1796 + 1] = '\xFC';
  RunResult result = Inspect(job);
  EXPECT_EQ(result.Status(), 1);
  EXPECT_NE(result.sOut.find("Page 1: 3 x 2 px"), std::string::npos) << result.sOut;
  EXPECT_EQ(result.sOut.find("Page 2:"), std::string::npos) << result.sOut;
}

TEST_F(InspectProgram, UsageAndUnreadableJobs) {
  // Status 2 marks a usage error or a file that cannot be opened, as against 1 for a faulty job.
  EXPECT_EQ(RunCommandLine({PWGINSPECT_PATH}).Status(), 2);
  EXPECT_EQ(RunCommandLine({PWGINSPECT_PATH, "--bogus", "x"}).Status(), 2);
  EXPECT_EQ(RunCommandLine({PWGINSPECT_PATH, "a", "b"}).Status(), 2);
  RunResult missing = RunCommandLine({PWGINSPECT_PATH, m_dir.File("none.pjl")});
  EXPECT_EQ(missing.Status(), 2);
  EXPECT_NE(missing.sErr.find("cannot open"), std::string::npos);
  // An empty file opens fine, so it fails as a job, with status 1.
  RunResult empty = Inspect("");
  EXPECT_EQ(empty.Status(), 1);
  EXPECT_NE(empty.sErr.find("does not start with the PJL UEL"), std::string::npos);
}

std::vector<uint8_t> RandomPixels(size_t nCount, unsigned nSeed) {
  std::mt19937 random(nSeed);
  std::vector<uint8_t> pixels(nCount);
  // random() % 4 * 85 gives 0, 85, 170 or 255.
  for (uint8_t& nByte : pixels) nByte = static_cast<uint8_t>(random() % 4 * 85);
  return pixels;
}

TEST_F(InspectProgram, WritesEachPageAsAPng) {
  // 130 pixels split into runs of 128 and 2; few distinct values make repeats likely.
  std::vector<uint8_t> colour = RandomPixels(130 * 5 * 3, 1);
  std::vector<uint8_t> grey = RandomPixels(7 * 4, 2);
  std::string job = SampleHeader() + BuildPageHeader(130, 5, true) +
                    EncodeLiteralLines(colour, 130, 5, 3) + BuildPageHeader(7, 4, false) +
                    EncodeLiteralLines(grey, 7, 4, 1) + BuildJobEnd("");
  // Images are numbered from 1 with three digits, page-001.png, inside the --png directory.
  RunResult result = Inspect(job, {"--png", m_dir.File("pages")});
  ASSERT_EQ(result.Status(), 0) << result.sErr;
  EXPECT_NE(result.sOut.find("Image 1: " + m_dir.File("pages/page-001.png") + "\n"),
            std::string::npos);
  EXPECT_NE(result.sOut.find("Image 2: " + m_dir.File("pages/page-002.png") + "\n"),
            std::string::npos);
  PngImage image;
  ASSERT_TRUE(ReadPng(m_dir.File("pages/page-001.png"), &image));
  EXPECT_EQ(image.nWidth, 130u);
  EXPECT_EQ(image.nHeight, 5u);
  EXPECT_EQ(image.nChannels, 3);
  // The PNG rows are compared byte for byte with the pixels before encoding.
  EXPECT_EQ(image.pixels, colour);
  ASSERT_TRUE(ReadPng(m_dir.File("pages/page-002.png"), &image));
  EXPECT_EQ(image.nChannels, 1);
  EXPECT_EQ(image.pixels, grey);
}

TEST_F(InspectProgram, PngPagesMatchRepeatedLinesAndRuns) {
  // The hand-coded sample pages: repeat runs and repeated lines decoded by libcups.
  RunResult result = Inspect(SampleJob(), {"--png", m_dir.File("pages")});
  ASSERT_EQ(result.Status(), 0) << result.sErr;
  PngImage image;
  ASSERT_TRUE(ReadPng(m_dir.File("pages/page-001.png"), &image));
  EXPECT_EQ(image.pixels,
            (std::vector<uint8_t>{1, 2, 3, 1, 2, 3, 4, 5, 6, 1, 2, 3, 1, 2, 3, 4, 5, 6}));
  ASSERT_TRUE(ReadPng(m_dir.File("pages/page-002.png"), &image));
  // The grey page's repeated line appears twice: rows 2 and 3 are both four 0x99 bytes.
  EXPECT_EQ(image.pixels, (std::vector<uint8_t>{0x10, 0x20, 0x30, 0x40, 0x99, 0x99, 0x99, 0x99,
                                                0x99, 0x99, 0x99, 0x99}));
}

TEST_F(InspectProgram, APngDirectoryThatIsAFileIsAnError) {
  WriteFile(m_dir.File("plain"), "x");
  RunResult result = Inspect(SampleJob(), {"--png", m_dir.File("plain")});
  // A --png path that is a plain file is a usage-level error, status 2, not a job fault.
  EXPECT_EQ(result.Status(), 2);
  EXPECT_NE(result.sErr.find("cannot create the directory"), std::string::npos) << result.sErr;
}

}  // namespace
