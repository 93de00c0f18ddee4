// The parameter table: defaults, type codes, lookups by name, value and
// switch, GetParamItemValue's size rule, and the assertions that guard it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "settings_test_support.h"
#include "vxfiletool.h"

namespace {

using ParamTable = TableTest;

// The expected starting state of one parameter. In the checks below, type 1 is numeric and every
// other type counts as a list. Language has type 2, and VXSkipBlank shares type 3 with invalid
// indexes.
struct ParamDefault {
  const char* name;
  const char* option;  // nullptr: no switch
  int type;
  int itemCount;
  const char* defaultValue;  // item value of a list, number of a numeric parameter
};

// Entry i is compared with the table's parameter i, so this order must match the table's.
// FindParamByOption below also relies on it, with "-copies" at 4 and "-sb" at 20.
const ParamDefault kDefaults[kParamCount] = {
    {"MediaType", "-md", 0, 19, "Plain"},
    {"PageSize", "-pt", 0, 43, "A3"},
    {"InputSlot", "-inslot", 0, 8, "AutoSelect"},
    {"VXResolution", "-reso", 0, 3, "Normal"},
    {"Copies", "-copies", 1, 0, "1"},
    {"Collate", "-collate", 0, 2, "OFF"},
    {"VXReverse", "-rev", 0, 2, "OFF"},
    {"VXMonoColor", "-corm", 0, 3, "Auto"},
    {"VXColorMatching", "-cm", 0, 4, "Auto"},
    {"VXGray", "-gray", 0, 2, "OFF"},
    {"VXEnhanceBlkPrt", "-bp", 0, 2, "OFF"},
    {"TonerSaveMode", "-ts", 0, 2, "OFF"},
    {"VXImproveOutput", "-improve", 0, 3, "OFF"},
    {"Brightness", "-brit", 1, 0, "0"},
    {"Contrast", "-cont", 1, 0, "0"},
    {"RedKey", "-red", 1, 0, "0"},
    {"GreenKey", "-green", 1, 0, "0"},
    {"BlueKey", "-blue", 1, 0, "0"},
    {"Saturation", "-satu", 1, 0, "0"},
    {"VXDuplex", "-duplex", 0, 3, "None"},
    {"VXSkipBlank", "-sb", 3, 2, "OFF"},
    {"Language", nullptr, 2, 3, "us"},
};

TEST_F(ParamTable, StartsWithTheDefaults) {
  EXPECT_EQ(m_pTable->nParamCount, kParamCount);
  EXPECT_STREQ(m_pTable->szModelName, "");
  EXPECT_STREQ(m_pTable->szPrinterName, "");
  EXPECT_EQ(m_pTable->nFixedConstraintCount, 2);
  EXPECT_EQ(m_pTable->nConstraintCount, 2);
  for (int i = 0; i < kParamCount; ++i) {
    const ParamDefault& d = kDefaults[i];
    const Param& p = param(i);
    SCOPED_TRACE(d.name);
    EXPECT_STREQ(p.pszName, d.name);
    if (d.option) {
      EXPECT_STREQ(p.pszOption, d.option);
    } else {
      EXPECT_EQ(p.pszOption, nullptr);
    }
    EXPECT_EQ(GetParamType(i, m_pTable), d.type);
    EXPECT_EQ(p.nItemCount, d.itemCount);
    EXPECT_EQ(p.nMin, 0);
    EXPECT_EQ(p.nMax, 0);
    EXPECT_EQ(IsNumericParam(i), d.type == 1);
    EXPECT_EQ(IsListParam(i), d.type != 1);
    // Only the items of VXSkipBlank and Language start enabled.
    for (int item = 0; item < kMaxItems; ++item) {
      // Every slot up to kMaxItems is checked, so no flag past a list's item count may be set
      // either.
      int expected = (item < d.itemCount && (i == kParamSkipBlank || i == kParamLanguage)) ? 1 : 0;
      EXPECT_EQ(p.anEnabled[item], expected) << "item " << item;
    }
    // Numeric parameters keep their number in nValue, have no selection (nIndex -1) and no item
    // texts, so GetCurrentItemValue gives nullptr for them.
    if (d.type == 1) {
      EXPECT_EQ(p.nIndex, -1);
      EXPECT_EQ(p.nValue, std::stoi(d.defaultValue));
      EXPECT_EQ(p.ppszItemValue, nullptr);
      EXPECT_EQ(GetCurrentItemValue(d.name, m_pTable), nullptr);
    } else {
      EXPECT_EQ(p.nValue, 0);
      EXPECT_STREQ(GetCurrentItemValue(d.name, m_pTable), d.defaultValue);
    }
  }
}

// One item of a list: the label shown to users, the value written in settings, and the inner value
// that GetPjpInnerValue returns for it.
struct ItemCase {
  int param;
  int item;
  const char* label;
  const char* value;
  int inner;
};

// Spot checks across every list, the odd spellings and the shared values included.
const ItemCase kItemCases[] = {
    {kParamMediaType, 4, "Bond Paper", "BOND", 6},
    {kParamMediaType, 5, "Recycled Paper", "Recycled", 5},
    {kParamMediaType, 18, "Plain HagakiAtena", "PlainHagakiAddr", 19},
    {kParamPageSize, 2, "JB4", "B4_S", 12},
    {kParamPageSize, 15, "JIS B5", "JISB5", 34},
    {kParamPageSize, 25, "Postcard 1", "Postcard", 43},
    {kParamPageSize, 32, "3 x 5", "Vx3x5", 295},
    {kParamPageSize, 34, "Hagaki", "Postcard", 43},
    {kParamPageSize, 38, "Y2 Envelope", "EnvYou2", 306},
    {kParamPageSize, 42, "India Legal", "IndianLegal", 79},
    {kParamInputSlot, 6, "MP Tray", "MPTray", 6},
    {kParamResolution, 2, "Fine", "Fine", 2},
    {kParamCollate, 1, "ON", "ON", 1},
    {kParamMonoColor, 0, "Auto", "Auto", 2},
    {kParamMonoColor, 2, "Mono", "Mono", 0},
    {kParamColorMatching, 3, "None", "None", 0},
    {kParamImproveOutput, 0, "off", "OFF", 0},
    {kParamImproveOutput, 2, "Improve Toner Fixing", "VXFixIntensity", 2},
    {kParamDuplex, 1, "Shot-edged binding", "DuplexTumble", 1},
    {kParamDuplex, 2, "Long-edged binding", "DuplexNoTumble", 2},
    {kParamSkipBlank, 1, "ON", "ON", 1},
    {kParamLanguage, 0, "LANG_USA", "us", 1},
    {kParamLanguage, 2, "LANG_OTHER", "other", 0},
};

TEST_F(ParamTable, ItemsCarryLabelValueAndInnerValue) {
  for (const ItemCase& c : kItemCases) {
    SCOPED_TRACE(testing::Message() << "param " << c.param << " item " << c.item);
    const Param& p = param(c.param);
    EXPECT_STREQ(p.ppszItemLabel[c.item], c.label);
    EXPECT_STREQ(p.ppszItemValue[c.item], c.value);
    EXPECT_EQ(p.pnInnerValue[c.item], c.inner);
  }
  // No media has the inner value 4.
  for (int item = 0; item < param(kParamMediaType).nItemCount; ++item) {
    EXPECT_NE(param(kParamMediaType).pnInnerValue[item], 4);
  }
}

// An invalid index gives type 3. Validity depends on the table's own nParamCount, not kParamCount:
// with a count of 5, index 4 (Copies) is still numeric and index 5 is invalid.
TEST_F(ParamTable, TypeCodesOfInvalidIndexes) {
  for (int index : {-1, 22, 1000}) EXPECT_EQ(GetParamType(index, m_pTable), 3) << index;
  // Indexes beyond the table's own count are invalid too.
  m_pTable->nParamCount = 5;
  EXPECT_EQ(GetParamType(5, m_pTable), 3);
  EXPECT_EQ(GetParamType(4, m_pTable), 1);
}

// GetPjpInnerValue returns the inner value of the current selection. With the defaults that is
// Normal = 1, A3 = 8, Auto = 2 and 3, and us = 1. Selecting item 38, "Y2 Envelope", gives 306.
TEST_F(ParamTable, InnerValuesOfTheDefaults) {
  EXPECT_EQ(GetPjpInnerValue(kParamResolution, m_pTable), 1);
  EXPECT_EQ(GetPjpInnerValue(kParamPageSize, m_pTable), 8);
  EXPECT_EQ(GetPjpInnerValue(kParamMonoColor, m_pTable), 2);
  EXPECT_EQ(GetPjpInnerValue(kParamColorMatching, m_pTable), 3);
  EXPECT_EQ(GetPjpInnerValue(kParamLanguage, m_pTable), 1);
  param(kParamPageSize).nIndex = 38;
  EXPECT_EQ(GetPjpInnerValue(kParamPageSize, m_pTable), 306);
}

// Names must match whole and case-sensitively. A numeric parameter or a list with no selection
// gives nullptr, not an empty string.
TEST_F(ParamTable, SettingValueLookupsAreExact) {
  EXPECT_STREQ(GetSettingValue("PageSize"), "A3");
  EXPECT_EQ(GetSettingValue("pagesize"), nullptr);
  EXPECT_EQ(GetSettingValue("PageSize "), nullptr);
  EXPECT_EQ(GetSettingValue("Page"), nullptr);
  EXPECT_EQ(GetSettingValue(nullptr), nullptr);
  EXPECT_EQ(GetSettingValue("Copies"), nullptr);  // numeric: no item text
  param(kParamDuplex).nIndex = -1;
  EXPECT_EQ(GetSettingValue("VXDuplex"), nullptr);  // no selection

  // The current value is compared case-sensitively. A null name, a null value or an unknown name
  // gives 0.
  EXPECT_EQ(IsSettingValue("PageSize", "A3"), 1);
  EXPECT_EQ(IsSettingValue("PageSize", "A4"), 0);
  EXPECT_EQ(IsSettingValue("PageSize", "a3"), 0);
  EXPECT_EQ(IsSettingValue("PageSize", nullptr), 0);
  EXPECT_EQ(IsSettingValue(nullptr, "A3"), 0);
  EXPECT_EQ(IsSettingValue("Nothing", "A3"), 0);
}

// Items 25 and 34 share the value "Postcard". SetListParam takes the first item with that value,
// so writing item 34's value back selects item 25.
TEST_F(ParamTable, PostcardAlwaysLandsOnItem25) {
  ASSERT_EQ(SetListParam(kParamPageSize, "Postcard", m_pTable, 0), 0);
  EXPECT_EQ(param(kParamPageSize).nIndex, 25);
  EXPECT_STREQ(param(kParamPageSize).ppszItemLabel[25], "Postcard 1");
  param(kParamPageSize).nIndex = 34;
  EXPECT_STREQ(GetSettingValue("PageSize"), "Postcard");
  EXPECT_EQ(SetListParam(kParamPageSize, GetSettingValue("PageSize"), m_pTable, 0), 0);
  EXPECT_EQ(param(kParamPageSize).nIndex, 25);
}

// Options must match exactly and case-sensitively. A nullptr option finds nothing, even though
// Language has no switch. Only the first nParamCount parameters are searched: with 4, Copies at
// index 4 is excluded, and with 0 nothing is found.
TEST_F(ParamTable, FindParamByOption) {
  const std::vector<std::pair<const char*, int>> cases = {
      {"-copies", 4},  {"-md", 0},     {"-sb", 20},   {"-duplex", 19}, {"-satu", 18},
      {"-Copies", -1}, {"copies", -1}, {"-copy", -1}, {"", -1},        {"-rcfile", -1},
  };
  for (const auto& [option, expected] : cases) {
    EXPECT_EQ(FindParamByOption(option), expected) << option;
  }
  EXPECT_EQ(FindParamByOption(nullptr), -1);  // no switch never finds Language
  m_pTable->nParamCount = 4;
  EXPECT_EQ(FindParamByOption("-copies"), -1);
  m_pTable->nParamCount = 0;
  EXPECT_EQ(FindParamByOption("-md"), -1);
}

// The buffer must hold the text, its terminator and one spare byte. "5" needs 3 bytes, so a size
// of 2 is refused and the buffer is left as it was.
TEST_F(ParamTable, ParamItemValueKeepsOneByteSpare) {
  Param& copies = param(kParamCopies);
  copies.nMin = 1;
  copies.nMax = 99;
  copies.nValue = 5;
  char buf[16];
  std::memset(buf, 'z', sizeof buf);
  EXPECT_EQ(GetParamItemValue(kParamCopies, m_pTable, buf, 3), 0);
  EXPECT_STREQ(buf, "5");
  std::memset(buf, 'z', sizeof buf);
  EXPECT_EQ(GetParamItemValue(kParamCopies, m_pTable, buf, 2), -1);
  EXPECT_EQ(buf[0], 'z');  // nothing written on refusal

  copies.nMin = -50;
  copies.nValue = -12;
  EXPECT_EQ(GetParamItemValue(kParamCopies, m_pTable, buf, 4), -1);  // "-12" needs 5 bytes
  EXPECT_EQ(GetParamItemValue(kParamCopies, m_pTable, buf, 5), 0);
  EXPECT_STREQ(buf, "-12");

  // Numbers outside their range, or a reversed range, give no text.
  copies.nValue = 100;
  EXPECT_EQ(GetParamItemValue(kParamCopies, m_pTable, buf, 16), -1);
  copies.nMin = 10;
  copies.nMax = 5;
  copies.nValue = 7;
  EXPECT_EQ(GetParamItemValue(kParamCopies, m_pTable, buf, 16), -1);

  // Lists: the value, not the label, under the same rule ("DuplexTumble" is 12 characters).
  param(kParamDuplex).nIndex = 1;
  // 12 characters plus the terminator plus the spare byte make 14, so 13 is refused.
  EXPECT_EQ(GetParamItemValue(kParamDuplex, m_pTable, buf, 13), -1);
  EXPECT_EQ(GetParamItemValue(kParamDuplex, m_pTable, buf, 14), 0);
  EXPECT_STREQ(buf, "DuplexTumble");
  EXPECT_EQ(GetParamItemValue(kParamLanguage, m_pTable, buf, 16), 0);
  EXPECT_STREQ(buf, "us");
  param(kParamDuplex).nIndex = -1;
  // Without a selection there is no text, and nIndex 3 is past the three duplex items.
  EXPECT_EQ(GetParamItemValue(kParamDuplex, m_pTable, buf, 16), -1);
  param(kParamDuplex).nIndex = 3;  // past the last item
  EXPECT_EQ(GetParamItemValue(kParamDuplex, m_pTable, buf, 16), -1);

  // Type 3: VXSkipBlank and invalid indexes never give a text; nor does a negative size.
  EXPECT_EQ(GetParamItemValue(kParamSkipBlank, m_pTable, buf, 16), -1);
  EXPECT_EQ(GetParamItemValue(22, m_pTable, buf, 16), -1);
  EXPECT_EQ(GetParamItemValue(-1, m_pTable, buf, 16), -1);
  // A negative size returns -1, while a size of 0 fails the assertion tested below.
  EXPECT_EQ(GetParamItemValue(kParamMediaType, m_pTable, buf, -8), -1);
}

// ResetRcInfo clears the printer name, restores numbers and selections to their defaults, and
// clears the enabled flags. It also frees added constraints and leaves only the two built-in ones.
TEST_F(ParamTable, ResetRestoresDefaultsAndFreesAddedConstraints) {
  std::strcpy(m_pTable->szPrinterName, "Office");
  param(kParamCopies).nValue = 9;
  param(kParamMediaType).anEnabled[3] = 1;
  param(kParamPageSize).nIndex = 5;
  AddConstraint("A={x}", m_pTable);
  ResetRcInfo(m_pTable);
  EXPECT_STREQ(m_pTable->szPrinterName, "");
  EXPECT_EQ(param(kParamCopies).nValue, 1);
  EXPECT_EQ(param(kParamMediaType).anEnabled[3], 0);
  EXPECT_EQ(param(kParamPageSize).nIndex, 0);
  EXPECT_EQ(m_pTable->nConstraintCount, 2);
  EXPECT_EQ(m_pTable->ppszConstraints[2], nullptr);
}

// The assertions name their condition, so the abort message says what was violated.
using ParamTableDeathTest = TableTest;

// EXPECT_DEATH runs each call in a child process and searches the child's standard error for the
// condition's text. Copies is numeric with nIndex -1, so it has no inner value to return.
TEST_F(ParamTableDeathTest, AssertionsNameTheirCondition) {
  char buf[8];
  EXPECT_DEATH(GetParamType(0, nullptr), "pRcInfo");
  EXPECT_DEATH(GetPjpInnerValue(kParamCopies, m_pTable), "pParam->nIndex >= 0");
  param(kParamPageSize).nIndex = -1;
  EXPECT_DEATH(GetPjpInnerValue(kParamPageSize, m_pTable), "pParam->nIndex >= 0");
  EXPECT_DEATH(GetParamItemValue(0, nullptr, buf, 8), "pRcInfo");
  EXPECT_DEATH(GetParamItemValue(0, m_pTable, nullptr, 8), "pszBuf");
  EXPECT_DEATH(GetParamItemValue(0, m_pTable, buf, 0), "nSize");
  EXPECT_DEATH(FreeConstraint(nullptr), "pRcInfo");
}

}  // namespace
