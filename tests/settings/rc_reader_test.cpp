// ReadRcFile: single setting lines after a header, and whole files with their
// header rules, comments, carriage returns, long lines and failures.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "file_io.h"
#include "program_messages.h"
#include "settings_test_support.h"
#include "temp_dir.h"
#include "vxfiletool.h"

using pwgtest::CannotOpenMessage;

namespace {

class RcReader : public TableTest {
 protected:
  // Reads contents as a settings file; the error output is kept in m_strErr.
  int Read(const std::string& contents) {
    std::string path = m_dir.File("vxTESTrc");
    pwgtest::WriteFile(path, contents);
    testing::internal::CaptureStderr();
    int result = ReadRcFile(path.c_str(), m_pTable);
    m_strErr = testing::internal::GetCapturedStderr();
    return result;
  }

  const char* Current(int index) { return param(index).ppszItemValue[param(index).nIndex]; }

  pwgtest::TempDir m_dir;
  std::string m_strErr;
};

constexpr const char kInvalidName[] = "Error: invalid printer name at rc-file !!\n";

struct LineCase {
  const char* line;
  int param;
  const char* expected;  // item value, or the number as text
};

// One line after "[VX100]", starting from the defaults (Copies 1, PageSize A3).
const LineCase kLineCases[] = {
    {" Page Size = A4 ", kParamPageSize, "A4"},
    {"\tPageSize\t=\tVx A4_B", kParamPageSize, "VxA4_B"},
    {"MediaType=plain", kParamMediaType, "Plain"},
    {"MediaType=Glossy", kParamMediaType, "Glossy"},     // disabled item: applied all the same
    {"PageSize=A4 (Borderless)", kParamPageSize, "A3"},  // labels are not values
    {"Copies=abc", kParamCopies, "0"},
    {"Copies=12x", kParamCopies, "12"},
    {"Copies=", kParamCopies, "0"},
    {"Copies=500", kParamCopies, "500"},
    {"Copies=-3", kParamCopies, "-3"},
    {"Copies=65537", kParamCopies, "1"},         // low 16 bits
    {"Copies=99999999999", kParamCopies, "-1"},  // saturated at INT32_MAX, low 16 bits
    {"#Copies=5", kParamCopies, "1"},
    {"  # Copies=5", kParamCopies, "1"},
    {"Copies=5#note", kParamCopies, "5"},
    {"Copies 5", kParamCopies, "1"},
    {"copies=5", kParamCopies, "1"},
    {"Copies==5", kParamCopies, "0"},
    {"Language=canada", kParamLanguage, "canada"},
    {"VXSkipBlank=ON", kParamSkipBlank, "ON"},
    {"VXDuplex=DuplexNoTumble", kParamDuplex, "DuplexNoTumble"},
    {"Unknown=7", kParamCopies, "1"},
};

TEST_F(RcReader, AppliesOneSettingLine) {
  for (const LineCase& c : kLineCases) {
    SCOPED_TRACE(c.line);
    ResetRcInfo(m_pTable);
    param(kParamCopies).nMin = 1;
    param(kParamCopies).nMax = 99;
    ASSERT_EQ(Read(std::string("[VX100]\n") + c.line + "\n"), 0);
    EXPECT_EQ(m_strErr, "");
    if (IsNumericParam(c.param)) {
      EXPECT_EQ(std::to_string(param(c.param).nValue), c.expected);
    } else {
      EXPECT_STREQ(Current(c.param), c.expected);
    }
  }
}

TEST_F(RcReader, PostcardSelectsItem25) {
  ASSERT_EQ(Read("[VX100]\nPageSize=Postcard\n"), 0);
  EXPECT_EQ(param(kParamPageSize).nIndex, 25);
}

TEST_F(RcReader, ReadsAWholeFileAndLaterLinesWin) {
  ASSERT_EQ(Read("# settings of the office printer\n"
                 "\n"
                 "[Office VX]\n"
                 "MediaType=Thick\n"
                 "PageSize=Letter\n"
                 "Copies=3\n"
                 "Brightness=-20\n"
                 "  \t \n"
                 "# a comment after the header\n"
                 "PageSize=A5\n"
                 "Copies=4\n"),
            0);
  EXPECT_STREQ(m_pTable->szPrinterName, "OfficeVX");
  EXPECT_STREQ(Current(kParamMediaType), "Thick");
  EXPECT_STREQ(Current(kParamPageSize), "A5");
  EXPECT_EQ(param(kParamCopies).nValue, 4);
  EXPECT_EQ(param(kParamBrightness).nValue, -20);
  EXPECT_STREQ(Current(kParamResolution), "Normal");  // not mentioned: default kept
  EXPECT_EQ(param(kParamMediaType).anEnabled[2], 0);  // the reader never enables
}

TEST_F(RcReader, OnlyCommentsChangeNothing) {
  std::strcpy(m_pTable->szPrinterName, "Before");
  ASSERT_EQ(Read("# one\n\n   \n#[VX]\n"), 0);
  EXPECT_STREQ(m_pTable->szPrinterName, "Before");
  EXPECT_EQ(Read(""), 0);
  EXPECT_STREQ(m_pTable->szPrinterName, "Before");
}

TEST_F(RcReader, HeaderNames) {
  const std::string name31(31, 'n');
  struct Case {
    std::string header;
    int result;
    std::string name;  // stored name when the result is 0
  };
  const Case cases[] = {
      {"[My Printer]", 0, "MyPrinter"},
      {"[abc", 0, "abc"},
      {"[abc]xyz", 0, "abc"},
      {"[abc]]", 0, "abc"},
      {"[a[b]", 0, "a[b"},
      {std::string("[").append(name31).append("]"), 0, name31},
      {std::string("[").append(name31).append("n]"), 5, ""},
      {std::string("[").append(500, 'n').append("]"), 5, ""},
      {"[", 5, ""},
      {"[ ]", 5, ""},
      {"[]", 5, ""},
      {"[]VX", 5, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.header);
    ResetRcInfo(m_pTable);
    EXPECT_EQ(Read(c.header + "\nCopies=7\n"), c.result);
    if (c.result == 0) {
      EXPECT_EQ(m_pTable->szPrinterName, c.name);
      EXPECT_EQ(param(kParamCopies).nValue, 7);
      EXPECT_EQ(m_strErr, "");
    } else {
      EXPECT_STREQ(m_pTable->szPrinterName, "");
      EXPECT_EQ(param(kParamCopies).nValue, 1);
      EXPECT_EQ(m_strErr, kInvalidName);
    }
  }
}

TEST_F(RcReader, SecondHeaderStopsButKeepsWhatCameBefore) {
  EXPECT_EQ(Read("[a]\nCopies=3\nPageSize=A4\n[b]\nCopies=9\nMediaType=Thin\n"), 5);
  EXPECT_EQ(m_strErr, kInvalidName);
  EXPECT_STREQ(m_pTable->szPrinterName, "a");
  EXPECT_EQ(param(kParamCopies).nValue, 3);
  EXPECT_STREQ(Current(kParamPageSize), "A4");
  EXPECT_STREQ(Current(kParamMediaType), "Plain");
}

TEST_F(RcReader, SettingBeforeTheHeaderIsAWrongFile) {
  EXPECT_EQ(Read("# comment\nCopies=3\n[VX100]\n"), 5);
  EXPECT_EQ(m_strErr, kInvalidName);
  EXPECT_EQ(param(kParamCopies).nValue, 1);
  EXPECT_STREQ(m_pTable->szPrinterName, "");
  // Any significant line counts, even one the reader would otherwise ignore.
  EXPECT_EQ(Read("Copies 3\n[VX100]\n"), 5);
}

TEST_F(RcReader, CarriageReturnsSpoilListValuesOnly) {
  ASSERT_EQ(Read("[VX100]\r\nCopies=7\r\nPageSize=A4\r\nBrightness=-5\r\n"), 0);
  EXPECT_STREQ(m_pTable->szPrinterName, "VX100");
  EXPECT_EQ(param(kParamCopies).nValue, 7);
  EXPECT_EQ(param(kParamBrightness).nValue, -5);
  EXPECT_STREQ(Current(kParamPageSize), "A3");
  // Without the closing bracket the carriage return is part of the name.
  ASSERT_EQ(Read("[VX100\r\n"), 0);
  EXPECT_STREQ(m_pTable->szPrinterName, "VX100\r");
}

TEST_F(RcReader, LongLineIsReadInPieces) {
  // 1500 characters: a comment of 1023, then a setting of 477 in the same line.
  std::string line = "#" + std::string(1022, 'c') + "Copies=42" + std::string(468, 'x');
  ASSERT_EQ(line.size(), 1500u);
  ASSERT_EQ(Read("[VX100]\n" + line + "\nPageSize=A4\n"), 0);
  EXPECT_EQ(param(kParamCopies).nValue, 42);
  EXPECT_STREQ(Current(kParamPageSize), "A4");

  // A setting longer than a buffer: its first 1023 characters, then the rest
  // as a line of its own (ignored here: it names no parameter).
  ResetRcInfo(m_pTable);
  std::string value(1020, '9');
  ASSERT_EQ(Read("[VX100]\nCopies=" + value + "\nPageSize=Letter\n"), 0);
  EXPECT_EQ(param(kParamCopies).nValue, static_cast<int16_t>(INT32_MAX & 0xFFFF));
  EXPECT_STREQ(Current(kParamPageSize), "Letter");
}

TEST_F(RcReader, MissingFileReportsItsPath) {
  std::string path = (m_dir.Path() / "absent").string();
  testing::internal::CaptureStderr();
  EXPECT_EQ(ReadRcFile(path.c_str(), m_pTable), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), CannotOpenMessage(path));
  EXPECT_STREQ(Current(kParamPageSize), "A3");
  // A directory opens but cannot be read: the same failure, not an empty file.
  std::string dirPath = m_dir.Path().string();
  testing::internal::CaptureStderr();
  EXPECT_EQ(ReadRcFile(dirPath.c_str(), m_pTable), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), CannotOpenMessage(dirPath));
}

}  // namespace
