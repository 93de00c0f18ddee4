// Black-box tests of paramset's spine: the usage listing, the model name
// taken from the program name, the "-rcfile" scan and the failure table.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "paramset_run.h"
#include "program_messages.h"
#include "tool_sandbox.h"

using pwgtest::CannotOpenMessage;

namespace {

// Everything after the usage line, for every model: all switches with all
// their items, whatever the function list enables.
constexpr char kSwitchListing[] = R"( -md    : MediaType
   Plain     : Plain Paper
   Thin      : Thin Paper
   Thick     : Thick Paper
   Thicker   : Thicker Paper
   BOND      : Bond Paper
   Recycled  : Recycled Paper
   Env       : Envelopes
   EnvThin   : Env.Thin
   EnvThick  : Env.Thick
   PostCard  : PostCard
   Label     : Label
   Glossy    : Glossy Paper
   Inkjet    : Inkjet Paper
   IJHagakiCom : Inkjet HagakiUra
   GlossyHagakiCom : Glossy HagakiUra
   PlainHagakiCom : Plain HagakiUra
   IJHagakiAddr : Inkjet HagakiAtena
   GlossyHagakiAddr : Glossy HagakiAtena
   PlainHagakiAddr : Plain HagakiAtena
 -pt    : PageSize
   A3        : A3
   VxA3_B_B  : A3 (Borderless)
   B4_S      : JB4
   Tabloid_S : Tabloid
   VxLedger_B_B : Tabloid (Borderless)
   A4        : A4
   VxA4_B    : A4 (Borderless)
   Letter    : Letter
   VxLetter_B : US Letter (Borderless)
   Legal     : Legal
   Executive : Executive
   A5        : A5
   A6        : A6
   VxA6_B    : A6 (Borderless)
   ISOB5     : ISO B5
   JISB5     : JIS B5
   JISB6     : JIS B6
   VxPostC4x6_S : 4 x 6 in
   VxPostC4x6_B : 4 x 6 (Borderless)
   VxIndexC5x8_S : 5 x 8 in
   VxIndexC5x8_B : 5 x 8 in (Borderless)
   VxPhotoL_S : 3.5 x 5 in
   VxPhotoL_B : 3.5 x 5 in (Borderless)
   VxPhoto2L_S : 5 x 7 in
   VxPhoto2L_B : 5 x 7 in (Borderless)
   Postcard  : Postcard 1
   VxHagaki_B : Postcard 1 (Borderless)
   DoublePostcardRotated : Postcard 2 (Double)
   EnvDL     : DL
   EnvC5     : C5
   Env10     : Com-10
   EnvMonarch : Monarch
   Vx3x5     : 3 x 5
   FanFoldGermanLegal : Folio
   Postcard  : Hagaki
   EnvYou4   : Envelope #4
   EnvChou3  : Envelope MAX
   EnvChou4  : N4 Envelope
   EnvYou2   : Y2 Envelope
   210x270mm : 270mm Paper
   195x270mm : 16K(195x270mm)
   MexicanLegal : Mexico Legal
   IndianLegal : India Legal
 -inslot : InputSlot
   AutoSelect : Auto Select
   Tray1     : Tray 1
   Tray2     : Tray 2
   Tray3     : Tray 3
   Tray4     : Tray 4
   Tray5     : Tray 5
   MPTray    : MP Tray
   Manual    : Manual
 -reso  : VXResolution
   Draft     : Draft
   Normal    : Normal
   Fine      : Fine
 -copies : Copies
   numerical value
 -collate : Collate
   OFF       : OFF
   ON        : ON
 -rev   : VXReverse
   OFF       : OFF
   ON        : ON
 -corm  : VXMonoColor
   Auto      : Auto
   FullColor : FullColor
   Mono      : Mono
 -cm    : VXColorMatching
   Auto      : Auto
   Normal    : Normal
   Vivid     : Vivid
   None      : None
 -gray  : VXGray
   OFF       : OFF
   ON        : ON
 -bp    : VXEnhanceBlkPrt
   OFF       : OFF
   ON        : ON
 -ts    : TonerSaveMode
   OFF       : OFF
   ON        : ON
 -improve : VXImproveOutput
   OFF       : off
   VXLessPaperCurl : Reduce Paper Curl
   VXFixIntensity : Improve Toner Fixing
 -brit  : Brightness
   numerical value
 -cont  : Contrast
   numerical value
 -red   : RedKey
   numerical value
 -green : GreenKey
   numerical value
 -blue  : BlueKey
   numerical value
 -satu  : Saturation
   numerical value
 -duplex : VXDuplex
   None      : Off
   DuplexTumble : Shot-edged binding
   DuplexNoTumble : Long-edged binding
 -sb    : VXSkipBlank
   OFF       : OFF
   ON        : ON
 -rcfile 
 The rc file full path
)";

