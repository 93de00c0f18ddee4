// Decoding the job setting log code into the settings table's item names.
#include "setting_log_decode.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "page_orientation.h"

namespace {

// A log code from its six fields, after the fixed text.
std::string Code(const char* pszMedia, const char* pszQuality, const char* pszPaper,
                 const char* pszColour, const char* pszDuplex, const char* pszSource) {
  return std::string("I000403611") + pszMedia + pszQuality + pszPaper + pszColour + pszDuplex +
         pszSource;
}

struct LogCase {
  std::string code;
  std::array<const char*, kLogFieldCount> items;  // media, quality, paper, colour, duplex, source
  bool bBorderless;
  bool bLongEdge;
  bool bTurnedPaper;
};

const LogCase kLogCases[] = {
    // The settings file defaults (A3).
    {"I0004036110000000100020008000200000007",
     {"Plain or Thick", "Normal", "A3", "FullColor or Auto", "None", "AutoSelect"},
     false,
     false,
     false},
    {"I0004036110000010700030112000101000002",
     {"Glossy", "Fine", "VxA4_B (borderless)", "Mono", "DuplexNoTumble", "Tray2"},
     true,
     true,
     false},
    {Code("00000006", "0001", "004A", "0002", "0102", "0004"),
     {"Env", "Draft", "EnvChou4", "FullColor or Auto", "DuplexTumble", "Manual"},
     false,
     false,
     true},
    {Code("0000011B", "0002", "0049", "0001", "0000", "010E"),
     {"PlainHagakiCom", "Normal", "EnvChou3", "Mono", "None", "Tray5"},
     false,
     false,
     true},
    {Code("00000005", "0002", "0113", "0002", "0000", "0100"),
     {"BOND", "Normal", "VxA3_B_B, VxLedger_B_B or VxLetter_B (borderless)", "FullColor or Auto",
      "None", "Tray3"},
     true,
     false,
     false},
    // The papers whose code is not their inner value: ISOB5 and JISB5 swap, 270 mm is 0x10E.
    {Code("00000009", "0002", "0022", "0002", "0000", "0101"),
     {"Recycled", "Normal", "ISOB5", "FullColor or Auto", "None", "Tray4"},
     false,
     false,
     false},
    {Code("00000008", "0002", "000D", "0002", "0000", "0102"),
     {"EnvThin", "Normal", "JISB5", "FullColor or Auto", "None", "MPTray"},
     false,
     false,
     false},
    {Code("00000110", "0002", "010E", "0002", "0000", "0001"),
     {"GlossyHagakiAddr", "Normal", "210x270mm", "FullColor or Auto", "None", "Tray1"},
     false,
     false,
     false},
    // Codes outside the tables: media 3, quality 4, paper 0x50 (EnvChou4's
    // inner value, which the filter replaces), colour 3, duplex 0101, source 3.
    {Code("00000003", "0004", "0050", "0003", "0101", "0003"),
     {"unknown", "unknown", "unknown", "unknown", "unknown", "unknown"},
     false,
     false,
     false},
    // Lower-case hexadecimal is not what the filter writes.
    {Code("00000107", "0003", "010e", "0002", "0000", "0007"),
     {"Glossy", "Fine", "unknown", "FullColor or Auto", "None", "AutoSelect"},
     false,
     false,
     false},
    // Not a code: wrong fixed text, one character short, one too many.
    {"I000503611000001070003010E000200000007", {}, false, false, false},
    {"I000403611000001070003010E00020000000", {}, false, false, false},
    {"I000403611000001070003010E0002000000070", {}, false, false, false},
};

TEST(SettingLogDecode, NamesEveryFieldOrRejectsTheCode) {
  for (const LogCase& c : kLogCases) {
    SCOPED_TRACE(c.code);
    JobSettingLog log = DecodeJobSettingLog(c.code);
    bool bExpectWellFormed = c.items[0] != nullptr;
    ASSERT_EQ(log.bWellFormed, bExpectWellFormed);
    if (!bExpectWellFormed) continue;
    for (int i = 0; i < kLogFieldCount; ++i) EXPECT_EQ(log.fields[i].items, c.items[i]) << i;
    EXPECT_EQ(log.bBorderless, c.bBorderless);
    EXPECT_EQ(log.bLongEdgeDuplex, c.bLongEdge);
    EXPECT_EQ(log.bTurnedPaper, c.bTurnedPaper);
  }
}

TEST(SettingLogDecode, FieldsKeepTheirCharacters) {
  JobSettingLog log = DecodeJobSettingLog("I0004036110000010700030112000101000002");
  const char* apszCodes[] = {"00000107", "0003", "0112", "0001", "0100", "0002"};
  const char* apszNames[] = {"media", "quality", "paper", "colour", "duplex", "source"};
  for (int i = 0; i < kLogFieldCount; ++i) {
    EXPECT_EQ(log.fields[i].code, apszCodes[i]);
    EXPECT_STREQ(log.fields[i].pszName, apszNames[i]);
  }
}

TEST(PageOrientation, LongEdgeBackSidesAndEnvelopesAreTurned) {
  JobSettingLog longEdge = DecodeJobSettingLog("I0004036110000000100020009000201000007");
  JobSettingLog shortEdge = DecodeJobSettingLog("I0004036110000000100020009000201020007");
  JobSettingLog chou3 = DecodeJobSettingLog("I0004036110000000600020049000200000007");
  JobSettingLog broken = DecodeJobSettingLog("I0004036110000000600020049");
  for (int nPage = 1; nPage <= 4; ++nPage) {
    EXPECT_EQ(IsPageTurned(longEdge, nPage), nPage % 2 == 0) << nPage;
    EXPECT_FALSE(IsPageTurned(shortEdge, nPage));
    EXPECT_TRUE(IsPageTurned(chou3, nPage));
    EXPECT_FALSE(IsPageTurned(broken, nPage));
  }
}

}  // namespace
