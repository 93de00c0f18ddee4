// The PJL job header, job end, cancel sequence and the output routine.
#include "pjl_framing.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "output_fixture.h"
#include "stdout_capture.h"

namespace {

using namespace std::string_literals;

// PJL universal exit sequence: an escape byte, then "%-12345X". It opens the header and brackets
// the job end.
const std::string kUel = "\x1b%-12345X";

// Each test gets a fresh m_stJob and m_stState. The environment variables that the header and job
// end read are cleared before and after every test, so a value set by one test never reaches the
// next.
class PjlFramingTest : public OutputTest {
 protected:
  // A4 on tray auto, plain paper, normal quality, colour, no duplex.
  void SetUp() override {
    OutputTest::SetUp();
    // PASSWORD, OWNER and TITLE change the header's text, so a value inherited from the shell that
    // runs the tests would break every expected header.
    for (const char* pszName : {"PASSWORD", "OWNER", "TITLE"}) unsetenv(pszName);
    SetSetting(kParamPageSize, "A4");
    PrintSettings& s = m_stJob.stSettings;
    s.nPaperSize = 9;
    s.nResolution = 1;
    s.nColorMode = 2;
    // HeaderWithoutEnvironment expects WriteJobHeader to copy this pixel height into
    // m_stState.nBandHeight.
    s.nPixelHeight = 3508;
  }
  void TearDown() override {
    for (const char* pszName : {"PASSWORD", "OWNER", "TITLE"}) unsetenv(pszName);
    OutputTest::TearDown();
  }

  std::string Header() {
    // Runs WriteJobHeader with stdout captured, requires it to return 0, and gives back every byte
    // it wrote.
    return CaptureStdout([this] { EXPECT_EQ(WriteJobHeader(&m_stJob, &m_stState), 0); });
  }

