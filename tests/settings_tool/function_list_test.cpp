// Unit tests of ReadFunctionList: the enabled items and ranges that each
// form of function list leaves in the settings table.
#include "function_list.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "program_messages.h"
#include "tool_sandbox.h"

using pwgtest::CannotOpenMessage;

namespace {

// Each case gives a function list's text, the MediaType values expected to be enabled (in item
// order), and the Brightness range expected afterwards (0..0 when no range line applies).
struct FunctionListCase {
  const char* pszName;
  std::string strText;
  std::vector<std::string> vMediaEnabled;  // enabled MediaType values, item order
  int nBrightMin;
  int nBrightMax;
};

// Several cases append one more line to this text, so when that line is ignored the sample's
// -20..20 range and both items remain.
const std::string kSample = "[SelectionItem]\nMediaType={Plain,Glossy}\nBrightness={\"-20~20\"}\n";

// The header must be exactly "[SelectionItem]" once blanks are removed; trailing text, another
// case, or a carriage return before its newline leaves it unrecognised. A carriage return after a
// closing brace does no harm. Reversed bounds are stored in order, and a bound outside 16 bits
// makes the whole range line ignored.
std::vector<FunctionListCase> FunctionListCases() {
  const std::vector<std::string> vBoth{"Plain", "Glossy"};
  return {
      {"Sample", kSample, vBoth, -20, 20},
      {"BlanksAroundEveryWord",
       "[SelectionItem]\n MediaType = { Plain , Glossy }\n\tBrightness = { \" -20 ~ 20 \" }\n",
       vBoth, -20, 20},
      {"BlanksInsideHeader", "[ Selection Item ]\nMediaType={Plain,Glossy}\n", vBoth, 0, 0},
      {"HeaderWithTrailingText", "[SelectionItem]#all\nMediaType={Plain,Glossy}\n", {}, 0, 0},
      {"HeaderIsCaseSensitive", "[selectionitem]\nMediaType={Plain,Glossy}\n", {}, 0, 0},
      {"CrLfLines",
       "[SelectionItem]\r\nMediaType={Plain,Glossy}\r\nBrightness={\"-20~20\"}\r\n",
       {},
       0,
       0},
      {"CrLfAfterTheClosingSignsIsHarmless",
       "[SelectionItem]\nMediaType={Plain,Glossy}\r\nBrightness={\"-20~20\"}\r\n", vBoth, -20, 20},
      {"NoClosingBrace", "[SelectionItem]\nMediaType={Plain,Glossy\n", {"Plain"}, 0, 0},
      {"EmptyListUnknownAndRepeatedEntries",
       "[SelectionItem]\nMediaType={}\nMediaType={glossy,Foo,,Glossy,Glossy}\n",
       {"Glossy"},
       0,
       0},
      {"LabelsAreNotValues", "[SelectionItem]\nMediaType={Plain Paper,Envelopes}\n", {}, 0, 0},
      {"ListWithoutBrace", "[SelectionItem]\nMediaType=Plain,Glossy\n", {}, 0, 0},
      {"KeywordIsCaseSensitive", "[SelectionItem]\nmediatype={Plain}\n", {}, 0, 0},
      {"LineWithoutEquals", "[SelectionItem]\nMediaType{Plain}\n", {}, 0, 0},
      {"CommentsAndBlankLinesKeepTheSection",
       "[SelectionItem]\n\n# note\n   \nMediaType={Plain}\n",
       {"Plain"},
       0,
       0},
      {"KeywordBeforeFirstHeader", "MediaType={Plain}\n[SelectionItem]\n", {}, 0, 0},
      {"OtherSectionClosesIt",
       "[SelectionItem]\nMediaType={Plain}\n[Other]\nMediaType={Glossy}\nBrightness={\"1~2\"}\n",
       {"Plain"},
       0,
       0},
      {"SeveralSectionsAllCount",
       "[SelectionItem]\nMediaType={Plain}\n[Other]\nx=1\n[SelectionItem]\nMediaType={Glossy}\n",
       vBoth, 0, 0},
      {"ReversedRange", "[SelectionItem]\nBrightness={\"20~-20\"}\n", {}, -20, 20},
      {"LaterRangeReplaces", kSample + "Brightness={\"5~7\"}\n", vBoth, 5, 7},
      {"RangeWithoutTilde", kSample + "Brightness={\"5\"}\n", vBoth, -20, 20},
      {"RangeWithoutQuoteAfterTilde", kSample + "Brightness={\"5~7}\n", vBoth, -20, 20},
      {"RangeWithoutOpeningQuote", kSample + "Brightness={5~7\"}\n", vBoth, -20, 20},
      {"RangeWithoutClosingBrace", "[SelectionItem]\nBrightness={\"-3~4\"\n", {}, -3, 4},
      {"EmptyBoundsAreZero", "[SelectionItem]\nBrightness={\"~9\"}\n", {}, 0, 9},
      {"BoundsAtSixteenBitLimits",
       "[SelectionItem]\nBrightness={\"32767~-32768\"}\n",
       {},
       -32768,
       32767},
      {"BoundBeyondSixteenBitsIgnored", kSample + "Brightness={\"-40000~5\"}\n", vBoth, -20, 20},
      {"BoundBeyondThirtyTwoBitsIgnored", kSample + "Brightness={\"1~99999999999\"}\n", vBoth, -20,
       20},
      {"RangeForListParameterIgnored", "[SelectionItem]\nMediaType={\"1~2\"}\n", {}, 0, 0},
      {"ListLineOfNumericParameterIgnored", "[SelectionItem]\nBrightness={Plain}\n", {}, 0, 0},
  };
}

// Names the case in test output instead of dumping its bytes.
void PrintTo(const FunctionListCase& stCase, std::ostream* pOut) {
  *pOut << stCase.pszName;
}

// ReadFunctionList writes into the program-wide table, so every case starts from and leaves the
// defaults.
class FunctionListTest : public ::testing::TestWithParam<FunctionListCase> {
 protected:
  void SetUp() override { ResetRcInfo(GetProgramRcInfo()); }
  void TearDown() override { ResetRcInfo(GetProgramRcInfo()); }
};

TEST_P(FunctionListTest, MarksItemsAndRanges) {
  const FunctionListCase& stCase = GetParam();
  ToolSandbox sandbox;
  const std::string strPath = sandbox.Dir() + "/vxTfunc";
  WriteFile(strPath, stCase.strText);
  RcInfo* pRcInfo = GetProgramRcInfo();

  // Malformed or unknown lines never fail the read; only the table's contents tell the cases
  // apart.
  ASSERT_EQ(ReadFunctionList(strPath.c_str(), pRcInfo), 0);

  const Param& stMedia = pRcInfo->pParams[kParamMediaType];
  std::vector<std::string> vEnabled;
  // Only a flag of exactly 1 counts as enabled, matching the list setters' test.
  for (int nItem = 0; nItem < stMedia.nItemCount; ++nItem) {
    if (stMedia.anEnabled[nItem] == 1) vEnabled.push_back(stMedia.ppszItemValue[nItem]);
  }
  EXPECT_EQ(vEnabled, stCase.vMediaEnabled);
  EXPECT_EQ(pRcInfo->pParams[kParamBrightness].nMin, stCase.nBrightMin);
  EXPECT_EQ(pRcInfo->pParams[kParamBrightness].nMax, stCase.nBrightMax);
  // No line here names another parameter: nothing else may change.
  for (int nIndex = 0; nIndex < kParamCount; ++nIndex) {
    if (nIndex == kParamMediaType || nIndex == kParamBrightness) continue;
    const Param& stParam = pRcInfo->pParams[nIndex];
    SCOPED_TRACE(stParam.pszName);
    EXPECT_EQ(stParam.nMin, 0);
    EXPECT_EQ(stParam.nMax, 0);
    // Parameters from kParamSkipBlank onward in table order start with every item enabled, and
    // earlier ones start with none.
    const int16_t nDefaultFlag = nIndex >= kParamSkipBlank ? 1 : 0;
    for (int nItem = 0; nItem < stParam.nItemCount; ++nItem) {
      EXPECT_EQ(stParam.anEnabled[nItem], nDefaultFlag);
    }
  }
}

// The case names become test names, so each must consist only of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Lines, FunctionListTest, ::testing::ValuesIn(FunctionListCases()),
                         [](const auto& info) { return std::string(info.param.pszName); });

