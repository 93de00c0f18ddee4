// The copy spool under a failing spool directory: pwgfilter must go on with
// the job, print the page whose spool failed once and every other page as
// often as asked, say what happened, and leave no spool file behind.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "model_files.h"
#include "program_messages.h"
#include "pwg_stream.h"

namespace hardening {
namespace {

constexpr int kWidth = 64;  // a page of 9216 bytes: larger than a 4 KiB tmpfs
constexpr int kHeight = 48;
constexpr int kPages = 3;
const std::string& kCreateFailed = pwgtest::kTempFileFailedMessage;
constexpr char kWriteFailed[] =
    "ERROR: Writing raster data to temporary file failed,just ONE copy will be printed!\n";
constexpr char kReadFailed[] = "ERROR: Reading raster data from temporary file failed!\n";
using pwgtest::kReadyMessage;

size_t CountOf(const std::string& sText, const std::string& sPart) {
  size_t n = 0;
  for (size_t nPos = sText.find(sPart); nPos != std::string::npos;
       nPos = sText.find(sPart, nPos + 1))
    ++n;
  return n;
}

std::string ThreePages() {
  std::string s;
  for (int p = 0; p < kPages; ++p) s += SeededPpmPage(kWidth, kHeight, p + 1);
  return s;
}

// Checks that the job holds page p (1-based) vCopies[p - 1] times, in order,
// and ends as a complete job.
void ExpectPages(const RunResult& stRun, const std::vector<int>& vCopies) {
  ASSERT_TRUE(stRun.bExited) << DescribeEnd(stRun) << "\n" << stRun.sErr;
  EXPECT_EQ(stRun.nExitStatus, 0) << stRun.sErr;
  EXPECT_FALSE(HasSanitizerReport(stRun.sErr)) << stRun.sErr;
  EXPECT_EQ(CountOf(stRun.sErr, kReadyMessage), 1u) << stRun.sErr;
  DecodedJob stJob = DecodeJob(stRun.sOut);
  ASSERT_EQ(stJob.sError, "");
  EXPECT_EQ(stJob.sTrailer, kJobEnd);
  std::vector<std::string> vExpected;
  for (size_t p = 0; p < vCopies.size(); ++p)
    for (int c = 0; c < vCopies[p]; ++c)
      vExpected.push_back(PpmPixels(kWidth, kHeight, int(p) + 1));
  ASSERT_EQ(stJob.vPages.size(), vExpected.size());
  for (size_t i = 0; i < vExpected.size(); ++i) {
    std::string sPixels(stJob.vPages[i].vPixels.begin(), stJob.vPages[i].vPixels.end());
    EXPECT_EQ(sPixels, vExpected[i]) << "page copy " << i + 1;
  }
}

struct SpoolFault {
  const char* pszName;
  // Points the run at a failing spool directory; returns the directory
  // whose contents must be unchanged (empty) afterwards.
  std::function<std::string(const TempDir&, RunRequest*)> fnSetUp;
  std::vector<int> vCopies;  // page copies the job must hold
  std::string strMessage;
  size_t nMessages;
};

std::string UseSpool(const TempDir& stRoot, RunRequest* pRequest) {
  std::string sSpool = stRoot.File("spool");
  std::filesystem::create_directory(sSpool);
  pRequest->vEnvSet = {{"TMPDIR", sSpool}};
  return sSpool;
}

const std::vector<SpoolFault>& Faults() {
  static const std::vector<SpoolFault> kFaults = {
      {"TMPDIR names a regular file",
       [](const TempDir& stRoot, RunRequest* pRequest) {
         WriteFile(stRoot.File("plainfile"), "x");
         pRequest->vEnvSet = {{"TMPDIR", stRoot.File("plainfile")}};
         return std::string();
       },
       {1, 1, 1},
       kCreateFailed,
       3},
      {"TMPDIR names a missing directory",
       [](const TempDir& stRoot, RunRequest* pRequest) {
         pRequest->vEnvSet = {{"TMPDIR", stRoot.File("missing/dir")}};
         return std::string();
       },
       {1, 1, 1},
       kCreateFailed,
       3},
      {"file size limit below one page (full disk, EFBIG)",
       [](const TempDir& stRoot, RunRequest* pRequest) {
         pRequest->nFileSizeLimit = 1000;
         pRequest->bIgnoreSigxfsz = true;
         return UseSpool(stRoot, pRequest);
       },
       {1, 1, 1},
       kWriteFailed,
       3},
      {"every spool write fails with ENOSPC",
       [](const TempDir& stRoot, RunRequest* pRequest) {
         std::string sSpool = UseSpool(stRoot, pRequest);
         AddFaultShim(pRequest, {{"FAULT_WRITE_DIR", sSpool}});
         return sSpool;
       },
       {1, 1, 1},
       kWriteFailed,
       3},
      {"the disk fills after the first page",
       [](const TempDir& stRoot, RunRequest* pRequest) {
         std::string sSpool = UseSpool(stRoot, pRequest);
         AddFaultShim(pRequest, {{"FAULT_WRITE_DIR", sSpool}, {"FAULT_WRITE_AFTER", "1"}});
         return sSpool;
       },
       {3, 1, 1},
       kWriteFailed,
       2},
      {"spool reads fail with EIO",
       [](const TempDir& stRoot, RunRequest* pRequest) {
         std::string sSpool = UseSpool(stRoot, pRequest);
         AddFaultShim(pRequest, {{"FAULT_READ_DIR", sSpool}});
         return sSpool;
       },
       {1},
       kReadFailed,
       1},
  };
  return kFaults;
}

TEST(SpoolFaults, JobGoesOnAndNothingIsLeftBehind) {
  for (const SpoolFault& stFault : Faults()) {
    SCOPED_TRACE(stFault.pszName);
    TempDir stRoot;
    std::string sModel = MakeModel(stRoot, "Copies=3\nCollate=OFF\n", kWidth, kHeight);
    RunRequest stRequest = FilterRun(sModel, ThreePages(), "");
    std::string sWatched = stFault.fnSetUp(stRoot, &stRequest);
    stRequest.vEnvUnset = {"TITLE", "OWNER", "PASSWORD"};
    RunResult stRun = RunProgram(stRequest);
    ExpectPages(stRun, stFault.vCopies);
    EXPECT_EQ(CountOf(stRun.sErr, stFault.strMessage), stFault.nMessages) << stRun.sErr;
    if (!sWatched.empty()) {
      EXPECT_TRUE(ListDir(sWatched).empty()) << "spool file left behind";
    }
  }
}

// A real full file system: a 4 KiB tmpfs, smaller than one page.
TEST(SpoolFaults, TinyTmpfs) {
  TempDir stRoot;
  std::string sSpool = stRoot.File("tmpfs");
  std::filesystem::create_directory(sSpool);
  if (!MountTinyTmpfs(sSpool, 4096)) GTEST_SKIP() << "cannot mount a tmpfs here";
  std::string sModel = MakeModel(stRoot, "Copies=2\nCollate=OFF\n", kWidth, kHeight);
  RunResult stRun = RunProgram(FilterRun(sModel, ThreePages(), sSpool));
  std::vector<std::string> vLeft = ListDir(sSpool);
  UnmountTmpfs(sSpool);
  ExpectPages(stRun, {1, 1, 1});
  EXPECT_EQ(CountOf(stRun.sErr, kWriteFailed), 3u) << stRun.sErr;
  EXPECT_TRUE(vLeft.empty()) << "spool file left behind";
}

// A filter killed outright (SIGKILL, which nothing can catch) in the middle of
// its copies leaves no spool file: the file has no name while it is in use.
TEST(SpoolFaults, KilledFilterLeavesNoSpoolFile) {
  TempDir stRoot;
  std::string sSpool = stRoot.File("spool");
  std::filesystem::create_directory(sSpool);
  std::string sModel = MakeModel(stRoot, "Copies=3\nCollate=OFF\n", kWidth, kHeight);
  for (long nAfter : {1L, 20000L, 40000L}) {
    RunRequest stRequest = FilterRun(sModel, ThreePages(), sSpool);
    stRequest.eInput = InputMode::kTrickle;
    stRequest.nTrickleChunk = 2048;
    stRequest.nSignal = SIGKILL;
    stRequest.nSignalAfterOutput = nAfter;
    RunResult stRun = RunProgram(stRequest);
    EXPECT_EQ(DescribeEnd(stRun), "signal 9") << "after " << nAfter << " bytes";
    EXPECT_TRUE(ListDir(sSpool).empty()) << "spool file left after " << nAfter << " bytes";
  }
}

}  // namespace
}  // namespace hardening