// strModel gives the paths and the title, and strProgram is argv[0] exactly as the tool received
// it. ExpectedListing("VX100", "./paramset_VX100") starts "function list :
// ./VX100/inf/vxVX100func\n".
std::string ExpectedListing(const std::string& strModel, const std::string& strProgram) {
  return "function list : ./" + strModel + "/inf/vx" + strModel + "func\n" + "resource file : ./" +
         strModel + "/inf/vx" + strModel + "rc\n" + "\n" + "Usage on " + strModel + ":\n" +
         strProgram + " <[option command] [setting]>...\n" + kSwitchListing;
}

// Only the link is made here; each test lays out its own model files.
class UsageTest : public ::testing::Test {
 protected:
  void SetUp() override { m_sandbox.Link("VX100", PARAMSET_TEST_PROGRAM); }
  ToolSandbox m_sandbox;
};

// With no arguments the tool only lists and exits 0, leaving the settings file as it was.
TEST_F(UsageTest, ListsPathsAndEverySwitchWithItsItems) {
  const std::string strInf = m_sandbox.AddSampleModel();
  const RunResult stRun = m_sandbox.Run("VX100", {});
  EXPECT_EQ(stRun.Status(), 0);
  EXPECT_EQ(stRun.sErr, "");
  EXPECT_EQ(stRun.sOut, ExpectedListing("VX100", "./paramset_VX100"));
  EXPECT_EQ(ReadFileOrMissing(strInf + "/vxVX100rc"), SampleFile("vxVX100rc"));
}

// The function list names nothing, yet the listing is the same, so it never depends on what the
// list enables.
TEST_F(UsageTest, ListsItemsTheFunctionListDoesNotEnable) {
  m_sandbox.AddModel("VX100", "# nothing enabled\n", SampleFile("vxVX100rc").c_str());
  const RunResult stRun = m_sandbox.Run("VX100", {});
  EXPECT_EQ(stRun.Status(), 0);
  EXPECT_EQ(stRun.sOut, ExpectedListing("VX100", "./paramset_VX100"));
}

TEST_F(UsageTest, ShowsTheProgramAsGivenAndThePrinterNameOfTheSettingsFile) {
  // The model is taken after the first "paramset_" of the whole argv[0]; the
  // listing's paths and title use the settings file's section name.
  m_sandbox.AddModel("ABC", "", "[ Office ]\nCopies=2\n");
  // This path does not exist; only its text reaches the tool, as argv[0].
  const std::string strProgram = "/usr/local/bin/paramset_ABC";
  // The program started is the VX100 link, but the model is taken from argv[0], so the files of
  // ABC are read.
  const RunResult stRun =
      RunTool(m_sandbox.Dir() + "/paramset_VX100", {strProgram}, m_sandbox.Dir());
  EXPECT_EQ(stRun.Status(), 0);
  EXPECT_EQ(stRun.sErr, "");
  // "[ Office ]" loses its blanks and "Office" replaces ABC in the paths and the title.
  EXPECT_EQ(stRun.sOut, ExpectedListing("Office", strProgram));
}

TEST(InstalledProgramTest, LooksForModelsUnderOptKelvanePrinters) {
  ToolSandbox sandbox;
  // The process id in the name keeps it from matching any model that is actually installed.
  const std::string strModel = "NoSuchModel" + std::to_string(::getpid());
  sandbox.Link(strModel, PARAMSET_INSTALLED_PROGRAM);
  // The installed program looks under its fixed installation directory rather than "./", so
  // opening the function list fails there.
  const RunResult stRun = sandbox.Run(strModel, {});
  EXPECT_EQ(stRun.Status(), 1);
  EXPECT_EQ(stRun.sErr,
            CannotOpenMessage("/opt/kelvane/Printers/" + strModel + "/inf/vx" + strModel + "func"));
  EXPECT_EQ(stRun.sOut, "");
}

