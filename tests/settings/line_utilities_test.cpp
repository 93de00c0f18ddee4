// ReadTextLine, StripBlanks and ParseKeyValueLine: the line utilities that
// the settings file, the function list and the paper files share.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "file_handle.h"
#include "file_io.h"
#include "settings_test_support.h"
#include "temp_dir.h"
#include "vxfiletool.h"

namespace {

// Every piece ReadTextLine returns for contents, read with a buffer of size bytes.
std::vector<std::string> ReadAllLines(const std::string& contents, int size) {
  pwgtest::TempDir dir;
  pwgtest::WriteFile(dir.File("lines"), contents);
  FileHandle file(std::fopen(dir.File("lines").c_str(), "r"));
  std::vector<std::string> lines;
  std::vector<char> buf(size + 8, '#');
  while (ReadTextLine(buf.data(), size, file.get()) != nullptr) {
    EXPECT_EQ(buf[size], '#') << "wrote past nSize";
    lines.emplace_back(buf.data());
  }
  return lines;
}

TEST(ReadTextLine, SplitsAtLineFeedsAndKeepsCarriageReturns) {
  using Lines = std::vector<std::string>;
  EXPECT_EQ(ReadAllLines("a\nbc\n\nd", kLineSize), (Lines{"a", "bc", "", "d"}));
  EXPECT_EQ(ReadAllLines("a\r\nb\r\n", kLineSize), (Lines{"a\r", "b\r"}));
  EXPECT_EQ(ReadAllLines("", kLineSize), Lines{});
  // At most nSize - 1 characters per read: a longer line comes in pieces.
  EXPECT_EQ(ReadAllLines("abcdefg\nh\n", 4), (Lines{"abc", "def", "g", "h"}));
  EXPECT_EQ(ReadAllLines("abc\nd\n", 4), (Lines{"abc", "", "d"}));
  std::string longLine(1500, 'x');
  Lines pieces = ReadAllLines(longLine + "\nend\n", kLineSize);
  ASSERT_EQ(pieces.size(), 3u);
  EXPECT_EQ(pieces[0], std::string(1023, 'x'));
  EXPECT_EQ(pieces[1], std::string(477, 'x'));
  EXPECT_EQ(pieces[2], "end");
  // A buffer without room for one character reads nothing.
  EXPECT_EQ(ReadAllLines("abc\n", 1), Lines{});
}

TEST(StripBlanks, RemovesEverySpaceAndTabInPlace) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {" Page Size = A4 ", "PageSize=A4"}, {"\tCopies\t=\t5", "Copies=5"}, {"   ", ""}, {"", ""},
      {"a\rb\nc\vd", "a\rb\nc\vd"},  // only spaces and tabs go
      {"[ My Printer ]", "[MyPrinter]"},
  };
  for (const auto& [input, expected] : cases) {
    std::string line = input;
    EXPECT_EQ(StripBlanks(line.data()), line.data());
    EXPECT_STREQ(line.c_str(), expected.c_str()) << '"' << input << '"';
  }
}

using ParseKeyValue = TableTest;

TEST_F(ParseKeyValue, FindsTheParameterAndCopiesTheValue) {
  struct Case {
    const char* line;
    int result;
    const char* value;  // nullptr: left as it was
  };
  const Case cases[] = {
      {"Copies=12", kParamCopies, "12"},
      {"MediaType=Plain", kParamMediaType, "Plain"},
      {"Language=us", kParamLanguage, "us"},
      {"PageSize=A=4", kParamPageSize, "A=4"},  // value: everything after the first '='
      {"Copies=", kParamCopies, ""},
      {"copies=3", -1, "3"},  // unknown key: the value is still copied
      {"=3", -1, "3"},
      {"Copie=3", -1, "3"},
      {"CopiesX=3", -1, "3"},
      {"Copies 5", -2, nullptr},
      {"", -2, nullptr},
  };
  for (const Case& c : cases) {
    char value[kLineSize];
    std::strcpy(value, "untouched");
    EXPECT_EQ(ParseKeyValueLine(c.line, value), c.result) << c.line;
    EXPECT_STREQ(value, c.value ? c.value : "untouched") << c.line;
  }
}

TEST_F(ParseKeyValue, CutsAValueLongerThanItsBuffer) {
  std::string line = "Copies=" + std::string(2 * kLineSize, '7');
  std::vector<char> value(kLineSize + 16, '#');
  EXPECT_EQ(ParseKeyValueLine(line.c_str(), value.data()), kParamCopies);
  EXPECT_EQ(std::strlen(value.data()), static_cast<size_t>(kLineSize - 1));
  EXPECT_EQ(value[kLineSize], '#');
}

TEST_F(ParseKeyValue, SearchesOnlyTheTablesParameterCount) {
  char value[kLineSize];
  m_pTable->nParamCount = 4;
  EXPECT_EQ(ParseKeyValueLine("Copies=1", value), -1);
  EXPECT_EQ(ParseKeyValueLine("VXResolution=Fine", value), kParamResolution);
}

}  // namespace