  // The header text between the end of sBefore and the start of sAfter.
  std::string HeaderBetween(const std::string& sBefore, const std::string& sAfter) {
    const std::string sHeader = Header();
    const size_t nStart = sHeader.find(sBefore);
    // The search starts at nStart, so an earlier copy of sAfter is not taken. If sBefore is
    // missing, nStart is npos and this find also yields npos.
    const size_t nEnd = sHeader.find(sAfter, nStart);
    // Returning the whole header behind a marker makes the failing EXPECT_EQ print the full text
    // instead of a misleading fragment.
    if (nStart == std::string::npos || nEnd == std::string::npos) return "<missing>" + sHeader;
    return sHeader.substr(nStart + sBefore.size(), nEnd - nStart - sBefore.size());
  }
};

// With none of the three variables set, HOLD is OFF and no user or job-name lines appear.
TEST_F(PjlFramingTest, HeaderWithoutEnvironment) {
  // Both fields are preset to values the header must overwrite. The test checks that the band
  // height becomes the pixel height 3508 and the page count drops from 9 to 0.
  m_stState.nBandHeight = 7;
  m_stWork.nPagesWritten = 9;
  EXPECT_EQ(Header(), kUel +
                          "@PJL \n"
                          "@PJL SET HOLD=OFF\n"
                          "@PJL SET STRINGCODESET=UTF8\n"
                          "@PJL SET PAPER=A4\n"
                          "@PJL SET BORDERLESS=OFF\n"
                          "@PJL SET JTTOPMARGIN=300\n"
                          "@PJL SET JTBOTMARGIN=300\n"
                          "@PJL SET JTLEFTMARGIN=300\n"
                          "@PJL SET JTRIGHTMARGIN=300\n"
                          "@PJL SET RENDERMODE=COLOR\n"
                          "@PJL SET PRINTQUALITY=NORMAL\n"
                          "@PJL SET DUPLEX=OFF\n"
                          "@PJL SET MEDIATYPE=REGULAR\n"
                          "@PJL SET MANUALFEED=OFF\n"
                          "@PJL SET SOURCETRAY=AUTO\n"
                          "@PJL JOBSETTINGLOG DRIVER=I0004036110000000100020009000200000007\n"
                          "@PJL SET FIDELITY=TRUE\n"
                          "@PJL ENTER LANGUAGE=PWGRASTER\n"
                          "RaS2");
  EXPECT_EQ(m_stState.nBandHeight, 3508);
  EXPECT_EQ(m_stWork.nPagesWritten, 0u);
}

TEST_F(PjlFramingTest, HoldKey) {
  const std::string sAfterHeader = kUel + "@PJL \n";
  // An empty PASSWORD counts as unset and still gives HOLD=OFF.
  setenv("PASSWORD", "", 1);
  EXPECT_EQ(HeaderBetween(sAfterHeader, "@PJL SET STRINGCODESET"), "@PJL SET HOLD=OFF\n");
  // A set password gives the three hold lines. The quote and the tab are left out of the key, so
  // "12\"3\t4" becomes 1234.
  setenv("PASSWORD", "12\"3\t4", 1);
  EXPECT_EQ(HeaderBetween(sAfterHeader, "@PJL SET STRINGCODESET"),
            "@PJL SET HOLD=STORE\n"
            "@PJL SET HOLDTYPE=PRIVATE\n"
            "@PJL SET HOLDKEY=1234\n");
}

TEST_F(PjlFramingTest, OwnerAndTitle) {
  const std::string sAfterHold = "@PJL SET HOLD=OFF\n";
  // OWNER yields USERNAME and LOGINUSER. TITLE yields JOBNAME and JOB NAME. In the title the
  // quotes, CR, LF and escape are left out, while the 0x7f byte and the multibyte bytes pass
  // unchanged.
  setenv("OWNER", "ann", 1);
  setenv("TITLE", "Report \"Q3\"\r\n\x1b\x7f \xc3\xa9t\xc3\xa9", 1);
  EXPECT_EQ(HeaderBetween(sAfterHold, "@PJL SET STRINGCODESET"),
            "@PJL SET USERNAME=\"ann\"\n"
            "@PJL SET JOBNAME=\"Report Q3\x7f \xc3\xa9t\xc3\xa9\"\n"
            "@PJL SET LOGINUSER=\"ann\"\n"
            "@PJL JOB NAME=\"Report Q3\x7f \xc3\xa9t\xc3\xa9\"\n");

  // Set and not empty is decided before the bytes are left out.
  unsetenv("TITLE");
  // The value is set and not empty, so both user lines are written, even though filtering leaves
  // nothing between the quotes.
  setenv("OWNER", "\n\"", 1);
  EXPECT_EQ(HeaderBetween(sAfterHold, "@PJL SET STRINGCODESET"),
            "@PJL SET USERNAME=\"\"\n"
            "@PJL SET LOGINUSER=\"\"\n");
  // An empty OWNER writes no user lines, while a one-letter TITLE alone still gives both name
  // lines.
  setenv("OWNER", "", 1);
  setenv("TITLE", "t", 1);
  EXPECT_EQ(HeaderBetween(sAfterHold, "@PJL SET STRINGCODESET"),
            "@PJL SET JOBNAME=\"t\"\n"
            "@PJL JOB NAME=\"t\"\n");
}

TEST_F(PjlFramingTest, BorderlessPaper) {
  // The borderless form of the size gives BORDERLESS=ON and four zero margins. The margins come in
  // the order top, left, right, bottom, unlike the bordered order, and the JOBSETTINGLOG value
  // changes too.
  SetSetting(kParamPageSize, "VxA4_B");
  const std::string sHeader = Header();
  EXPECT_NE(sHeader.find("@PJL SET PAPER=A4\n"
                         "@PJL SET BORDERLESS=ON\n"
                         "@PJL SET JTTOPMARGIN=0\n"
                         "@PJL SET JTLEFTMARGIN=0\n"
                         "@PJL SET JTRIGHTMARGIN=0\n"
                         "@PJL SET JTBOTMARGIN=0\n"
                         "@PJL SET RENDERMODE"),
            std::string::npos)
      << sHeader;
  EXPECT_NE(sHeader.find("DRIVER=I00040361100000001000201120002"), std::string::npos) << sHeader;
}

// The PAPER name follows nPaperSize, not the page-size setting: 8 with "A3" gives LETTER, and 75
// with "A4" gives ROC16K. The three envelope cases get 1200 for the top and bottom margins where
// the others get 300. The end marker requires left and right margins of 300 in every case.
TEST_F(PjlFramingTest, PaperNamesAndMargins) {
  const struct {
    int16_t nPaperSize;
    const char* pszPageSize;
    const char* pszExpected;
  } aCases[] = {
      {20, "Env10",
       "COM10\n@PJL SET BORDERLESS=OFF\n@PJL SET JTTOPMARGIN=1200\n@PJL SET JTBOTMARGIN=1200\n"},
      {73, "EnvChou3",
       "JENVCHOU3\n@PJL SET BORDERLESS=OFF\n@PJL SET JTTOPMARGIN=1200\n@PJL SET "
       "JTBOTMARGIN=1200\n"},
      {306, "EnvYou2",
       "ENVYOU2\n@PJL SET BORDERLESS=OFF\n@PJL SET JTTOPMARGIN=1200\n@PJL SET JTBOTMARGIN=1200\n"},
      {8, "A3",
       "LETTER\n@PJL SET BORDERLESS=OFF\n@PJL SET JTTOPMARGIN=300\n@PJL SET JTBOTMARGIN=300\n"},
      {3, "Tabloid_S",
       "LETTER\n@PJL SET BORDERLESS=OFF\n@PJL SET JTTOPMARGIN=300\n@PJL SET JTBOTMARGIN=300\n"},
      {12, "B4_S",
       "LETTER\n@PJL SET BORDERLESS=OFF\n@PJL SET JTTOPMARGIN=300\n@PJL SET JTBOTMARGIN=300\n"},
      {1, "Letter",
       "LETTER\n@PJL SET BORDERLESS=OFF\n@PJL SET JTTOPMARGIN=300\n@PJL SET JTBOTMARGIN=300\n"},
      {13, "ISOB5",
       "B5\n@PJL SET BORDERLESS=OFF\n@PJL SET JTTOPMARGIN=300\n@PJL SET JTBOTMARGIN=300\n"},
      {14, "FanFoldGermanLegal",
       "FOLIO\n@PJL SET BORDERLESS=OFF\n@PJL SET JTTOPMARGIN=300\n@PJL SET JTBOTMARGIN=300\n"},
      {75, "A4",
       "ROC16K\n@PJL SET BORDERLESS=OFF\n@PJL SET JTTOPMARGIN=300\n@PJL SET JTBOTMARGIN=300\n"},
      {273, "VxPhoto2L_S",
       "2LBAN\n@PJL SET BORDERLESS=OFF\n@PJL SET JTTOPMARGIN=300\n@PJL SET JTBOTMARGIN=300\n"},
  };
  for (const auto& c : aCases) {
    SetSetting(kParamPageSize, c.pszPageSize);
    m_stJob.stSettings.nPaperSize = c.nPaperSize;
    EXPECT_EQ(
        HeaderBetween("@PJL SET PAPER=", "@PJL SET JTLEFTMARGIN=300\n@PJL SET JTRIGHTMARGIN=300\n"),
        c.pszExpected)
        << c.nPaperSize;
  }
}

// Out-of-range values fall back to defaults: colour mode -1 gives COLOR, resolution 5 gives
// NORMAL, duplex 3 gives OFF, and media 20 or -1 gives REGULAR. Of these cases only colour mode 0
// gives GRAYSCALE, and duplex 1 and 2 both give ON.
TEST_F(PjlFramingTest, RenderModeQualityDuplexAndMedia) {
  struct Case {
    int16_t nColorMode, nResolution, nDuplex, nMediaType;
    const char* pszExpected;
  };
  const Case aCases[] = {
      {0, 0, 0, 0,
       "GRAYSCALE\n@PJL SET PRINTQUALITY=DRAFT\n@PJL SET DUPLEX=OFF\n@PJL SET MEDIATYPE=REGULAR\n"},
      {1, 2, 1, 10,
       "COLOR\n@PJL SET PRINTQUALITY=HIGH\n@PJL SET DUPLEX=ON\n@PJL SET MEDIATYPE=POSTCARD\n"},
      {2, 5, 2, 4,
       "COLOR\n@PJL SET PRINTQUALITY=NORMAL\n@PJL SET DUPLEX=ON\n@PJL SET MEDIATYPE=REGULAR\n"},
      {-1, 1, 3, 20,
       "COLOR\n@PJL SET PRINTQUALITY=NORMAL\n@PJL SET DUPLEX=OFF\n@PJL SET MEDIATYPE=REGULAR\n"},
      {1, 1, 0, 3,
       "COLOR\n@PJL SET PRINTQUALITY=NORMAL\n@PJL SET DUPLEX=OFF\n@PJL SET MEDIATYPE=THICK2\n"},
      {1, 1, 0, 19,
       "COLOR\n@PJL SET PRINTQUALITY=NORMAL\n@PJL SET DUPLEX=OFF\n@PJL SET "
       "MEDIATYPE=PLAINHAGAKIADDR\n"},
      {1, 1, 0, -1,
       "COLOR\n@PJL SET PRINTQUALITY=NORMAL\n@PJL SET DUPLEX=OFF\n@PJL SET MEDIATYPE=REGULAR\n"},
  };
  for (const Case& c : aCases) {
    PrintSettings& s = m_stJob.stSettings;
    s.nColorMode = c.nColorMode;
    s.nResolution = c.nResolution;
    s.nDuplex = c.nDuplex;
    s.nMediaType = c.nMediaType;
    EXPECT_EQ(HeaderBetween("@PJL SET RENDERMODE=", "@PJL SET MANUALFEED"), c.pszExpected)
        << c.nColorMode << " " << c.nResolution << " " << c.nDuplex << " " << c.nMediaType;
  }
}

// Slot 7 gives MANUALFEED=ON with no SOURCETRAY line. Slots 1, 3 and 6 name a tray, and 0, 4, 5, 8
// and -1 fall back to AUTO.
TEST_F(PjlFramingTest, PaperSource) {
  const struct {
    int16_t nInputSlot;
    const char* pszExpected;
  } aCases[] = {
      {0, "@PJL SET MANUALFEED=OFF\n@PJL SET SOURCETRAY=AUTO\n"},
      {1, "@PJL SET MANUALFEED=OFF\n@PJL SET SOURCETRAY=TRAY1\n"},
      {3, "@PJL SET MANUALFEED=OFF\n@PJL SET SOURCETRAY=TRAY3\n"},
      {4, "@PJL SET MANUALFEED=OFF\n@PJL SET SOURCETRAY=AUTO\n"},
      {5, "@PJL SET MANUALFEED=OFF\n@PJL SET SOURCETRAY=AUTO\n"},
      {6, "@PJL SET MANUALFEED=OFF\n@PJL SET SOURCETRAY=MPTRAY\n"},
      {7, "@PJL SET MANUALFEED=ON\n"},
      {8, "@PJL SET MANUALFEED=OFF\n@PJL SET SOURCETRAY=AUTO\n"},
      {-1, "@PJL SET MANUALFEED=OFF\n@PJL SET SOURCETRAY=AUTO\n"},
  };
  for (const auto& c : aCases) {
    m_stJob.stSettings.nInputSlot = c.nInputSlot;
    // The start marker relies on the fixture's media type producing MEDIATYPE=REGULAR.
    EXPECT_EQ(HeaderBetween("@PJL SET MEDIATYPE=REGULAR\n", "@PJL JOBSETTINGLOG"), c.pszExpected)
        << c.nInputSlot;
  }
}

// Without a title the job end is two exit sequences back to back. An empty TITLE counts as unset.
TEST_F(PjlFramingTest, JobEnd) {
  EXPECT_EQ(CaptureStdout([] { EXPECT_EQ(WriteJobEnd(), 0); }), kUel + kUel);
  setenv("TITLE", "", 1);
  EXPECT_EQ(CaptureStdout([] { WriteJobEnd(); }), kUel + kUel);
  // A non-empty title inserts an EOJ line ending in CR LF, unlike the header's LF. The quote and
  // newline are left out, so "a\"b\nc" becomes abc.
  setenv("TITLE", "a\"b\nc", 1);
  EXPECT_EQ(CaptureStdout([] { WriteJobEnd(); }), kUel + "@PJL EOJ NAME=\"abc\"\r\n" + kUel);
}

TEST_F(PjlFramingTest, CancelSequenceIs5768ZeroBytes) {
  // The comparison is exact, so both the length and every byte being zero are checked.
  EXPECT_EQ(CaptureStdout([] { WriteCancelSequence(); }), std::string(5768, '\0'));
}

// WriteOutput returns 1 on success, also for a zero-length block. It passes embedded NUL bytes
// through, and the s literal keeps that NUL in the expected string.
TEST(WriteOutput, WritesBlocksAndReportsFailure) {
  EXPECT_EQ(CaptureStdout([] {
              EXPECT_EQ(WriteOutput("ab", 2), 1);
              EXPECT_EQ(WriteOutput("zz", 0), 1);
              EXPECT_EQ(WriteOutput("\0c", 2), 1);
            }),
            "ab\0c"s);

  // A block larger than the stream's buffer reaches the descriptor at once; a
  // descriptor open for reading only makes it fail.
  const std::string sBlock(1 << 20, 'x');
  // Starts at -1, so a lambda that never reached the call cannot pass as a 0 result.
  int nResult = -1;
  CaptureStdout([&] {
    // Flushed before the swap so earlier buffered bytes go to the capture file, not the read-only
    // descriptor.
    fflush(stdout);
    const int nSaved = dup(STDOUT_FILENO);
    const int nReadOnly = open("/dev/null", O_RDONLY);
    dup2(nReadOnly, STDOUT_FILENO);
    nResult = WriteOutput(sBlock.data(), sBlock.size());
    // The stream's error indicator stays set after a failed write. Clearing it keeps the failure
    // from affecting CaptureStdout's final flush and later writes.
    clearerr(stdout);
    // Puts the capture file back on descriptor 1 before CaptureStdout restores the real stdout.
    dup2(nSaved, STDOUT_FILENO);
    close(nReadOnly);
    close(nSaved);
  });
  EXPECT_EQ(nResult, 0);
}

}  // namespace