TEST(EmptyArgumentVectorTest, IsAnInvalidOption) {
  // An argument vector with no entries, argv[0] included.
  char* apszArgv[] = {nullptr};
  ::testing::internal::CaptureStderr();
  // Called in this process with the base directory "./"; with no argv[0] there is no option to
  // quote, so the message has none.
  const int nStatus = RunParamset(0, apszArgv, "./");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Error: invalid option !!\n");
  EXPECT_EQ(nStatus, 2);
}

// One row of the failure table: how the sandbox is set up, how the tool is
// started and what it must answer. Nothing may change on disk.
struct FailureCase {
  // Used both as the gtest case name and by PrintTo, so each one must be a valid identifier and
  // unique.
  const char* pszName;
  const char* pszFuncList;  // nullptr = no function list
  const char* pszRcFile;    // nullptr = no settings file
  std::string strProgram;   // argv[0]
  // The arguments after argv[0].
  std::vector<std::string> vArgs;
  // 1 for a missing program prefix or a file that cannot be opened, 5 for a settings file without
  // a header, 2 for invalid options and lengths over a limit.
  int nStatus;
  // Only a missing "paramset_" prefix writes to standard output ("No printer!").
  std::string strOut;
  std::string strErr;
};

// Read once here so that the char pointers taken in FailureCases stay valid while the cases run.
const std::string kSampleFunc = SampleFile("vxVX100func");
const std::string kSampleRc = SampleFile("vxVX100rc");
// 32 characters fails the length check; 31 passes it and fails later, when the function list of
// that model is missing.
const std::string kLongModel(32, 'M');
const std::string kLongestModel(31, 'M');

// Some rows check the order of the steps: a missing function list or an unreadable settings file
// is reported before an argument count that is wrong. The model is taken after the first
// "paramset_" in argv[0], so "x/paramset_/paramset_VX100" gives the model "/paramset_VX100" and
// the path ".//paramset_VX100/inf/vx/paramset_VX100func", while an empty model gives
// ".//inf/vxfunc". An odd argument count, including a trailing "-rcfile", is an invalid option. A
// 1021-character "-rcfile" path is one over the limit the message names. The overlong value makes
// the message name only the switch.
std::vector<FailureCase> FailureCases() {
  const char* pszFunc = kSampleFunc.c_str();
  const char* pszRc = kSampleRc.c_str();
  const std::string strInvalid = "Error: invalid option !!\n";
  return {
      {"NoPrefixInProgramName", pszFunc, pszRc, "./paramsetVX100", {}, 1, "No printer!\n", ""},
      {"PrefixIsCaseSensitive", pszFunc, pszRc, "./Paramset_VX100", {}, 1, "No printer!\n", ""},
      {"FirstPrefixCounts",
       pszFunc,
       pszRc,
       "x/paramset_/paramset_VX100",
       {},
       1,
       "",
       CannotOpenMessage(".//paramset_VX100/inf/vx/paramset_VX100func")},
      {"EmptyModelName",
       pszFunc,
       pszRc,
       "./paramset_",
       {},
       1,
       "",
       CannotOpenMessage(".//inf/vxfunc")},
      {"NoFunctionList",
       nullptr,
       pszRc,
       "./paramset_VX100",
       {},
       1,
       "",
       CannotOpenMessage("./VX100/inf/vxVX100func")},
      {"NoFunctionListBeforeArgumentCount",
       nullptr,
       pszRc,
       "./paramset_VX100",
       {"-md"},
       1,
       "",
       CannotOpenMessage("./VX100/inf/vxVX100func")},
      {"NoSettingsFile",
       pszFunc,
       nullptr,
       "./paramset_VX100",
       {},
       1,
       "",
       CannotOpenMessage("./VX100/inf/vxVX100rc")},
      {"NoRcFileNamed",
       pszFunc,
       pszRc,
       "./paramset_VX100",
       {"-md", "Plain", "-rcfile", "nofile"},
       1,
       "",
       CannotOpenMessage("nofile")},
      {"SettingsWithoutHeader",
       pszFunc,
       "MediaType=Plain\n",
       "./paramset_VX100",
       {},
       5,
       "",
       "Error: invalid printer name at rc-file !!\n"},
      {"InvalidSettingsBeforeArgumentCount",
       pszFunc,
       "Copies=1\n",
       "./paramset_VX100",
       {"-md", "Plain", "-copies"},
       5,
       "",
       "Error: invalid printer name at rc-file !!\n"},
      {"OneArgument", pszFunc, pszRc, "./paramset_VX100", {"-md"}, 2, "", strInvalid},
      {"OnlyRcFileSwitch", pszFunc, pszRc, "./paramset_VX100", {"-rcfile"}, 2, "", strInvalid},
      {"SwitchWithoutValue",
       pszFunc,
       pszRc,
       "./paramset_VX100",
       {"-md", "Plain", "-copies"},
       2,
       "",
       strInvalid},
      {"RcFileAsLastArgumentIsNoSwitch",
       pszFunc,
       pszRc,
       "./paramset_VX100",
       {"-md", "Plain", "-rcfile"},
       2,
       "",
       strInvalid},
      {"ModelNameOf32Characters",
       pszFunc,
       pszRc,
       "./paramset_" + kLongModel,
       {},
       2,
       "",
       "Error: " + kLongModel + " :model name is longer than 31 characters !!\n"},
      {"ModelNameOf31Characters",
       pszFunc,
       pszRc,
       "./paramset_" + kLongestModel,
       {},
       1,
       "",
       CannotOpenMessage("./" + kLongestModel + "/inf/vx" + kLongestModel + "func")},
      {"RcFilePathTooLongForItsBackup",
       pszFunc,
       pszRc,
       "./paramset_VX100",
       {"-rcfile", std::string(1021, 'p'), "-md", "Plain"},
       2,
       "",
       "Error: -rcfile :path is longer than 1020 characters !!\n"},
      {"RejectedPairTooLongToName",
       pszFunc,
       pszRc,
       "./paramset_VX100",
       {"-md", std::string(1021, 'v')},
       2,
       "",
       "Error: -md :option and value are longer than 1024 characters !!\n"},
  };
}

