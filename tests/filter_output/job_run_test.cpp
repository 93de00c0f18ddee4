// Two jobs in one process: nothing of the first job reaches the second, not
// its output failure, not its one warning about pages that do not fit the
// paper, not the input it had read ahead on the same stream.
#include "job_run.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "file_io.h"
#include "job_driver.h"
#include "output_fixture.h"
#include "program_messages.h"
#include "stdout_capture.h"
#include "temp_dir.h"

using pwgtest::kReadyMessage;
using pwgtest::WritingFailedMessage;

namespace {

constexpr int kPaperWidth = 10;
constexpr int kPaperHeight = 10;
constexpr int kPrintingFailed = 10;
constexpr char kFitWarning[] =
    "WARNING: Pages of 12 x 8 pixels do not fit the paper's 10 x 10 pixels; they are cut at "
    "the right and bottom and completed with white\n";

// nPages raw PPM pages of 12 x 8 pixels (another size than the paper's),
// their bytes following from nSeed.
std::string FitPages(int nPages, int nSeed) {
  std::string s;
  for (int p = 0; p < nPages; ++p) {
    s += "P6\n12 8\n255\n";
    for (int i = 0; i < 12 * 8 * 3; ++i) s += static_cast<char>((i * 7 + p * 31 + nSeed) % 251);
  }
  return s;
}

class JobRunTest : public OutputTest {
 protected:
  void SetUp() override {
    OutputTest::SetUp();
    PrintSettings& stSettings = m_stJob.stSettings;
    stSettings.nPixelWidth = kPaperWidth;
    stSettings.nPixelHeight = kPaperHeight;
    stSettings.nBytesPerLine = 3 * kPaperWidth;
    stSettings.nCopies = 1;
  }
  void TearDown() override {
    if (m_pInput != nullptr) std::fclose(m_pInput);
    OutputTest::TearDown();
  }

  // Makes sInput the job's input, on the same FILE object for every job.
  void SetInput(const std::string& sInput) {
    const std::string sPath = m_dir.File("input");
    pwgtest::WriteFile(sPath, sInput);
    m_pInput = m_pInput == nullptr ? std::fopen(sPath.c_str(), "rb")
                                   : std::freopen(sPath.c_str(), "rb", m_pInput);
    ASSERT_NE(m_pInput, nullptr);
    m_stJob.pInputFile = m_pInput;
  }

  // Runs the job; its standard error goes to *psErr.
  int16_t Run(std::string* psErr) {
    testing::internal::CaptureStderr();
    const int16_t nResult = RunJob(&m_stJob);
    *psErr = testing::internal::GetCapturedStderr();
    return nResult;
  }

  // Runs the job with standard output on a full disk.
  int16_t RunOnFullDisk(std::string* psErr) {
    int16_t nResult = 0;
    CaptureStdout([&] {
      const int nFull = open("/dev/full", O_WRONLY | O_CLOEXEC);
      ASSERT_GE(nFull, 0);
      ASSERT_GE(dup2(nFull, STDOUT_FILENO), 0);
      close(nFull);
      nResult = Run(psErr);
    });
    return nResult;
  }

  pwgtest::TempDir m_dir;
  FILE* m_pInput = nullptr;
};

TEST_F(JobRunTest, NothingOfAJobReachesTheNext) {
  const std::string sSecondInput = FitPages(2, 5);
  std::string sErr;
  int16_t nResult = -1;

  // The second job alone gives the bytes to expect.
  SetInput(sSecondInput);
  const std::string sAlone = CaptureStdout([&] { nResult = Run(&sErr); });
  ASSERT_EQ(nResult, 0) << sErr;
  ASSERT_EQ(sErr, kFitWarning + kReadyMessage);
  ASSERT_FALSE(sAlone.empty());

  // A first job that fails after its first page, with its other pages read
  // ahead; its warning and its output failure are its own.
  SetInput(FitPages(3, 9));
  EXPECT_EQ(RunOnFullDisk(&sErr), kPrintingFailed);
  EXPECT_EQ(sErr, kFitWarning + WritingFailedMessage("No space left on device"));

  SetInput(sSecondInput);
  const std::string sAfter = CaptureStdout([&] { nResult = Run(&sErr); });
  EXPECT_EQ(nResult, 0);
  EXPECT_EQ(sErr, kFitWarning + kReadyMessage);
  EXPECT_TRUE(sAfter == sAlone) << sAfter.size() << " bytes, " << sAlone.size() << " alone";
}

}  // namespace
