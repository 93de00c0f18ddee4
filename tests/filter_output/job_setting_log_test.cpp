// The job setting log code: the two worked examples, each field's mapping and
// the buffer rule.
#include "job_setting_log.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// The defaults: Plain, Normal, A3 (not borderless), Auto colour, no duplex,
// AutoSelect.
PrintSettings DefaultSettings() {
  PrintSettings stSettings{};
  stSettings.nMediaType = 0;
  stSettings.nResolution = 1;
  stSettings.nPaperSize = 8;
  stSettings.nColorMode = 2;
  stSettings.nDuplex = 0;
  stSettings.nInputSlot = 0;
  return stSettings;
}

// Hands the call a size of exactly 38, the code's full length, so the call must fill the buffer
// and report 38. The result is cut to 38 characters, so the two spare zero bytes play no part.
std::string BuildLog(const PrintSettings& stSettings, int16_t nBorderless) {
  char szBuf[40] = {};
  const int16_t nLength = BuildJobSettingLog(&stSettings, nBorderless, szBuf, 38);
  EXPECT_EQ(nLength, 38);
  return std::string(szBuf, 38);
}

TEST(JobSettingLog, WorkedExamples) {
  // Fields follow a 10-character prefix at offsets 10 (media, 8 hex digits), 18 (quality), 22
  // (paper), 26 (colour), 30 (duplex) and 34 (source), each 4 digits: here 00000001, 0002, 0008,
  // 0002, 0000 and 0007.
  EXPECT_EQ(BuildLog(DefaultSettings(), 0), "I0004036110000000100020008000200000007");

  PrintSettings stSettings = DefaultSettings();
  stSettings.nMediaType = 12;  // Glossy
  stSettings.nResolution = 2;  // Fine
  stSettings.nPaperSize = 9;   // VxA4_B
  stSettings.nColorMode = 0;   // Mono
  stSettings.nDuplex = 2;      // DuplexNoTumble
  stSettings.nInputSlot = 2;   // Tray2
  // Every field moves from its default: media 00000107, quality 0003, paper 0112 with borderless
  // 1, colour 0001, duplex 0100 and source 0002, while the prefix stays the same.
  EXPECT_EQ(BuildLog(stSettings, 1), "I0004036110000010700030112000101000002");
}

// One field of the code, by its 0-based offset and width.
struct FieldCase {
  void (*pfnSet)(PrintSettings&, int16_t);
  int16_t nValue;
  int16_t nBorderless;
  // Where the field starts; its width comes from the length of pszField, which is 8 for media and
  // 4 for the others.
  size_t nOffset;
  const char* pszField;
};

void SetMedia(PrintSettings& s, int16_t n) {
  s.nMediaType = n;
}
void SetQuality(PrintSettings& s, int16_t n) {
  s.nResolution = n;
}
void SetPaper(PrintSettings& s, int16_t n) {
  s.nPaperSize = n;
}
void SetColor(PrintSettings& s, int16_t n) {
  s.nColorMode = n;
}
void SetDuplex(PrintSettings& s, int16_t n) {
  s.nDuplex = n;
}
void SetSource(PrintSettings& s, int16_t n) {
  s.nInputSlot = n;
}

