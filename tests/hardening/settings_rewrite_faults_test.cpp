// The settings tool's rewrite under faults: killed (SIGKILL) at random
// moments, and a full disk while it writes. Afterwards the settings path
// must always hold either the complete old file or the complete new one.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <random>
#include <set>
#include <string>

#include "model_files.h"
#include "program_messages.h"

using pwgtest::CannotOpenMessage;

namespace hardening {
namespace {

// The settings path as the tool names it relative to its working directory; used only to build the
// expected error message.
constexpr char kRcPath[] = "./VX100/inf/vxVX100rc";
// Passed to every MakeModel call here; the test relies on it to make the old file differ from what
// the tool writes.
const std::string kOldExtra = "# a comment that only the old file has\n";

// Every run uses the same arguments, so an undisturbed run always writes the same contents that
// NewContents captures.
RunRequest ToolRun(const TempDir& stRoot) {
  RunRequest stRequest;
  stRequest.sExecPath = kParamsetProgram;
  stRequest.vArgs = {"paramset_VX100", "-copies", "5", "-md", "Glossy"};
  stRequest.sWorkDir = stRoot.Path();
  return stRequest;
}

// The settings file the tool writes for ToolRun, from an undisturbed run.
std::string NewContents() {
  // A separate root, so the model directory under test still holds the old file when the fault
  // runs start.
  TempDir stRoot;
  std::string sDir = MakeModel(stRoot, kOldExtra, 10, 10);
  RunResult stRun = RunProgram(ToolRun(stRoot));
  EXPECT_EQ(DescribeEnd(stRun), "exit 0") << stRun.sErr;
  std::string s;
  ReadFile(sDir + "/vxVX100rc", &s);
  return s;
}

std::set<std::string> Names(const std::string& sDir) {
  std::vector<std::string> v = ListDir(sDir);
  return {v.begin(), v.end()};
}

// Puts the model directory back as MakeModel left it.
void Restore(const std::string& sDir, const std::set<std::string>& vOriginal,
             const std::string& sOld) {
  // Drops every entry the run added, such as a temporary file a killed rewrite left, then rewrites
  // the old contents so the next run starts from the same state.
  for (const std::string& sName : ListDir(sDir))
    if (!vOriginal.count(sName)) std::filesystem::remove(sDir + "/" + sName);
  WriteFile(sDir + "/vxVX100rc", sOld);
}

TEST(SettingsRewriteFaults, KilledAtRandomMomentsLeavesOldOrNewFile) {
  const std::string sNew = NewContents();
  TempDir stRoot;
  const std::string sDir = MakeModel(stRoot, kOldExtra, 10, 10);
  std::string sOld;
  ASSERT_TRUE(ReadFile(sDir + "/vxVX100rc", &sOld));
  ASSERT_NE(sOld, sNew);
  const std::set<std::string> vOriginal = Names(sDir);

  // Every file operation crawls, so that the kills spread over the rewrite.
  RunRequest stRequest = ToolRun(stRoot);
  AddFaultShim(&stRequest, {{"FAULT_DELAY_US", "3000"}});
  // Times one undisturbed run under the delay shim; that duration bounds the random kill delays
  // below.
  auto tStart = std::chrono::steady_clock::now();
  RunResult stTimed = RunProgram(stRequest);
  auto nDurationUs = std::chrono::duration_cast<std::chrono::microseconds>(
                         std::chrono::steady_clock::now() - tStart)
                         .count();
  ASSERT_EQ(DescribeEnd(stTimed), "exit 0") << stTimed.sErr;
  // The timed run replaced the file with the new contents, so it is put back first.
  Restore(sDir, vOriginal, sOld);

  // A fixed seed makes the 30 kill delays the same on every test run.
  std::mt19937 stRandom(4242);
  // With a 90000 us run, delays fall anywhere from 0 to 90000 us; kills late in the range can
  // arrive after exit and leave the new file.
  std::uniform_int_distribution<int64_t> stDelay(0, nDurationUs);
  int nOld = 0, nNew = 0, nLeftovers = 0;
  for (int i = 0; i < 30; ++i) {
    stRequest.nSignal = SIGKILL;
    stRequest.nSignalDelayUs = static_cast<int>(stDelay(stRandom));
    SCOPED_TRACE("SIGKILL after " + std::to_string(stRequest.nSignalDelayUs) + " us");
    RunResult stRun = RunProgram(stRequest);
    ASSERT_FALSE(stRun.bTimedOut);
    std::string sNow;
    ASSERT_TRUE(ReadFile(sDir + "/vxVX100rc", &sNow)) << "the settings file is gone";
    EXPECT_TRUE(sNow == sOld || sNow == sNew) << "torn settings file:\n" << sNow;
    nOld += sNow == sOld;
    nNew += sNow == sNew;
    // Counts names the killed run added; Restore deletes them before the next run.
    nLeftovers += static_cast<int>(Names(sDir).size() - vOriginal.size());
    Restore(sDir, vOriginal, sOld);
  }
  std::cout << "[ kills ] old file " << nOld << ", new file " << nNew
            << ", stray files left by killed runs " << nLeftovers << "\n";
}

struct DiskFault {
  const char* pszName;
  // Changes the request so that the tool's writes into the model directory fail.
  void (*pfnSetUp)(const std::string& sDir, RunRequest* pRequest);
};

constexpr DiskFault kDiskFaults[] = {
    {"file size limit of 64 bytes (EFBIG)",
     [](const std::string&, RunRequest* pRequest) {
       // With SIGXFSZ ignored, a write past 64 bytes fails with EFBIG instead of ending the
       // process.
       pRequest->nFileSizeLimit = 64;
       pRequest->bIgnoreSigxfsz = true;
     }},
    {"every write fails with ENOSPC",
     [](const std::string& sDir, RunRequest* pRequest) {
       // An absolute path, so the value does not depend on the tool's working directory.
       AddFaultShim(pRequest, {{"FAULT_WRITE_DIR", std::filesystem::absolute(sDir).string()}});
     }},
    {"the data is written but fsync fails with EIO",
     [](const std::string& sDir, RunRequest* pRequest) {
       AddFaultShim(pRequest, {{"FAULT_WRITE_DIR", std::filesystem::absolute(sDir).string()},
                               {"FAULT_WRITE_AFTER", "1"},
                               {"FAULT_ERRNO", "5"}});
     }},
};

// A refused rewrite must exit 1, report it cannot open the settings path, keep the old contents
// byte for byte, and leave no new names in the directory.
void ExpectRefusedAndUnchanged(const RunResult& stRun, const std::string& sDir,
                               const std::string& sOld, const std::set<std::string>& vOriginal) {
  EXPECT_EQ(DescribeEnd(stRun), "exit 1") << stRun.sErr;
  EXPECT_FALSE(HasSanitizerReport(stRun.sErr)) << stRun.sErr;
  EXPECT_NE(stRun.sErr.find(CannotOpenMessage(kRcPath)), std::string::npos) << stRun.sErr;
  std::string sNow;
  ASSERT_TRUE(ReadFile(sDir + "/vxVX100rc", &sNow));
  EXPECT_EQ(sNow, sOld);
  EXPECT_EQ(Names(sDir), vOriginal) << "files left behind";
}

TEST(SettingsRewriteFaults, FullDiskKeepsOldFile) {
  for (const DiskFault& stFault : kDiskFaults) {
    SCOPED_TRACE(stFault.pszName);
    // A fresh root for each fault, so one fault's leftovers cannot affect the next.
    TempDir stRoot;
    const std::string sDir = MakeModel(stRoot, kOldExtra, 10, 10);
    std::string sOld;
    ReadFile(sDir + "/vxVX100rc", &sOld);
    const std::set<std::string> vOriginal = Names(sDir);
    RunRequest stRequest = ToolRun(stRoot);
    stFault.pfnSetUp(sDir, &stRequest);
    ExpectRefusedAndUnchanged(RunProgram(stRequest), sDir, sOld, vOriginal);
  }
}

// A real full file system: the model directory on a small tmpfs filled up.
TEST(SettingsRewriteFaults, FullTmpfsKeepsOldFile) {
  TempDir stRoot;
  // The directory is created and mounted over before MakeModel, so the model files land on the
  // small file system.
  const std::string sDir = stRoot.File("VX100/inf");
  std::filesystem::create_directories(sDir);
  if (!MountTinyTmpfs(sDir, 65536)) GTEST_SKIP() << "cannot mount a tmpfs here";
  MakeModel(stRoot, kOldExtra, 10, 10);
  std::string sOld;
  ReadFile(sDir + "/vxVX100rc", &sOld);
  // Fill the file system to the last byte.
  {
    FILE* pFill = std::fopen((sDir + "/filler").c_str(), "wb");
    ASSERT_NE(pFill, nullptr);
    std::string sBlock(4096, 'x');
    // Whole 4096-byte blocks until one is written short.
    while (std::fwrite(sBlock.data(), 1, sBlock.size(), pFill) == sBlock.size()) {
    }
    std::fclose(pFill);
    FILE* pByte = std::fopen((sDir + "/filler2").c_str(), "wb");
    if (pByte != nullptr) {
      // Then single bytes, each flushed so the failure shows at once rather than at buffer flush,
      // to use up the last partial space.
      while (std::fputc('x', pByte) != EOF && std::fflush(pByte) == 0) {
      }
      std::fclose(pByte);
    }
  }
  // Taken after filling, so the filler files count as original entries.
  const std::set<std::string> vOriginal = Names(sDir);
  RunResult stRun = RunProgram(ToolRun(stRoot));
  std::string sNow;
  // Everything is read before unmounting, since afterwards sDir shows the directory underneath.
  ReadFile(sDir + "/vxVX100rc", &sNow);
  std::set<std::string> vAfter = Names(sDir);
  UnmountTmpfs(sDir);
  EXPECT_EQ(DescribeEnd(stRun), "exit 1") << stRun.sErr;
  EXPECT_EQ(sNow, sOld);
  EXPECT_EQ(vAfter, vOriginal) << "files left behind";
}

}  // namespace
}  // namespace hardening
