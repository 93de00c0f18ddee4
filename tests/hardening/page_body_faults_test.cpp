// pwgfilter when a page cannot be made: the work areas of its body cannot be
// allocated (the fault shim makes the allocation of one size fail), or its
// band buffer cannot. The page header may have gone out without its lines,
// so the job fails: the page is flushed out of the printer with the cancel
// sequence, the job end follows, an "ERROR: " line names the cause, the
// status is 10 (printing failed), and no spool file is left behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "model_files.h"
#include "program_messages.h"
#include "pwg_stream.h"

namespace hardening {
namespace {

constexpr int kWidth = 200;
constexpr int kHeight = 150;
constexpr int kPrintingFailed = 10;
const std::string kOutOfMemory = pwgtest::MakingFailedMessage("Cannot allocate memory");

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
  for (int p = 0; p < nPages; ++p) s += SeededPpmPage(kWidth, kHeight, p + 1);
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

// sErr without the lines the sanitizer adds ("==pid==WARNING: ... failed to
// allocate" for an allocation it refuses).
std::string WithoutSanitizerNotes(const std::string& sErr) {
  std::string sKept;
  size_t nStart = 0;
  while (nStart < sErr.size()) {
    const size_t nEnd = std::min(sErr.find('\n', nStart), sErr.size() - 1) + 1;
    if (sErr.compare(nStart, 2, "==") != 0) sKept.append(sErr, nStart, nEnd - nStart);
    nStart = nEnd;
  }
  return sKept;
}

// A page whose band buffer cannot be allocated (the sanitizer's allocator
// refuses anything above its cap) fails the job before its page header.
TEST(PageBodyFaults, APageWithoutBandBufferFailsTheJob) {
#ifndef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "the allocation cap needs the address sanitizer's allocator";
#endif
  constexpr int kLargeWidth = 2000;
  constexpr int kLargeHeight = 1500;  // a band of 9 MB, above the cap
  TempDir stRoot;
  const std::string sSpool = stRoot.File("spool");
  std::filesystem::create_directory(sSpool);
  const std::string sModel =
      MakeModel(stRoot, "Copies=2\nCollate=OFF\n", kLargeWidth, kLargeHeight);
  RunRequest stRequest = FilterRun(sModel, SeededPpmPage(kLargeWidth, kLargeHeight, 1), sSpool);
  const char* pszAsan = std::getenv("ASAN_OPTIONS");
  const std::string sAsan =
      pszAsan != nullptr && *pszAsan != '\0' ? std::string(pszAsan) + ":" : "";
  stRequest.vEnvSet.push_back(
      {"ASAN_OPTIONS", sAsan + "allocator_may_return_null=1:max_allocation_size_mb=8"});
  stRequest.nTimeoutMs = 60000;
  const RunResult stRun = RunProgram(stRequest);
  EXPECT_FALSE(HasSanitizerReport(stRun.sErr)) << stRun.sErr;
  EXPECT_EQ(stRun.Status(), kPrintingFailed) << DescribeEnd(stRun);
  EXPECT_EQ(WithoutSanitizerNotes(stRun.sErr), pwgtest::kInsufficientMemoryMessage + kOutOfMemory);
  // The job header, no page, the cancelled end.
  const size_t nJobStart = stRun.sOut.find("RaS2");
  ASSERT_NE(nJobStart, std::string::npos) << DescribeEnd(stRun);
  EXPECT_TRUE(stRun.sOut.substr(nJobStart + 4) == std::string(kCancelZeros, '\0') + kJobEnd)
      << stRun.sOut.size() - nJobStart - 4 << " bytes after the job header";
  EXPECT_TRUE(ListDir(sSpool).empty()) << "spool file left behind";
}

}  // namespace
}  // namespace hardening
