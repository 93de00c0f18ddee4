// Tests of the settings file rewrite: its exact form, the "-rcfile" path,
// the backup and its failures, the file mode, and a round trip through the
// settings reader.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "program_messages.h"
#include "rc_writer.h"
#include "tool_sandbox.h"
#include "vxfiletool.h"

using pwgtest::CannotOpenMessage;

namespace {

namespace fs = std::filesystem;

// The "inf" directory after a run, success or failure alike: any leftover "vxVX100rc.old" makes a
// listing differ from this.
const std::vector<std::string> kModelFiles{"vxVX100func", "vxVX100rc"};

// The default table with the given section name, written in table order.
std::string DefaultRc(const std::string& strSection, const std::string& strPageSize, int nCopies) {
  // The rewrite form: the section header, then the 22 parameters always in this order, 23 lines in
  // all. Only the section name, PageSize and Copies vary; DefaultRc("Second", "A3", 4) starts
  // "[Second]\nMediaType=Plain\nPageSize=A3\n" and has "Copies=4".
  return "[" + strSection + "]\nMediaType=Plain\nPageSize=" + strPageSize +
         "\nInputSlot=AutoSelect\nVXResolution=Normal\nCopies=" + std::to_string(nCopies) +
         "\nCollate=OFF\nVXReverse=OFF\nVXMonoColor=Auto\nVXColorMatching=Auto\nVXGray=OFF\n"
         "VXEnhanceBlkPrt=OFF\nTonerSaveMode=OFF\nVXImproveOutput=OFF\nBrightness=0\n"
         "Contrast=0\nRedKey=0\nGreenKey=0\nBlueKey=0\nSaturation=0\nVXDuplex=None\n"
         "VXSkipBlank=OFF\nLanguage=us\n";
}

// Masks off the file type and keeps the permission, setuid, setgid and sticky bits, so the result
// compares directly with 0644.
mode_t ModeOf(const std::string& strPath) {
  struct stat stInfo {};
  ::stat(strPath.c_str(), &stInfo);
  return stInfo.st_mode & 07777;
}

// A changed inode means a new file was put in place of the old one.
ino_t InodeOf(const std::string& strPath) {
  struct stat stInfo {};
  ::stat(strPath.c_str(), &stInfo);
  return stInfo.st_ino;
}

// Each test gets its own sandbox holding the sample VX100 model and the link to the tool.
class RewriteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_strInf = m_sandbox.AddSampleModel();
    m_strRc = m_strInf + "/vxVX100rc";
    m_sandbox.Link("VX100", PARAMSET_TEST_PROGRAM);
  }
  ToolSandbox m_sandbox;
  std::string m_strInf;
  std::string m_strRc;
};

TEST_F(RewriteTest, WritesExactly23LinesKeepingSectionNameAndLanguage) {
  // Blanks in the header and the keys, a comment, an empty line, an unknown key and a
  // commented-out Copies are all in the input.
  WriteFile(m_strRc,
            "# settings of the office printer\n"
            "[ Office VX ]\n"
            "\n"
            "Media Type = Glossy\n"
            "Unknown=1\n"
            "Language=canada\n"
            "Copies=7\n"
            "#Copies=9\n"
            "PageSize=A4\n");
  // Brightness -20 shows that a negative value is accepted and written as it was given.
  const RunResult stRun = m_sandbox.Run("VX100", {"-md", "Plain", "-brit", "-20"});
  EXPECT_EQ(stRun.Status(), 0);
  EXPECT_EQ(stRun.sErr, "");
  // Blanks are dropped from the section name, "#Copies=9" and "Unknown=1" leave no trace, Copies
  // and PageSize keep the file's values, and Language keeps "canada". Parameters the file left out
  // get their default values.
  EXPECT_EQ(ReadFileOrMissing(m_strRc),
            "[OfficeVX]\n"
            "MediaType=Plain\n"
            "PageSize=A4\n"
            "InputSlot=AutoSelect\n"
            "VXResolution=Normal\n"
            "Copies=7\n"
            "Collate=OFF\n"
            "VXReverse=OFF\n"
            "VXMonoColor=Auto\n"
            "VXColorMatching=Auto\n"
            "VXGray=OFF\n"
            "VXEnhanceBlkPrt=OFF\n"
            "TonerSaveMode=OFF\n"
            "VXImproveOutput=OFF\n"
            "Brightness=-20\n"
            "Contrast=0\n"
            "RedKey=0\n"
            "GreenKey=0\n"
            "BlueKey=0\n"
            "Saturation=0\n"
            "VXDuplex=None\n"
            "VXSkipBlank=OFF\n"
            "Language=canada\n");
  EXPECT_EQ(ListDir(m_strInf), kModelFiles);
}

