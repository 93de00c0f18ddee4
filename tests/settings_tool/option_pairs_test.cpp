// Black-box tests of the option pairs: which are accepted, which rejected
// with which message and status, and what the settings file holds after.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "tool_sandbox.h"

namespace {

// Function list for most pair cases: it enables Plain and Glossy of MediaType, the range 1 to 10
// for Copies and three items of VXMonoColor. Items it does not name, such as Thin, are rejected as
// prohibited, and a numeric switch it gives no range, such as -brit, accepts only 0.
constexpr char kFuncList[] =
    "[SelectionItem]\n"
    "MediaType={Plain,Glossy}\n"
    "Copies={\"1~10\"}\n"
    "VXMonoColor={Auto,FullColor,Mono}\n";

// The same entries under another section name. The cases show that without a "[SelectionItem]"
// section every list item counts as prohibited and Copies accepts only 0, while -sb is still
// accepted.
constexpr char kNoSelectionSection[] =
    "[Other]\n"
    "MediaType={Plain,Glossy}\n"
    "Copies={\"1~10\"}\n";

// The same section with CRLF line ends. The CrLf case expects -md Plain to be prohibited, so with
// these line ends nothing counts as enabled.
constexpr char kCrLfFuncList[] =
    "[SelectionItem]\r\n"
    "MediaType={Plain,Glossy}\r\n"
    "Copies={\"1~10\"}\r\n";

using Changes = std::vector<std::pair<std::string, std::string>>;

// The sample settings file with the given keys set to new values.
std::string SampleWith(const Changes& vChanges) {
  // Each change is applied in turn, so a later change of the same key rewrites the line again.
  std::string strText = SampleFile("vxVX100rc");
  for (const auto& [strKey, strValue] : vChanges) {
    // The leading "\n" matches only a line that starts with the key, so "Copies" cannot match
    // inside a longer key such as "VXCopies". The +1 moves past that newline to the key itself.
    const size_t nStart = strText.find("\n" + strKey + "=") + 1;
    const size_t nEnd = strText.find('\n', nStart);
    // nEnd points at the line's own newline, which stays in place; "\nCopies=5\n" with the change
    // {"Copies", "10"} becomes "\nCopies=10\n".
    strText.replace(nStart, nEnd - nStart, strKey + "=" + strValue);
  }
  return strText;
}

// The inode tells whether the path still names the same file or a new file was moved into its
// place.
ino_t InodeOf(const std::string& strPath) {
  struct stat stInfo {};
  ::stat(strPath.c_str(), &stInfo);
  return stInfo.st_ino;
}

// One row of the pair table: the arguments after argv[0] and the exit status, messages and
// settings file they must produce.
struct PairCase {
  // Used both as the gtest case name and by PrintTo, so each one must be a valid identifier and
  // unique in the table.
  const char* pszName;
  std::vector<std::string> vArgs;
  // 0 means every pair was accepted and the file rewritten; 2 invalid option, 11 prohibited item
  // and 12 out of range are the rejections shown.
  int nStatus;
  std::string strErr;  // rejected: its message; the file must stay as it was
  Changes vChanges;    // accepted: the settings that change
  // Most rows keep this default; the last few swap in a function list with no selection section or
  // with CRLF line ends.
  const char* pszFuncList = kFuncList;
};

// Numeric values are read from the leading digits, so "5x" gives 5 and "abc" gives 0, which is out
// of the range 1 to 10. A rejected pair stops the run before anything is written, even when an
// earlier pair was valid. "-rcfile" pairs are stepped over rather than applied as settings.
std::vector<PairCase> PairCases() {
  return {
      {"EnabledItem", {"-md", "Glossy"}, 0, "", {{"MediaType", "Glossy"}}},
      {"WrongCase", {"-md", "plain"}, 2, "Error: -md plain :invalid option !!\n", {}},
      {"SwitchIsCaseSensitive", {"-MD", "Plain"}, 2, "Error: -MD Plain :invalid option !!\n", {}},
      {"ProhibitedItem",
       {"-md", "Thin"},
       11,
       "Error: -md Thin :prohibited item is selected !!\n",
       {}},
      {"BelowRange", {"-copies", "0"}, 12, "Error: -copies 0 :out of setting range !!\n", {}},
      {"AboveRange", {"-copies", "11"}, 12, "Error: -copies 11 :out of setting range !!\n", {}},
      {"UpperBound", {"-copies", "10"}, 0, "", {{"Copies", "10"}}},
      {"DigitsUpToFirstOther", {"-copies", "5x"}, 0, "", {{"Copies", "5"}}},
      {"NoDigitsIsZero",
       {"-copies", "abc"},
       12,
       "Error: -copies abc :out of setting range !!\n",
       {}},
      {"NoRangeAllowsZeroOnly",
       {"-brit", "1"},
       12,
       "Error: -brit 1 :out of setting range !!\n",
       {}},
      {"NoRangeZero", {"-brit", "0", "-copies", "2"}, 0, "", {{"Copies", "2"}}},
      {"UnknownSwitch", {"-lang", "us"}, 2, "Error: -lang us :invalid option !!\n", {}},
      {"KeywordIsNoSwitch", {"Language", "us"}, 2, "Error: Language us :invalid option !!\n", {}},
      {"SameSwitchTwiceLaterWins",
       {"-corm", "Mono", "-corm", "FullColor"},
       0,
       "",
       {{"VXMonoColor", "FullColor"}}},
      {"ValidPairNotWrittenAfterRejectedOne",
       {"-md", "Glossy", "-md", "Foo"},
       2,
       "Error: -md Foo :invalid option !!\n",
       {}},
      {"FirstRejectionEndsTheRun",
       {"-md", "Thin", "-md", "Foo"},
       11,
       "Error: -md Thin :prohibited item is selected !!\n",
       {}},
      {"RcFilePairsPassedOver",
       {"-corm", "Mono", "-rcfile", "./VX100/inf/vxVX100rc", "-copies", "3", "-rcfile",
        "./VX100/inf/vxVX100rc"},
       0,
       "",
       {{"VXMonoColor", "Mono"}, {"Copies", "3"}}},
      {"SkipBlankAlwaysAllowed", {"-sb", "ON"}, 0, "", {{"VXSkipBlank", "ON"}}},
      {"SkipBlankWithoutSelectionSection",
       {"-sb", "ON", "-copies", "0"},
       0,
       "",
       {{"VXSkipBlank", "ON"}, {"Copies", "0"}},
       kNoSelectionSection},
      {"ListWithoutSelectionSection",
       {"-md", "Plain"},
       11,
       "Error: -md Plain :prohibited item is selected !!\n",
       {},
       kNoSelectionSection},
      {"RangeWithoutSelectionSection",
       {"-copies", "1"},
       12,
       "Error: -copies 1 :out of setting range !!\n",
       {},
       kNoSelectionSection},
      {"CrLfFunctionListEnablesNothing",
       {"-md", "Plain"},
       11,
       "Error: -md Plain :prohibited item is selected !!\n",
       {},
       kCrLfFuncList},
  };
}

// Names the case in test output instead of dumping its bytes.
void PrintTo(const PairCase& stCase, std::ostream* pOut) {
  *pOut << stCase.pszName;
}

// Runs the single test below once for each row of PairCases.
class PairTest : public ::testing::TestWithParam<PairCase> {};

TEST_P(PairTest, AcceptsOrRejectsAndWritesOnlyWhenAllAccepted) {
  const PairCase& stCase = GetParam();
  // A fresh sandbox for each case, so no case sees another's settings file.
  ToolSandbox sandbox;
  const std::string strInf =
      sandbox.AddModel("VX100", stCase.pszFuncList, SampleFile("vxVX100rc").c_str());
  sandbox.Link("VX100", PARAMSET_TEST_PROGRAM);

  const std::string strRc = strInf + "/vxVX100rc";
  // Taken before the run so the check below can tell a rewritten file from one that was left
  // alone.
  const ino_t nInodeBefore = InodeOf(strRc);

  // Run puts "./paramset_VX100" in front of the case's arguments as argv[0].
  const RunResult stRun = sandbox.Run("VX100", stCase.vArgs);
  EXPECT_EQ(stRun.Status(), stCase.nStatus);
  EXPECT_EQ(stRun.sErr, stCase.strErr);
  EXPECT_EQ(stRun.sOut, "");
  // A rejected case has no changes, so this expects the sample file byte for byte.
  EXPECT_EQ(ReadFileOrMissing(strRc), SampleWith(stCase.vChanges));
  // A rejected run does not even rewrite the same text; an accepted one
  // puts a new file in place.
  EXPECT_EQ(InodeOf(strRc) == nInodeBefore, stCase.nStatus != 0);
  // Exactly the two model files: any backup or temporary file left behind by the rewrite fails
  // here.
  EXPECT_EQ(ListDir(strInf), (std::vector<std::string>{"vxVX100func", "vxVX100rc"}));
}

// The case name becomes the test name in place of a numeric index.
INSTANTIATE_TEST_SUITE_P(Paramset, PairTest, ::testing::ValuesIn(PairCases()),
                         [](const auto& info) { return std::string(info.param.pszName); });

}  // namespace
