// The PPD generator: what a model's files put into its PPD, and cupstestppd
// accepting the result.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "print_check.h"

namespace {

// A small model: a few enabled items, a narrow range, an enabled page size
// that the paper files do not describe (A5), an unrelated paper entry (A3).
constexpr char kFunctions[] =
    "[SelectionItem]\n"
    "MediaType={Plain,Glossy,Env}\n"
    "PageSize={A4,VxA4_B,Letter,A5}\n"
    "VXDuplex={None,DuplexNoTumble}\n"
    "Collate={OFF,ON}\n"
    "Copies={\"1~99\"}\n"
    "Brightness={\"-2~2\"}\n";
constexpr char kSettings[] =
    "[TST1]\nMediaType=Glossy\nPageSize=Letter\nBrightness=1\nVXDuplex=DuplexTumble\n";
constexpr char kPaperInfo[] =
    "PaperInfo Version 2 300dpi\nA4: 2480 3508\nVxA4_B: 2480 3508\n"
    "Letter: 2550 3300\nA3: 3508 4961\n";
constexpr char kDimensions[] =
    "A4:\t595\t842\nVxA4_B:\t595\t842\nLetter:\t612\t792\nA3:\t842\t1191\n";
constexpr char kAreas[] = "A4:\t9\t9\t586\t833\nVxA4_B:\t0\t0\t595\t842\n";

class PpdGeneratorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // cupstestppd looks for the filter below its root directory.
    const std::string strFilters = m_dir.File("root") + CUPS_SERVERBIN "/filter";
    std::filesystem::create_directories(strFilters);
    ASSERT_EQ(symlink(FILTER_PATH, (strFilters + "/" VX_FILTER_NAME).c_str()), 0);
  }

  void WriteModel() {
    mkdir(m_dir.File("inf").c_str(), 0755);
    WriteFile(m_dir.File("inf/vxTST1func"), kFunctions);
    WriteFile(m_dir.File("inf/vxTST1rc"), kSettings);
    WriteFile(m_dir.File("inf/paperinfij2"), kPaperInfo);
    WriteFile(m_dir.File("inf/PaperDimension"), kDimensions);
    WriteFile(m_dir.File("inf/ImagingArea"), kAreas);
  }

  RunResult Generate(const std::string& strModel, const std::string& strOutput) {
    return RunProgram(VXPPDGEN_PATH,
                      {"vxppdgen", strModel, m_dir.File("inf"), VX_FILTER_NAME, strOutput}, {});
  }

  RunResult TestPpd(const std::string& strPpd) {
    return RunProgram(CUPSTESTPPD_PATH, {"cupstestppd", "-R", m_dir.File("root"), strPpd}, {});
  }

  TempDir m_dir;
};

TEST_F(PpdGeneratorTest, SampleModelPassesCupstestppd) {
  RunResult test = TestPpd(VX_SAMPLE_PPD);
  EXPECT_EQ(test.Status(), 0) << test.sOut << test.sErr;
  EXPECT_NE(test.sOut.find("PASS"), std::string::npos);
}

TEST_F(PpdGeneratorTest, OffersOnlyWhatTheModelAllows) {
  WriteModel();
  const std::string strPpd = m_dir.File("TST1.ppd");
  RunResult run = Generate("TST1", strPpd);
  ASSERT_EQ(run.Status(), 0) << run.sErr;
  EXPECT_NE(run.sErr.find("A5"), std::string::npos) << "the left-out size is named";
  RunResult test = TestPpd(strPpd);
  EXPECT_EQ(test.Status(), 0) << test.sOut << test.sErr;
  const std::string strText = ReadFile(strPpd);
  for (const char* pszLine :
       {"*cupsFilter2: \"application/pdf application/vnd.cups-vx-pwg 0 " VX_FILTER_NAME "\"\n",
        "*cupsManualCopies: True\n",
        "*VXModelName: \"TST1\"\n",
        "*DefaultPageSize: Letter\n",
        "*PageSize A4/A4: \"<</PageSize[595 842]/ImagingBBox null>>setpagedevice\"\n",
        "*PageSize VxA4_B/A4 (Borderless): \"<</PageSize[595 842]/ImagingBBox "
        "null>>setpagedevice\"\n",
        "*PageRegion Letter/Letter: \"<</PageSize[612 792]/ImagingBBox null>>setpagedevice\"\n",
        "*ImageableArea A4/A4: \"9 9 586 833\"\n",
        "*ImageableArea VxA4_B/A4 (Borderless): \"0 0 595 842\"\n",
        "*ImageableArea Letter/Letter: \"0 0 612 792\"\n",
        "*PaperDimension Letter/Letter: \"612 792\"\n",
        "*DefaultMediaType: Glossy\n",
        "*MediaType Plain/Plain Paper: \"\"\n",
        "*MediaType Glossy/Glossy Paper: \"\"\n",
        "*DefaultVXDuplex: None\n",
        "*VXDuplex DuplexNoTumble/Long-edged binding: \"\"\n",
        "*DefaultBrightness: 1\n",
        "*Brightness -2/-2: \"\"\n",
        "*Brightness 2/2: \"\"\n",
        "*DefaultCollate: OFF\n",
        "*ParamCustomVXHoldKey Key/PIN: 1 passcode 4 8\n",
        "*UIConstraints: *VXDuplex DuplexNoTumble *PageSize VxA4_B\n",
        "*UIConstraints: *PageSize VxA4_B *VXDuplex DuplexNoTumble\n",
        "*UIConstraints: *VXDuplex DuplexNoTumble *MediaType Env\n"}) {
    EXPECT_NE(strText.find(pszLine), std::string::npos) << pszLine;
  }
  // Not enabled, not described, or not a job option.
  for (const char* pszText :
       {"*MediaType Thin/", "*PageSize A5/", "*PageSize A3/", "DuplexTumble/", "*Brightness 3/",
        "*Brightness -3/", "*OpenUI *InputSlot", "*OpenUI *Copies", "*OpenUI *Language",
        "*UIConstraints: *VXDuplex DuplexNoTumble *PageSize A4\n"}) {
    EXPECT_EQ(strText.find(pszText), std::string::npos) << pszText;
  }
}

TEST_F(PpdGeneratorTest, FailsWithoutTheModelsFiles) {
  const std::string strPpd = m_dir.File("none.ppd");
  RunResult run = Generate("TST1", strPpd);
  EXPECT_EQ(run.Status(), 1);
  EXPECT_NE(run.sErr.find("vxTST1func"), std::string::npos) << run.sErr;
  EXPECT_NE(access(strPpd.c_str(), F_OK), 0);
  EXPECT_EQ(Generate("../x", strPpd).Status(), 2);
}

}  // namespace