TEST_F(RewriteTest, RcFileAloneRewritesTheNamedFileOnly) {
  // A directory outside the model tree, named relative to the working directory.
  const std::string strOther = m_sandbox.Dir() + "/elsewhere";
  fs::create_directory(strOther);
  WriteFile(strOther + "/first.rc", "[First]\nCopies=3\n");
  WriteFile(strOther + "/second.rc", "[Second]\n# kept apart\nCopies = 4\n");

  // With two "-rcfile" pairs and no other switch, only the second file is rewritten.
  const RunResult stRun =
      m_sandbox.Run("VX100", {"-rcfile", "elsewhere/first.rc", "-rcfile", "elsewhere/second.rc"});
  EXPECT_EQ(stRun.Status(), 0);
  EXPECT_EQ(stRun.sErr, "");
  // second.rc has no PageSize, so A3, the default, appears; "Copies = 4" is read in spite of its
  // blanks.
  EXPECT_EQ(ReadFileOrMissing(strOther + "/second.rc"), DefaultRc("Second", "A3", 4));
  EXPECT_EQ(ReadFileOrMissing(strOther + "/first.rc"), "[First]\nCopies=3\n");
  // The model's own settings file is left untouched when "-rcfile" names another.
  EXPECT_EQ(ReadFileOrMissing(m_strRc), SampleFile("vxVX100rc"));
  EXPECT_EQ(ListDir(strOther), (std::vector<std::string>{"first.rc", "second.rc"}));
}

TEST_F(RewriteTest, StaleBackupIsReplacedAndRemoved) {
  // A backup file that already exists with other content.
  WriteFile(m_strRc + ".old", "[Stale]\n");
  const RunResult stRun = m_sandbox.Run("VX100", {"-copies", "2"});
  EXPECT_EQ(stRun.Status(), 0);
  // A4 here comes from the sample file, where the default would be A3.
  EXPECT_EQ(ReadFileOrMissing(m_strRc), DefaultRc("VX100", "A4", 2));
  EXPECT_EQ(ListDir(m_strInf), kModelFiles);
}

// The backup cannot be made: the previous file stays, byte for byte and as
// the same file, and nothing else is left behind.
TEST_F(RewriteTest, BackupNameTakenByADirectoryFails) {
  // A directory under the backup name, with a file inside it, so the backup cannot be made.
  fs::create_directory(m_strRc + ".old");
  WriteFile(m_strRc + ".old/keep", "x");
  const ino_t nInode = InodeOf(m_strRc);

  const RunResult stRun = m_sandbox.Run("VX100", {"-copies", "2"});
  EXPECT_EQ(stRun.Status(), 1);
  // The message names the backup path, not the settings file.
  EXPECT_EQ(stRun.sErr, CannotOpenMessage("./VX100/inf/vxVX100rc.old"));
  EXPECT_EQ(ReadFileOrMissing(m_strRc), SampleFile("vxVX100rc"));
  // Same inode: the settings file was neither replaced nor rewritten.
  EXPECT_EQ(InodeOf(m_strRc), nInode);
  // The directory under the backup name stays, and so does the file inside it.
  EXPECT_EQ(ListDir(m_strInf),
            (std::vector<std::string>{"vxVX100func", "vxVX100rc", "vxVX100rc.old"}));
  EXPECT_EQ(ReadFileOrMissing(m_strRc + ".old/keep"), "x");
}

TEST_F(RewriteTest, DirectoryWithoutWriteAccessFails) {
  // Run as "nobody" when the tests run as root, whom permissions do not stop.
  fs::permissions(m_strInf, fs::perms(0555));
  ToolRunOptions stOptions;
  stOptions.bUnprivileged = true;

  // With the directory read-only the backup cannot be created, so the run fails before the
  // settings file is touched.
  const RunResult stRun = m_sandbox.Run("VX100", {"-copies", "2"}, stOptions);
  EXPECT_EQ(stRun.Status(), 1);
  // As in the case above, the backup is the first thing the run fails to create.
  EXPECT_EQ(stRun.sErr, CannotOpenMessage("./VX100/inf/vxVX100rc.old"));
  EXPECT_EQ(ReadFileOrMissing(m_strRc), SampleFile("vxVX100rc"));
  EXPECT_EQ(ListDir(m_strInf), kModelFiles);
}

TEST_F(RewriteTest, WriteErrorKeepsThePreviousFile) {
  // A file size limit below the new file's size makes its writes fail.
  const ino_t nInode = InodeOf(m_strRc);
  ToolRunOptions stOptions;
  // 100 bytes is below the size of the 23-line file, so writing the new settings file fails.
  stOptions.nFileSizeLimit = 100;

  const RunResult stRun = m_sandbox.Run("VX100", {"-copies", "2"}, stOptions);
  EXPECT_EQ(stRun.Status(), 1);
  // This time the message names the settings file itself, so the failure comes in writing the file
  // and not in making the backup.
  EXPECT_EQ(stRun.sErr, CannotOpenMessage("./VX100/inf/vxVX100rc"));
  EXPECT_EQ(ReadFileOrMissing(m_strRc), SampleFile("vxVX100rc"));
  // After the failed write the previous file is still in place as the same inode, and no backup or
  // partial file is left.
  EXPECT_EQ(InodeOf(m_strRc), nInode);
  EXPECT_EQ(ListDir(m_strInf), kModelFiles);
}

