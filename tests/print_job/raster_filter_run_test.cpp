// The pwgfilter runner that both print paths use, with a shell script in
// pwgfilter's place, and the one call that writes a job's settings file,
// with a stand-in settings tool.
#include "raster_filter_run.h"

#include <gtest/gtest.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "file_io.h"
#include "job_settings_file.h"
#include "model_offer.h"
#include "program_messages.h"
#include "standard_job_options.h"
#include "temp_dir.h"

namespace {

using pwgtest::ReadFile;
using pwgtest::TempDir;
using pwgtest::WriteFile;

RasterFilterCommand ShellFilter(const std::string& strScript) {
  return {{"pwgfilter", "-c", strScript}, {"PATH=/usr/bin:/bin"}};
}

TEST(RasterFilterRun, EndsInWords) {
  const struct {
    int nStatus;
    const char* pszText;
  } ends[] = {
      {kPrintingFailedStatus, "The printer job could not be written"},
      {3, "pwgfilter ended with status 3"},
      {128 + SIGSEGV, "pwgfilter ended on signal 11 (Segmentation fault)"},
      {-1, "pwgfilter did not end when it was stopped"},
  };
  for (const auto& end : ends) EXPECT_EQ(RasterFilterEndText(end.nStatus), end.pszText);
  const struct {
    int nStatus;
    int nPagesBegun;
    bool bClean;
  } cancels[] = {
      {0, 0, true},  {0, 3, true},   {128 + SIGTERM, 0, true},  {128 + SIGTERM, 1, false},
      {1, 0, false}, {-1, 0, false}, {128 + SIGKILL, 0, false},
  };
  for (const auto& cancel : cancels) {
    SCOPED_TRACE(std::to_string(cancel.nStatus) + " after " + std::to_string(cancel.nPagesBegun));
    EXPECT_EQ(CancelledEndFault(cancel.nStatus, cancel.nPagesBegun).empty(), cancel.bClean);
  }
}

// pwgfilter gets what is written to its input and ends once it is closed;
// the wait returns its own status.
TEST(RasterFilterRun, FeedsTheInputAndWaitsForTheEnd) {
  RasterFilterRun run;
  std::string strError;
  ASSERT_TRUE(run.Start("/bin/sh", ShellFilter("[ \"$(wc -c)\" -eq 5 ] && exit 3; exit 4"), -1, -1,
                        &strError))
      << strError;
  ASSERT_EQ(write(run.InputFd(), "pages", 5), 5);
  run.CloseInput();
  const volatile sig_atomic_t nCancel = 0;
  EXPECT_EQ(run.WaitForEnd(&nCancel, -1), 3);
  EXPECT_EQ(run.Status(), 3);
}

// A cancel raised while pwgfilter writes its last pages wakes the wait
// through the wake-up descriptor; pwgfilter is asked to end (SIGTERM) and
// its status is the one it ends with, well before the grace period.
TEST(RasterFilterRun, CancelWakesTheWaitAndStopsTheFilter) {
  RasterFilterRun run;
  std::string strError;
  ASSERT_TRUE(run.Start("/bin/sh", ShellFilter("trap 'exit 7' TERM; while :; do sleep 0.05; done"),
                        -1, -1, &strError))
      << strError;
  volatile sig_atomic_t nCancel = 0;
  const int nWake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  ASSERT_GE(nWake, 0);
  const auto start = std::chrono::steady_clock::now();
  std::thread canceller([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    nCancel = 1;
    const uint64_t nOne = 1;
    EXPECT_EQ(write(nWake, &nOne, sizeof nOne), static_cast<ssize_t>(sizeof nOne));
  });
  const int nStatus = run.WaitForEnd(&nCancel, nWake);
  canceller.join();
  close(nWake);
  EXPECT_EQ(nStatus, 7);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(kStopGraceMillis));
}

// A second thread may signal pwgfilter while the first waits for it.
TEST(RasterFilterRun, SignalFromAnotherThreadEndsTheWait) {
  RasterFilterRun run;
  std::string strError;
  ASSERT_TRUE(run.Start("/bin/sh", ShellFilter("cat >/dev/null"), -1, -1, &strError)) << strError;
  std::thread other([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    run.Signal(SIGKILL);
  });
  const volatile sig_atomic_t nCancel = 0;
  EXPECT_EQ(run.WaitForEnd(&nCancel, -1), 128 + SIGKILL);
  other.join();
  run.Signal(SIGTERM);  // after the end: nothing happens
  EXPECT_TRUE(run.EndedWithin(0));
}

