// pwgfilter when a page body cannot be made: its work areas cannot be
// allocated (the fault shim makes the allocation of one size fail). The page
// header has then gone out without its lines, so the job fails: the page is
// flushed out of the printer with the cancel sequence, the job end follows,
// one "ERROR: " line names the cause, the status is 10 (printing failed), and
// no spool file is left behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "model_files.h"
#include "pwg_stream.h"

namespace hardening {
namespace {

constexpr int kWidth = 200;
constexpr int kHeight = 150;
constexpr int kPrintingFailed = 10;
constexpr char kOutOfMemory[] = "ERROR: Making the printer job failed: Cannot allocate memory\n";

struct BodyFault {
  const char* pszName;
  const char* pszSettings;
  const char* pszNewSize;  // the allocation that fails, in bytes
};

// The page output buffer is 2 MiB; the line encoder's output buffer 64 KiB
// for lines of this width; a grey page's grey line one byte per pixel.
constexpr BodyFault kBodyFaults[] = {
    {"page output buffer", "", "2097152"},
    {"page output buffer, uncollated copies", "Copies=3\nCollate=OFF\n", "2097152"},
    {"page output buffer, copies per sheet", "Copies=2\nCollate=OFF\nVXDuplex=DuplexNoTumble\n",
     "2097152"},
    {"line encoder", "Copies=2\nCollate=OFF\n", "65536"},
    {"grey line", "VXMonoColor=Mono\n", "200"},
};

std::string Pages(int nPages) {
  std::string s;
  for (int p = 0; p < nPages; ++p) s += PpmPage(kWidth, kHeight, p + 1);
  return s;
}

TEST(PageBodyFaults, ABodyThatCannotBeMadeFailsTheJob) {
  for (const BodyFault& stFault : kBodyFaults) {
    SCOPED_TRACE(stFault.pszName);
    TempDir stRoot;
    const std::string sSpool = stRoot.File("spool");
    std::filesystem::create_directory(sSpool);
    const std::string sModel = MakeModel(stRoot, stFault.pszSettings, kWidth, kHeight);

    // The same job without the fault gives the bytes that come before.
    RunRequest stComplete = FilterRun(sModel, Pages(3), sSpool);
    stComplete.nTimeoutMs = 60000;
    const RunResult stWhole = RunProgram(stComplete);
    ASSERT_EQ(stWhole.Status(), 0) << DescribeEnd(stWhole);
    const size_t nJobStart = stWhole.sOut.find("RaS2");
    ASSERT_NE(nJobStart, std::string::npos);

    RunRequest stRequest = FilterRun(sModel, Pages(3), sSpool);
    AddFaultShim(&stRequest, {{"FAULT_NEW_SIZE", stFault.pszNewSize}});
    stRequest.nTimeoutMs = 60000;
    const RunResult stRun = RunProgram(stRequest);
    EXPECT_FALSE(stRun.bTimedOut) << "the filter hung";
    EXPECT_FALSE(HasSanitizerReport(stRun.sErr)) << stRun.sErr;
    EXPECT_EQ(stRun.Status(), kPrintingFailed) << DescribeEnd(stRun);
    EXPECT_EQ(stRun.sErr, kOutOfMemory);
    // The job header and the first page header, then the cancelled end.
    const std::string sExpected = stWhole.sOut.substr(0, nJobStart + 4 + kPageHeaderSize) +
                                  std::string(kCancelZeros, '\0') + kJobEnd;
    EXPECT_TRUE(stRun.sOut == sExpected)
        << stRun.sOut.size() << " bytes written, " << sExpected.size() << " expected";
    EXPECT_TRUE(ListDir(sSpool).empty()) << "spool file left behind";
  }
}

}  // namespace
}  // namespace hardening