// A umask for the run and a mode given to the settings file before it.
struct ModeCase {
  mode_t nUmask;
  mode_t nPreviousMode;
};

// std::oct stays set on the stream, so both numbers appear in octal.
void PrintTo(const ModeCase& stCase, std::ostream* pOut) {
  *pOut << "umask " << std::oct << stCase.nUmask << ", previous mode " << stCase.nPreviousMode;
}

// Adds a parameter to the RewriteTest fixture, so each case starts with the sample model.
class ModeTest : public RewriteTest, public ::testing::WithParamInterface<ModeCase> {};

// Whatever the umask and the earlier mode, the result is 0644. With umask 077 a newly created file
// could get at most 0600, so the tool must set the mode itself after creating the file.
TEST_P(ModeTest, WrittenFileIsReadableByAllWritableByOwner) {
  ::chmod(m_strRc.c_str(), GetParam().nPreviousMode);
  ToolRunOptions stOptions;
  stOptions.nUmask = GetParam().nUmask;

  const RunResult stRun = m_sandbox.Run("VX100", {"-sb", "ON"}, stOptions);
  EXPECT_EQ(stRun.Status(), 0);
  EXPECT_EQ(ModeOf(m_strRc), 0644u);
  EXPECT_EQ(ListDir(m_strInf), kModelFiles);
}

// The earlier mode is wider than the result in the first case and narrower in the other two.
INSTANTIATE_TEST_SUITE_P(Umask, ModeTest,
                         ::testing::Values(ModeCase{0, 0666}, ModeCase{077, 0600},
                                           ModeCase{022, 0640}));

// Every parameter away from its default survives WriteRcFile and ReadRcFile.
TEST(RcRoundTripTest, ReaderGetsBackEveryValue) {
  // Calls the writer and reader in this process; the sandbox only supplies a directory.
  ToolSandbox sandbox;
  // Like the tool, the writer replaces a file that exists.
  const std::string strPath = sandbox.Dir() + "/vxRTrc";
  WriteFile(strPath, "[Old]\n");
  // The program's shared settings record; it is reset before use and again at the end so no other
  // test in this process sees these values.
  RcInfo* pRcInfo = GetProgramRcInfo();
  ResetRcInfo(pRcInfo);
  std::snprintf(pRcInfo->szPrinterName, kNameSize, "%s", "Round Trip");
  // Numbers start at the int16 extremes and then alternate in sign while halving: -32768, 32767,
  // -16383, 8191, -4095, 2047 and so on, so no two numeric parameters get the same value.
  int16_t nNumber = -32768;
  for (int nIndex = 0; nIndex < kParamCount; ++nIndex) {
    Param& stParam = pRcInfo->pParams[nIndex];
    if (IsListParam(nIndex)) {
      // The last item of each list, chosen through SetListParam like a command-line value.
      ASSERT_EQ(SetListParam(nIndex, stParam.ppszItemValue[stParam.nItemCount - 1], pRcInfo, 0), 0);
    } else {
      stParam.nValue = nNumber;
      // -32768 cannot be negated in int16, so it is followed by 32767; after that -nNumber / 2
      // truncates, so 32767 gives -16383.
      nNumber = static_cast<int16_t>(nNumber == -32768 ? 32767 : -nNumber / 2);
    }
  }
  Param aWritten[kParamCount];
  // A copy of what was written, because the record is reset before it is read back.
  std::copy(pRcInfo->pParams, pRcInfo->pParams + kParamCount, aWritten);

  ASSERT_EQ(WriteRcFile(strPath.c_str(), pRcInfo), 0);
  EXPECT_EQ(ModeOf(strPath), 0644u);
  // Reset first so every value that comes back must have been read from the file.
  ResetRcInfo(pRcInfo);
  ASSERT_EQ(ReadRcFile(strPath.c_str(), pRcInfo), 0);

  // Blanks never reach the file: the section name comes back without them.
  EXPECT_STREQ(pRcInfo->szPrinterName, "RoundTrip");
  for (int nIndex = 0; nIndex < kParamCount; ++nIndex) {
    SCOPED_TRACE(pRcInfo->pParams[nIndex].pszName);
    // Compares the selected item index as well as the numeric value.
    EXPECT_EQ(pRcInfo->pParams[nIndex].nIndex, aWritten[nIndex].nIndex);
    EXPECT_EQ(pRcInfo->pParams[nIndex].nValue, aWritten[nIndex].nValue);
  }
  // Only the settings file remains, with no backup next to it.
  EXPECT_EQ(ListDir(sandbox.Dir()), (std::vector<std::string>{"vxRTrc"}));
  ResetRcInfo(pRcInfo);
}

}  // namespace