// Each case changes one setting of the defaults and checks only that slice of the code. Values
// outside the named ones are covered too: media 20 and -1 log 00000001, source -1 logs 0007, and
// quality -2 logs FFFF, in line with 0, 1 and 2 logging one more than the value.
TEST(JobSettingLog, FieldMappings) {
  const FieldCase aCases[] = {
      {SetMedia, 1, 0, 10, "00000004"},  {SetMedia, 3, 0, 10, "00000002"},
      {SetMedia, 9, 0, 10, "00000007"},  {SetMedia, 19, 0, 10, "0000011A"},
      {SetMedia, 20, 0, 10, "00000001"}, {SetMedia, -1, 0, 10, "00000001"},
      {SetQuality, 0, 0, 18, "0001"},    {SetQuality, 2, 0, 18, "0003"},
      {SetQuality, -2, 0, 18, "FFFF"},   {SetPaper, 8, 1, 22, "0113"},
      {SetPaper, 43, 0, 22, "002B"},     {SetPaper, 43, 1, 22, "0115"},
      {SetPaper, 13, 0, 22, "0022"},     {SetPaper, 34, 0, 22, "000D"},
      {SetPaper, 80, 0, 22, "004A"},     {SetPaper, 295, 0, 22, "0105"},
      {SetPaper, 273, 1, 22, "0117"},    {SetPaper, 1, 1, 22, "0113"},
      {SetPaper, 1, 0, 22, "0001"},      {SetColor, 0, 0, 26, "0001"},
      {SetColor, 1, 0, 26, "0002"},      {SetDuplex, 1, 0, 30, "0102"},
      {SetDuplex, 2, 0, 30, "0100"},     {SetDuplex, 3, 0, 30, "0000"},
      {SetSource, 3, 0, 34, "0100"},     {SetSource, 5, 0, 34, "010E"},
      {SetSource, 7, 0, 34, "0004"},     {SetSource, 8, 0, 34, "0007"},
      {SetSource, -1, 0, 34, "0007"},
  };
  for (const FieldCase& c : aCases) {
    PrintSettings stSettings = DefaultSettings();
    c.pfnSet(stSettings, c.nValue);
    const std::string sLog = BuildLog(stSettings, c.nBorderless);
    EXPECT_EQ(sLog.substr(c.nOffset, strlen(c.pszField)), c.pszField)
        << "value " << c.nValue << " borderless " << c.nBorderless << " in " << sLog;
  }
}

TEST(JobSettingLog, CopiesAtMostSizeAndZeroFillsUpToSize) {
  const PrintSettings stSettings = DefaultSettings();
  char szBuf[48];

  memset(szBuf, 'X', sizeof szBuf);
  EXPECT_EQ(BuildJobSettingLog(&stSettings, 0, szBuf, 38), 38);
  EXPECT_EQ(szBuf[37], '7');
  EXPECT_EQ(szBuf[38], 'X') << "no terminator when the code fills the size";

  // With a size larger than the code, the 38 bytes are followed by zeros up to the size, here
  // bytes 38 to 40, and byte 41 is left as it was.
  memset(szBuf, 'X', sizeof szBuf);
  EXPECT_EQ(BuildJobSettingLog(&stSettings, 0, szBuf, 41), 38);
  EXPECT_EQ(std::string(szBuf + 38, 4), std::string("\0\0\0X", 4));

  memset(szBuf, 'X', sizeof szBuf);
  // With a size smaller than the code, only that many bytes are copied, yet the full length 38 is
  // still returned.
  EXPECT_EQ(BuildJobSettingLog(&stSettings, 0, szBuf, 4), 38);
  EXPECT_EQ(std::string(szBuf, 5), "I000X");

  memset(szBuf, 'X', sizeof szBuf);
  // A size of 0 writes nothing at all.
  EXPECT_EQ(BuildJobSettingLog(&stSettings, 0, szBuf, 0), 38);
  EXPECT_EQ(szBuf[0], 'X');
}

TEST(JobSettingLog, FormatHex) {
  EXPECT_EQ(FormatHex4(0), "0000");
  EXPECT_EQ(FormatHex4(0x2B), "002B");
  EXPECT_EQ(FormatHex4(0xABCD), "ABCD");
  // Four digits is a minimum width: a larger value keeps all its digits, and the letters are upper
  // case.
  EXPECT_EQ(FormatHex4(0x12345), "12345");
  EXPECT_EQ(FormatHex8(0x107), "00000107");
  EXPECT_EQ(FormatHex8(0xFFFFFFFF), "FFFFFFFF");
}

}  // namespace