// A printers directory with the sample model and a stand-in settings tool
// that writes strToolScript's messages and exits with its status.
class SettingsFileTest : public ::testing::Test {
 protected:
  void UseTool(const std::string& strToolScript) {
    std::filesystem::create_directories(m_dir.File("printers/VX100/inf"));
    std::filesystem::copy_file(std::string(PWG_SAMPLE_INF_DIR "/vxVX100rc"),
                               m_dir.File("printers/VX100/inf/vxVX100rc"));
    WriteFile(m_dir.File("paramset"), "#!/bin/sh\n" + strToolScript);
    ASSERT_EQ(chmod(m_dir.File("paramset").c_str(), 0755), 0);
    m_strPrinters = m_dir.File("printers") + "/";
    m_strTool = m_dir.File("paramset");
  }

  bool Write(const std::vector<SettingPair>& pairs, std::string* pstrMessages,
             std::string* pstrError) {
    const FilterPaths paths = {m_strPrinters.c_str(), "", m_strTool.c_str(), ""};
    return WriteJobSettingsFile(paths, "VX100", m_dir.File("job-settings"), pairs, pstrMessages,
                                pstrError);
  }

  TempDir m_dir;
  std::string m_strPrinters;
  std::string m_strTool;
};

// A refusal names the option in the words the pair carries, the same for
// both print paths; a pair without them, or a refusal the tool does not
// pin on a pair, gives the tool's status.
TEST_F(SettingsFileTest, RefusalNamesTheOptionInTheJobsWords) {
  UseTool("echo 'Error: -pt A6 :prohibited item is selected !!' >&2\nexit 11\n");
  const struct {
    const char* pszName;
    std::vector<SettingPair> pairs;
    std::string strError;
  } cases[] = {
      {"words given",
       {{"-copies", "1", "copies=1"}, {"-pt", "A6", "media=A6"}},
       pwgtest::RefusedPairMessage("media=A6", "VX100")},
      {"no words",
       {{"-pt", "A6"}},
       "The job's options do not fit the VX100 (settings tool status 11)"},
      {"another value",
       {{"-pt", "A5", "media=A5"}},
       "The job's options do not fit the VX100 (settings tool status 11)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pszName);
    std::filesystem::remove(m_dir.File("job-settings"));
    std::string strMessages;
    std::string strError;
    EXPECT_FALSE(Write(c.pairs, &strMessages, &strError));
    EXPECT_EQ(strError, c.strError);
    EXPECT_EQ(strMessages, "Error: -pt A6 :prohibited item is selected !!\n");
  }
}

// An accepted job gets its own copy of the model's settings, handed to the
// tool with every pair.
TEST_F(SettingsFileTest, AcceptedPairsReachTheTool) {
  UseTool("echo \"$@\" > \"$(dirname \"$2\")/arguments\"\n");
  std::string strMessages;
  std::string strError;
  ASSERT_TRUE(
      Write({{"-md", "Plain", "media-type=stationery"}, {"-copies", "2"}}, &strMessages, &strError))
      << strError;
  EXPECT_EQ(ReadFile(m_dir.File("arguments")),
            "-rcfile " + m_dir.File("job-settings") + " -md Plain -copies 2\n");
  EXPECT_EQ(ReadFile(m_dir.File("job-settings")),
            ReadFile(std::string(PWG_SAMPLE_INF_DIR "/vxVX100rc")));
  struct stat stInfo;
  ASSERT_EQ(stat(m_dir.File("job-settings").c_str(), &stInfo), 0);
  EXPECT_EQ(stInfo.st_mode & 0777, 0600u);
}

// Each pair the standard options make carries the option that asked for
// it, so that a refusal reads the same whichever option it was.
TEST(StandardJobOptions, PairsCarryTheOptionsWords) {
  ModelOffer offer;
  std::string strError;
  ASSERT_TRUE(ReadModelOfferFrom(PWG_SAMPLE_INF_DIR "/", "VX100", &offer, &strError)) << strError;
  StandardJobOptions options;
  options.strMedia = "iso_a4_210x297mm";
  options.strMediaSource = "tray-1";
  options.strMediaType = "photographic-glossy";
  options.strColorMode = "monochrome";
  options.nPrintQuality = 5;
  options.strSides = "two-sided-long-edge";
  options.nCopies = 3;
  options.eCollate = StandardJobOptions::Collate::kCollated;
  std::vector<SettingPair> pairs;
  ASSERT_TRUE(MapStandardJobOptions(options, offer, &pairs, &strError)) << strError;
  std::string strWords;
  for (const SettingPair& pair : pairs) strWords += pair.strSwitch + ":" + pair.strAsked + " ";
  EXPECT_EQ(strWords,
            "-md:media-type=photographic-glossy -pt:media=iso_a4_210x297mm "
            "-inslot:media-source=tray-1 -reso:print-quality=5 -copies:copies=3 "
            "-collate:collate=true -corm:print-color-mode=monochrome "
            "-duplex:sides=two-sided-long-edge ");
}

}  // namespace