// Copies gets 1..999 and Saturation has a lower bound of -50, as the sample file lists them.
TEST(FunctionListFileTest, SampleModelEnablesEveryItemAndItsRanges) {
  RcInfo* pRcInfo = GetProgramRcInfo();
  ResetRcInfo(pRcInfo);
  ASSERT_EQ(ReadFunctionList(PWG_SAMPLE_INF_DIR "/vxVX100func", pRcInfo), 0);
  EXPECT_EQ(pRcInfo->pParams[kParamCopies].nMin, 1);
  EXPECT_EQ(pRcInfo->pParams[kParamCopies].nMax, 999);
  EXPECT_EQ(pRcInfo->pParams[kParamSaturation].nMin, -50);
  // The second "Postcard" of PageSize can never be enabled by its value.
  EXPECT_EQ(pRcInfo->pParams[kParamPageSize].anEnabled[25], 1);
  EXPECT_EQ(pRcInfo->pParams[kParamPageSize].anEnabled[34], 0);
  ResetRcInfo(pRcInfo);
}

// An unopenable file returns 1 and prints the shared cannot-open message with the path.
TEST(FunctionListFileTest, MissingFileIsReportedWithItsPath) {
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(ReadFunctionList("/nonexistent/vxXfunc", GetProgramRcInfo()), 1);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), CannotOpenMessage("/nonexistent/vxXfunc"));
}

TEST(FunctionListFileTest, OverlongLineIsReadInPieces) {
  // 1023 characters end the first piece inside a list that has no "}" then;
  // the rest of the line is a piece of its own and outside any key.
  ToolSandbox sandbox;
  const std::string strPath = sandbox.Dir() + "/vxTfunc";
  // "MediaType={Plain," is 17 characters, so with 1006 x's the first piece is exactly 1023
  // characters and ends before ",Glossy}".
  std::string strLine = "MediaType={Plain," + std::string(1023 - 17, 'x') + ",Glossy}";
  WriteFile(strPath, "[SelectionItem]\n" + strLine + "\n");
  RcInfo* pRcInfo = GetProgramRcInfo();
  ResetRcInfo(pRcInfo);
  ASSERT_EQ(ReadFunctionList(strPath.c_str(), pRcInfo), 0);
  // Plain lies in the first piece and is enabled; Glossy (item 11) lies in the second piece, which
  // has no key, and stays disabled.
  EXPECT_EQ(pRcInfo->pParams[kParamMediaType].anEnabled[0], 1);
  EXPECT_EQ(pRcInfo->pParams[kParamMediaType].anEnabled[11], 0);
  ResetRcInfo(pRcInfo);
}

}  // namespace
