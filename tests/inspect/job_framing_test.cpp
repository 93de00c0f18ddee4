// The framing around the pages: the PJL header, the job end, the cancel run.
#include <gtest/gtest.h>

#include <span>
#include <string>

#include "job_builder.h"
#include "job_end.h"
#include "pjl_header.h"

namespace {

// Views the string's bytes without copying, so the string must outlive the span.
std::span<const uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

const std::string kUel = "\x1b%-12345X";

TEST(PjlHeader, ReadsLinesLogCodeAndRasterStart) {
  std::string job = BuildPjlHeaderWithLog(kDefaultLogCode) + "rest";
  PjlHeader header;
  std::string error;
  ASSERT_TRUE(ParsePjlHeader(Bytes(job), &header, &error)) << error;
  EXPECT_EQ(header.lines.size(), 7u);
  EXPECT_EQ(header.lines[0], "@PJL ");
  EXPECT_EQ(header.nLogLine, 4);
  EXPECT_EQ(header.logCode, kDefaultLogCode);
  EXPECT_EQ(job.substr(header.nSyncOffset, 4), "RaS2");
  // The raster starts right after the four sync bytes.
  EXPECT_EQ(job.substr(header.nRasterOffset), "rest");
}

TEST(PjlHeader, RefusesWhatIsNoPwgRasterJob) {
  const std::string kEnter = "@PJL ENTER LANGUAGE=PWGRASTER\n";
  struct Case {
    std::string job;
    const char* pszMessage;
  } const kCases[] = {
      {"@PJL \n" + kEnter + "RaS2", "does not start with the PJL UEL"},
      {kUel + "@PJL \n" + kEnter + "RaS3", "no \"RaS2\" after the PJL header at byte 45"},
      {kUel + "@PJL \n" + kEnter, "no \"RaS2\" after the PJL header"},
      {kUel + "@PJL \nRaS2", "without \"@PJL ENTER LANGUAGE=PWGRASTER\""},
      {kUel + "@PJL \n@PJL ENTER LANGUAGE=PCL\nRaS2", "switches to PCL, not to PWGRASTER"},
      {kUel + "@PJL SET HOLD=OFF", "has no line feed"},
  };
  // Messages are matched as substrings; byte 45 is 9 bytes of UEL, 6 of "@PJL \n" and 30 of the
  // ENTER line.
  for (const Case& c : kCases) {
    PjlHeader header;
    std::string error;
    EXPECT_FALSE(ParsePjlHeader(Bytes(c.job), &header, &error));
    EXPECT_NE(error.find(c.pszMessage), std::string::npos) << error;
  }
}

TEST(PrintableText, EscapesControlBytesAndKeepsUtf8) {
  // Control bytes become uppercase \xHH and a backslash is doubled, so the escapes stay
  // unambiguous.
  EXPECT_EQ(PrintableText("a\x1b\tb\\"), "a\\x1B\\x09b\\\\");
  EXPECT_EQ(PrintableText("caf\xc3\xa9"), "caf\xc3\xa9");
  // A lone UTF-8 lead byte is not a whole character and is escaped, while the complete two-byte
  // sequence above is kept.
  EXPECT_EQ(PrintableText("\xc3"), "\\xC3");
}

TEST(JobEnd, FindsTheEndOfJobAndTheCancelRun) {
  const std::string kPrefix = "pages";  // stands for the raster bytes
  struct Case {
    std::string tail;
    JobEndState eState;
    const char* pszEoj;
    bool bCancelled;
  } const kCases[] = {
      {BuildJobEnd(""), JobEndState::kFound, "", false},
      {BuildJobEnd("report"), JobEndState::kFound, "@PJL EOJ NAME=\"report\"", false},
      {CancelRun() + BuildJobEnd("x"), JobEndState::kFound, "@PJL EOJ NAME=\"x\"", true},
      // One zero byte short of the cancel run: just bytes before the end.
      {std::string(5767, '\0') + BuildJobEnd(""), JobEndState::kFound, "", false},
      {kUel, JobEndState::kMalformed, "", false},
      {kUel + "@PJL EOJ\r\n" + kUel, JobEndState::kMalformed, "", false},
      {kUel + "@PJL EOJ NAME=\"a\"\r\nb\r\n" + kUel, JobEndState::kMalformed, "", false},
      {BuildJobEnd("") + "x", JobEndState::kMissing, "", false},
      {"", JobEndState::kMissing, "", false},
  };
  // kMissing means the tail does not end with a UEL; kMalformed means it does, but the bytes are
  // not a UEL, an optional EOJ NAME line ending in CR LF, and a UEL.
  for (const Case& c : kCases) {
    std::string job = kPrefix + c.tail;
    JobEnd end = FindJobEnd(Bytes(job), kPrefix.size());
    // Only the first 40 bytes are traced, escaped, so the 5768-byte zero run does not flood the
    // output.
    SCOPED_TRACE(PrintableText(c.tail.substr(0, 40)));
    EXPECT_EQ(end.eState, c.eState);
    EXPECT_EQ(end.eojLine, c.pszEoj);
    EXPECT_EQ(end.bCancelled, c.bCancelled);
    if (c.eState == JobEndState::kFound) {
      EXPECT_EQ(job.substr(end.nOffset, 9), kUel);
      // A cancelled job's raster ends where its zero run begins, 5768 bytes before the end's first
      // UEL.
      EXPECT_EQ(end.nRasterEnd, c.bCancelled ? end.nOffset - 5768 : end.nOffset);
    }
  }
}

TEST(JobEnd, LooksNoFurtherBackThanTheRaster) {
  // The opening UEL of the job must not be taken for the opening UEL of its end.
  std::string job = kUel + "RaS2" + kUel;
  // The search starts after "RaS2" at byte 13, so the UEL at byte 0 is out of reach and the lone
  // UEL at the end counts as malformed.
  JobEnd end = FindJobEnd(Bytes(job), kUel.size() + 4);
  EXPECT_EQ(end.eState, JobEndState::kMalformed);
}

}  // namespace
