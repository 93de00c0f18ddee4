// The list and numeric setters with their checks on and off, and the shared
// base-10 conversion.
#include <gtest/gtest.h>

#include <climits>

#include "settings_test_support.h"
#include "vxfiletool.h"

namespace {

// Expects leading whitespace, then at most one sign, then digits up to the first other character,
// with results clamped to the 32-bit range rather than wrapped. For example, "2147483648" gives
// INT32_MAX, "-2147483649" gives INT32_MIN, and "+-3" stops at the second sign and gives 0.
TEST(ConvertDecimal, ReadsSignAndDigitsUpToTheFirstOtherCharacter) {
  const std::pair<const char*, int32_t> cases[] = {
      {"12", 12},
      {"  +12", 12},
      {"\t\n\v\f\r-7x", -7},
      {"7abc", 7},
      {"abc", 0},
      {"", 0},
      {"-", 0},
      {"+-3", 0},
      {"12 34", 12},
      {"-0", 0},
      {"007", 7},
      {"2147483647", INT32_MAX},
      {"2147483648", INT32_MAX},
      {"-2147483648", INT32_MIN},
      {"-2147483649", INT32_MIN},
      {"99999999999999999999999999", INT32_MAX},
      {"-99999999999999999999999999", INT32_MIN},
  };
  // Streaming the text names the failing input, and a null pointer is expected to read as 0 like
  // an empty text.
  for (const auto& [text, expected] : cases) EXPECT_EQ(ConvertDecimal(text), expected) << text;
  EXPECT_EQ(ConvertDecimal(nullptr), 0);
}

using ListSetters = TableTest;

// The result codes are 0 when the item is selected, -1 when the value names no item (nIndex is
// kept), and -2 when the item exists but is not enabled (nIndex becomes -1).
TEST_F(ListSetters, CheckedSelectionNeedsAnEnabledItem) {
  Param& media = param(kParamMediaType);
  // Plain (item 0) is not enabled: refused, and the parameter loses its selection.
  EXPECT_EQ(SelectListItem(kParamMediaType, "Plain", m_pTable), -2);
  EXPECT_EQ(media.nIndex, -1);
  // Not an item value at all (case differs): the selection stays as it was.
  media.nIndex = 3;
  // nIndex is set to 3 first so these cases can show that an unmatched value leaves it alone;
  // values are compared exactly, so case and labels do not match.
  EXPECT_EQ(SelectListItem(kParamMediaType, "plain", m_pTable), -1);
  EXPECT_EQ(SelectListItem(kParamMediaType, "Plain Paper", m_pTable), -1);  // a label
  EXPECT_EQ(SelectListItem(kParamMediaType, "", m_pTable), -1);
  EXPECT_EQ(SelectListItem(kParamMediaType, nullptr, m_pTable), -1);
  EXPECT_EQ(media.nIndex, 3);

  // Glossy is item 11, so enabling that flag makes it selectable and nIndex records its position.
  media.anEnabled[11] = 1;
  EXPECT_EQ(SelectListItem(kParamMediaType, "Glossy", m_pTable), 0);
  EXPECT_EQ(media.nIndex, 11);
  // Only exactly 1 counts as enabled.
  media.anEnabled[12] = 2;
  EXPECT_EQ(SelectListItem(kParamMediaType, "Inkjet", m_pTable), -2);
  EXPECT_EQ(media.nIndex, -1);
  // VXSkipBlank's items are enabled from the start.
  EXPECT_EQ(SelectListItem(kParamSkipBlank, "ON", m_pTable), 0);
  EXPECT_EQ(param(kParamSkipBlank).nIndex, 1);
}

// With a check flag of 0 the enabled test is skipped, so disabled Thick (item 2) is taken; with
// any non-zero flag the call behaves like SelectListItem.
TEST_F(ListSetters, CheckFlagSwitchesTheEnabledTest) {
  Param& media = param(kParamMediaType);
  EXPECT_EQ(SetListParam(kParamMediaType, "Thick", m_pTable, 0), 0);
  EXPECT_EQ(media.nIndex, 2);
  EXPECT_EQ(SetListParam(kParamMediaType, "Thin", m_pTable, 1), -2);
  EXPECT_EQ(media.nIndex, -1);
  media.anEnabled[1] = 1;
  EXPECT_EQ(SetListParam(kParamMediaType, "Thin", m_pTable, 7), 0);  // any non-zero is on
  EXPECT_EQ(media.nIndex, 1);
}

// Postcard is the value of items 25 and 34, and the search stops at the first match, so only item
// 25's flag decides the result.
TEST_F(ListSetters, OnlyTheFirstItemOfASharedValueCounts) {
  Param& size = param(kParamPageSize);
  size.anEnabled[34] = 1;  // Hagaki enabled, Postcard 1 not
  EXPECT_EQ(SelectListItem(kParamPageSize, "Postcard", m_pTable), -2);
  EXPECT_EQ(size.nIndex, -1);
  size.anEnabled[25] = 1;
  EXPECT_EQ(SelectListItem(kParamPageSize, "Postcard", m_pTable), 0);
  EXPECT_EQ(size.nIndex, 25);
  // The last item is reached by the search but starts disabled, so the result is -2.
  EXPECT_EQ(SelectListItem(kParamPageSize, "IndianLegal", m_pTable), -2);  // last item
}

// Copies has no items, so both setters return -1 and leave nValue at its default of 1.
TEST_F(ListSetters, NumericParameterHasNoItems) {
  for (int check : {0, 1}) {
    EXPECT_EQ(SetListParam(kParamCopies, "1", m_pTable, check), -1);
    EXPECT_EQ(param(kParamCopies).nIndex, -1);
    EXPECT_EQ(param(kParamCopies).nValue, 1);
  }
}

class NumericSetter : public TableTest {
 protected:
  void SetRange(int16_t min, int16_t max) {
    param(kParamCopies).nMin = min;
    param(kParamCopies).nMax = max;
  }
};

struct NumericCase {
  const char* text;
  int check;
  int16_t min, max;
  int result;
  int16_t stored;  // nValue afterwards; it starts at 1
};

// With the check on, the converted 32-bit value must lie within min..max or the result is -3 and
// nValue stays 1. "99999999999" clamps to INT32_MAX and fails -50..50 even though its low 16 bits
// (-1) would pass. With the check off, only the low 16 bits are kept: 65537 becomes 1 and 32768
// becomes -32768.
const NumericCase kNumericCases[] = {
    {"1", 1, 1, 99, 0, 1},
    {"99", 1, 1, 99, 0, 99},
    {"50", 1, 1, 99, 0, 50},
    {"0", 1, 1, 99, -3, 1},
    {"100", 1, 1, 99, -3, 1},
    {"7abc", 1, 1, 99, 0, 7},
    {"abc", 1, 1, 99, -3, 1},
    {"-1", 1, 1, 99, -3, 1},
    {"65536", 1, 1, 99, -3, 1},
    {"99999999999", 1, -50, 50, -3, 1},
    {"-50", 1, -50, 50, 0, -50},
    {"-51", 1, -50, 50, -3, 1},
    // Default range 0 to 0: only 0, or a text without digits.
    {"0", 1, 0, 0, 0, 0},
    {"", 1, 0, 0, 0, 0},
    {"none", 1, 0, 0, 0, 0},
    {"1", 1, 0, 0, -3, 1},
    {"-1", 1, 0, 0, -3, 1},
    // Check off: any number, stored in 16 bits.
    {"500", 0, 1, 99, 0, 500},
    {"65536", 0, 1, 99, 0, 0},
    {"65537", 0, 1, 99, 0, 1},
    {"32768", 0, 1, 99, 0, -32768},
    {"-5", 0, 1, 99, 0, -5},
    {"abc", 0, 1, 99, 0, 0},
    {"99999999999", 0, 1, 99, 0, -1},  // INT32_MAX, low 16 bits
    {"-99999999999", 0, 1, 99, 0, 0},  // INT32_MIN, low 16 bits
};

// Each case starts from the defaults and checks that the setter leaves nIndex at -1 and the range
// unchanged.
TEST_F(NumericSetter, RangeCheckAndSixteenBitStore) {
  for (const NumericCase& c : kNumericCases) {
    SCOPED_TRACE(testing::Message()
                 << '"' << c.text << "\" check " << c.check << " range " << c.min << ".." << c.max);
    ResetRcInfo(m_pTable);
    SetRange(c.min, c.max);
    EXPECT_EQ(SetNumericalParam(kParamCopies, c.text, m_pTable, c.check), c.result);
    EXPECT_EQ(param(kParamCopies).nValue, c.stored);
    EXPECT_EQ(param(kParamCopies).nIndex, -1);
    EXPECT_EQ(param(kParamCopies).nMin, c.min);
    EXPECT_EQ(param(kParamCopies).nMax, c.max);
  }
}

// Only the named parameter's value may change, and its neighbours keep their defaults.
TEST_F(NumericSetter, TouchesOnlyItsOwnParameter) {
  param(kParamBrightness).nMin = -50;
  param(kParamBrightness).nMax = 50;
  EXPECT_EQ(SetNumericalParam(kParamBrightness, "-20", m_pTable, 1), 0);
  EXPECT_EQ(param(kParamBrightness).nValue, -20);
  EXPECT_EQ(param(kParamContrast).nValue, 0);
  EXPECT_EQ(param(kParamCopies).nValue, 1);
}

}  // namespace