// Names the case in test output instead of dumping its bytes.
void PrintTo(const FailureCase& stCase, std::ostream* pOut) {
  *pOut << stCase.pszName;
}

// Runs the single test below once for each row of FailureCases.
class FailureTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(FailureTest, ReportsAndChangesNothing) {
  const FailureCase& stCase = GetParam();
  ToolSandbox sandbox;
  // The model is always laid out as VX100, whatever argv[0] the case gives.
  const std::string strInf = sandbox.AddModel("VX100", stCase.pszFuncList, stCase.pszRcFile);
  sandbox.Link("VX100", PARAMSET_TEST_PROGRAM);
  // Taken before the run, so the check after it covers both created and removed files.
  const std::vector<std::string> vBefore = ListDir(strInf);
  std::vector<std::string> vArgv{stCase.strProgram};
  vArgv.insert(vArgv.end(), stCase.vArgs.begin(), stCase.vArgs.end());

  // Always started through the VX100 link, with argv[0] taken from the case.
  const RunResult stRun = RunTool(sandbox.Dir() + "/paramset_VX100", vArgv, sandbox.Dir());
  EXPECT_EQ(stRun.Status(), stCase.nStatus);
  EXPECT_EQ(stRun.sOut, stCase.strOut);
  EXPECT_EQ(stRun.sErr, stCase.strErr);
  EXPECT_EQ(ListDir(strInf), vBefore);
  // Only a settings file that was laid out can be compared; without one the listing check above is
  // enough.
  if (stCase.pszRcFile != nullptr) {
    EXPECT_EQ(ReadFileOrMissing(strInf + "/vxVX100rc"), stCase.pszRcFile);
  }
}

// Each case's name becomes its test name, in place of a numeric index.
INSTANTIATE_TEST_SUITE_P(Paramset, FailureTest, ::testing::ValuesIn(FailureCases()),
                         [](const auto& info) { return std::string(info.param.pszName); });

}  // namespace
