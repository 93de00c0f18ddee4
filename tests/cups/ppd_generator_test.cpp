// The PPD generator: what a model's files put into its PPD, what a model
// offers at all, its labels, and cupstestppd accepting the result without
// a warning.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "model_dir.h"
#include "offered_settings.h"
#include "owned_settings_table.h"
#include "ppd_labels.h"
#include "print_check.h"
#include "vxfiletool.h"

namespace {

// A small model: a few enabled items, a narrow range, an enabled page size
// that the paper files do not describe (A5), an unrelated paper entry (A3),
// colour only as "Auto", settings the PPD leaves out (Brightness).
constexpr char kFunctions[] =
    "[SelectionItem]\n"
    "MediaType={Plain,Glossy,Env}\n"
    "PageSize={A4,VxA4_B,Letter,A5}\n"
    "VXDuplex={None,DuplexNoTumble}\n"
    "VXMonoColor={Auto,Mono}\n"
    "Collate={OFF,ON}\n"
    "Copies={\"1~99\"}\n"
    "Brightness={\"-2~2\"}\n";
// The model's defaults: Glossy and Letter reappear as the PPD's defaults (photographic-glossy,
// Letter), Brightness=1 must leave no trace, and DuplexTumble is not among VXDuplex's enabled
// items, so the test expects the PPD to default to None instead.
constexpr char kSettings[] =
    "[TST1]\nMediaType=Glossy\nPageSize=Letter\nBrightness=1\nVXDuplex=DuplexTumble\n";
// Pixel sizes at 300 dpi. A3 is described here but not enabled in kFunctions, so no *PageSize A3
// may appear. A5 is enabled but missing here, so the generator leaves it out and names it on
// standard error.
constexpr char kPaperInfo[] =
    "PaperInfo Version 2 300dpi\nA4: 2480 3508\nVxA4_B: 2480 3508\n"
    "Letter: 2550 3300\nA3: 3508 4961\n";
// Sizes in points, tab-separated, which surface as PPD values: Letter's 612 792 is expected in
// both *PaperDimension and *PageRegion Letter.
constexpr char kDimensions[] =
    "A4:\t595\t842\nVxA4_B:\t595\t842\nLetter:\t612\t792\nA3:\t842\t1191\n";
// Imageable areas as left, bottom, right, top in points. A4's 9 9 586 833 becomes *ImageableArea
// A4, and the test expects the borderless A4 size with 0 0 595 842, the whole-page area given only
// for VxA4_B.
constexpr char kAreas[] = "A4:\t9\t9\t586\t833\nVxA4_B:\t0\t0\t595\t842\nLetter:\t9\t9\t603\t783\n";

// Settings that leave the job as it is, item names meant for the settings
// file only, and texts that do not belong on an inkjet's PPD.
constexpr const char* kNeverInAPpd[] = {
    "VXGray",          "Brightness",      "Contrast",      "RedKey",      "GreenKey",
    "BlueKey",         "Saturation",      "TonerSaveMode", "VXReverse",   "VXColorMatching",
    "VXEnhanceBlkPrt", "VXImproveOutput", "VXDuplex",      "VXMonoColor", "VXResolution",
    "VXHoldKey",       "Shot-edged",      "Toner",         "Hagaki",      "Env.Thin",
    "*UIConstraints",
};

// Each test gets its own shared scratch directory: "root" holds the link to the filter for
// cupstestppd, and "inf" holds the model files that WriteModel writes.
class PpdGeneratorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // cupstestppd looks for the filter below its root directory.
    const std::string strFilters = m_dir.File("root") + CUPS_SERVERBIN "/filter";
    std::filesystem::create_directories(strFilters);
    // The PPD's *cupsFilter2 names VX_FILTER_NAME, and with -R cupstestppd looks for that program
    // below the given root, so the link must exist before TestPpd runs.
    ASSERT_EQ(symlink(FILTER_PATH, (strFilters + "/" VX_FILTER_NAME).c_str()), 0);
  }

  void WriteModel() {
    // The file names carry the model name, so these are the files Generate("TST1", ...) reads;
    // FailsWithoutTheModelsFiles expects the missing vxTST1func to be named.
    pwgtest::WriteModelFiles(m_dir.File("inf"), {{"vxTST1func", kFunctions},
                                                 {"vxTST1rc", kSettings},
                                                 {"paperinfij2", kPaperInfo},
                                                 {"PaperDimension", kDimensions},
                                                 {"ImagingArea", kAreas}});
  }

  RunResult Generate(const std::string& strModel, const std::string& strInf,
                     const std::string& strOutput) {
    // Arguments are the model name, the directory of its files, the filter name for *cupsFilter2
    // and the output path; no variables are added to the environment.
    return RunWithEnvironment(VXPPDGEN_PATH,
                              {"vxppdgen", strModel, strInf, VX_FILTER_NAME, strOutput}, {});
  }

  // cupstestppd with every warning turned on.
  RunResult TestPpd(const std::string& strPpd) {
    // The tests compare the whole standard output with the path followed by ": PASS", so any
    // warning line that -W all lets through fails them.
    return RunWithEnvironment(CUPSTESTPPD_PATH,
                              {"cupstestppd", "-W", "all", "-R", m_dir.File("root"), strPpd}, {});
  }

  SharedTempDir m_dir;
};

// The sample model's PPD: standard options only, each of them changing the
// print, the same bytes from every run, and cupstestppd without a warning.
TEST_F(PpdGeneratorTest, SampleModelPassesCupstestppdWithoutWarnings) {
  const std::string strInf = FILTER_TREE_DIR "/printers/" VX_SAMPLE_MODEL "/inf";
  const std::string strPpd = m_dir.File("VX100.ppd");
  // The sample model's files live in the filter's source tree, not in m_dir.
  RunResult run = Generate(VX_SAMPLE_MODEL, strInf, strPpd);
  ASSERT_EQ(run.Status(), 0) << run.sErr;
  // An empty standard error means nothing enabled was dropped, unlike the A5 case of the small
  // model.
  EXPECT_EQ(run.sErr, "") << "every offered item has a standard name, a label and paper";
  const std::string strAgain = m_dir.File("VX100-again.ppd");
  // A second run into another file must give identical bytes, so the output may not depend on
  // anything that varies between runs.
  RunResult again = Generate(VX_SAMPLE_MODEL, strInf, strAgain);
  ASSERT_EQ(again.Status(), 0) << again.sErr;
  EXPECT_EQ(ReadFile(strAgain), ReadFile(strPpd));
  RunResult test = TestPpd(strPpd);
  EXPECT_EQ(test.Status(), 0) << test.sOut << test.sErr;
  EXPECT_EQ(test.sOut, strPpd + ": PASS\n") << test.sErr;
  const std::string strText = ReadFile(strPpd);
  // A plain substring search, so a forbidden text also counts when it is part of a longer word or
  // label, e.g. Toner inside TonerSaveMode.
  for (const char* pszText : kNeverInAPpd) {
    EXPECT_EQ(strText.find(pszText), std::string::npos) << pszText;
  }
  // Each expected line ends in a newline, so the text after the keyword must match up to the end
  // of the line. The envelope entries show envelope sizes and the heavyweight-envelope type paired
  // with Duplex as constraints.
  for (const char* pszLine : {
           "*cupsFilter2: \"application/vnd.cups-pdf application/vnd.cups-vx-pwg 0 " VX_FILTER_NAME
           "\"\n",
           "*cupsManualCopies: False\n",
           "*cupsMaxCopies: 999\n",
           "*cupsJobPassword: \"11111111\"\n",
           "*OpenUI *PageSize/Paper Size: PickOne\n",
           "*PageSize A4.Fullbleed/A4 Borderless: \"<</PageSize[595 842]/ImagingBBox "
           "null>>setpagedevice\"\n",
           "*PageSize EnvC6/Envelope You 2 (C6): \"<</PageSize[323 459]/ImagingBBox "
           "null>>setpagedevice\"\n",
           "*OpenUI *MediaType/Media Type: PickOne\n",
           "*MediaType lightweight-envelope/Thin Envelope: \"\"\n",
           "*MediaType jpn-hagaki-address-glossy/Japanese Postcard, Glossy, Address Side: \"\"\n",
           "*OpenUI *InputSlot/Paper Source: PickOne\n",
           "*InputSlot by-pass-tray/Multipurpose Tray: \"\"\n",
           "*OpenUI *cupsPrintQuality/Print Quality: PickOne\n",
           "*cupsPrintQuality High/High: \"\"\n",
           "*OpenUI *ColorModel/Color Mode: PickOne\n",
           "*DefaultColorModel: RGB\n",
           "*OpenUI *Duplex/Two-Sided: PickOne\n",
           "*Duplex DuplexTumble/Short-Edge Binding: \"\"\n",
           "*OpenUI *Collate/Collate Copies: Boolean\n",
           "*OpenUI *VXSkipBlank/Skip Blank Pages: PickOne\n",
           "*cupsUIConstraints OneSided.A3.Fullbleed: \"*Duplex *PageSize A3.Fullbleed\"\n",
           "*cupsUIResolver OneSided.A3.Fullbleed: \"*Duplex None *PageSize A3\"\n",
           "*cupsUIConstraints OneSided.heavyweight-envelope: \"*Duplex *MediaType "
           "heavyweight-envelope\"\n",
           // Envelope sizes print one-sided too; the resolver keeps the size.
           "*cupsUIConstraints OneSided.EnvDL: \"*Duplex *PageSize EnvDL\"\n",
           "*cupsUIResolver OneSided.EnvDL: \"*Duplex None *PageSize A4\"\n",
           "*cupsUIConstraints OneSided.EnvC6: \"*Duplex *PageSize EnvC6\"\n",
       }) {
    EXPECT_NE(strText.find(pszLine), std::string::npos) << pszLine;
  }
}

TEST_F(PpdGeneratorTest, OffersOnlyWhatTheModelAllows) {
  WriteModel();
  const std::string strPpd = m_dir.File("TST1.ppd");
  RunResult run = Generate("TST1", m_dir.File("inf"), strPpd);
  ASSERT_EQ(run.Status(), 0) << run.sErr;
  // The run still succeeds with status 0; A5 is only reported, being enabled in kFunctions without
  // paper data.
  EXPECT_NE(run.sErr.find("A5"), std::string::npos) << "the left-out size is named";
  RunResult test = TestPpd(strPpd);
  EXPECT_EQ(test.Status(), 0) << test.sOut << test.sErr;
  EXPECT_EQ(test.sOut, strPpd + ": PASS\n") << test.sErr;
  const std::string strText = ReadFile(strPpd);
  // Copies 1~99 gives a limit of 99, where the sample model gives 999. The defaults come from
  // kSettings, and Auto is offered as the RGB colour choice.
  for (const char* pszLine : {
           "*cupsMaxCopies: 99\n",
           "*VXModelName: \"TST1\"\n",
           "*DefaultPageSize: Letter\n",
           "*PageSize A4/A4: \"<</PageSize[595 842]/ImagingBBox null>>setpagedevice\"\n",
           "*PageSize A4.Fullbleed/A4 Borderless: \"<</PageSize[595 842]/ImagingBBox "
           "null>>setpagedevice\"\n",
           "*PageRegion Letter/US Letter: \"<</PageSize[612 792]/ImagingBBox "
           "null>>setpagedevice\"\n",
           "*ImageableArea A4/A4: \"9 9 586 833\"\n",
           "*ImageableArea A4.Fullbleed/A4 Borderless: \"0 0 595 842\"\n",
           "*ImageableArea Letter/US Letter: \"9 9 603 783\"\n",
           "*PaperDimension Letter/US Letter: \"612 792\"\n",
           "*DefaultMediaType: photographic-glossy\n",
           "*MediaType stationery/Plain Paper: \"\"\n",
           "*MediaType envelope/Envelope: \"\"\n",
           "*DefaultDuplex: None\n",
           "*Duplex DuplexNoTumble/Long-Edge Binding: \"\"\n",
           // "Auto" is this model's colour: offered as the colour choice.
           "*DefaultColorModel: RGB\n",
           "*ColorModel RGB/Color: \"\"\n",
           "*ColorModel Gray/Grayscale: \"\"\n",
           "*DefaultCollate: False\n",
           "*cupsUIConstraints OneSided.A4.Fullbleed: \"*Duplex *PageSize A4.Fullbleed\"\n",
           "*cupsUIResolver OneSided.A4.Fullbleed: \"*Duplex None *PageSize A4\"\n",
           "*cupsUIConstraints OneSided.envelope: \"*Duplex *MediaType envelope\"\n",
           "*cupsUIResolver OneSided.envelope: \"*Duplex None *MediaType photographic-glossy\"\n",
       }) {
    EXPECT_NE(strText.find(pszLine), std::string::npos) << pszLine;
  }
  // Not enabled, not described, or not changing the print.
  for (const char* pszText :
       {"*MediaType stationery-lightweight/", "*PageSize A5/", "*PageSize A3/", "DuplexTumble/",
        "Brightness", "*OpenUI *InputSlot", "*OpenUI *cupsPrintQuality", "*OpenUI *Copies",
        "*OpenUI *Language", "OneSided.A4:", "OneSided.Letter:"}) {
    // "OneSided.A4:" ends in a colon so that it cannot match OneSided.A4.Fullbleed: only
    // borderless sizes and envelope media get a one-sided constraint. InputSlot and print quality
    // are absent because kFunctions has no such items, and Copies, though enabled, yields no
    // *OpenUI.
    EXPECT_EQ(strText.find(pszText), std::string::npos) << pszText;
  }
}

// No WriteModel here, so the inf directory holds no model files.
TEST_F(PpdGeneratorTest, FailsWithoutTheModelsFiles) {
  const std::string strPpd = m_dir.File("none.ppd");
  RunResult run = Generate("TST1", m_dir.File("inf"), strPpd);
  // Missing files give status 1, with vxTST1func named and no output file left behind. A model
  // name with a path in it gives a different status, 2.
  EXPECT_EQ(run.Status(), 1);
  EXPECT_NE(run.sErr.find("vxTST1func"), std::string::npos) << run.sErr;
  EXPECT_NE(access(strPpd.c_str(), F_OK), 0);
  EXPECT_EQ(Generate("../x", m_dir.File("inf"), strPpd).Status(), 2);
}

// Every item a model may offer has a label of the PPD's own, so a model
// that enables it gets a PPD a person can read.
TEST(PpdLabelsTest, EveryOfferableItemHasALabel) {
  OwnedSettingsTable table;
  for (int nParam = 0; nParam < kParamCount; ++nParam) {
    // Copies is skipped along with the settings that do not change the print; it is offered as a
    // count range, which the PPD tests above expect as *cupsMaxCopies and never as an *OpenUI.
    if (!ChangesThePrint(nParam) || nParam == kParamCopies) continue;
    const Param& param = table.Get()->pParams[nParam];
    EXPECT_NE(OptionLabel(nParam), nullptr) << param.pszName;
    for (int i = 0; i < param.nItemCount; ++i) {
      // Every item value of the full settings table needs a label, not only those the sample model
      // enables.
      EXPECT_NE(ItemLabel(nParam, param.ppszItemValue[i]), nullptr)
          << param.pszName << " " << param.ppszItemValue[i];
    }
  }
}

// What a model offers: the settings that change the print, with the items
// that print differently.
TEST(OfferedSettingsTest, SettingsThatChangeThePrint) {
  const int kChanging[] = {kParamMediaType,  kParamPageSize, kParamInputSlot,
                           kParamResolution, kParamCopies,   kParamCollate,
                           kParamMonoColor,  kParamDuplex,   kParamSkipBlank};
  for (int nParam = 0; nParam < kParamCount; ++nParam) {
    // Both ways: each listed parameter must change the print, and every other one must not.
    const bool bChanging =
        std::find(std::begin(kChanging), std::end(kChanging), nParam) != std::end(kChanging);
    EXPECT_EQ(ChangesThePrint(nParam), bChanging) << nParam;
  }
  ModelOffer offer;
  std::string strError;
  ASSERT_TRUE(ReadModelOffer(FILTER_TREE_DIR "/printers/", VX_SAMPLE_MODEL, &offer, &strError))
      << strError;
  const std::vector<OfferedSetting> settings = OfferedSettings(offer);
  std::vector<int> params;
  for (const OfferedSetting& setting : settings) params.push_back(setting.nParam);
  // Copies changes the print but is not among the offered settings; the rest come in the same
  // order as kChanging.
  EXPECT_EQ(params,
            (std::vector<int>{kParamMediaType, kParamPageSize, kParamInputSlot, kParamResolution,
                              kParamCollate, kParamMonoColor, kParamDuplex, kParamSkipBlank}));
  const OfferedSetting* pColor = FindOfferedSetting(settings, kParamMonoColor);
  ASSERT_NE(pColor, nullptr);
  EXPECT_EQ(pColor->items, (std::vector<std::string>{"FullColor", "Mono"}));
  EXPECT_EQ(pColor->strDefault, "FullColor");  // the settings file says Auto, which prints so
  // The sample model's page list has 42 entries.
  EXPECT_EQ(FindOfferedSetting(settings, kParamPageSize)->items.size(), 42u);
  // With the colour modes replaced by Auto and Mono and duplex emptied, Auto stays an item of its
  // own, as in the small model. The duplex setting disappears instead of being offered with no
  // items.
  offer.colorModes = {{"Auto", "Mono"}, "Mono"};
  offer.duplex = {};
  const std::vector<OfferedSetting> fewer = OfferedSettings(offer);
  pColor = FindOfferedSetting(fewer, kParamMonoColor);
  ASSERT_NE(pColor, nullptr);
  EXPECT_EQ(pColor->items, (std::vector<std::string>{"Auto", "Mono"}));
  EXPECT_EQ(FindOfferedSetting(fewer, kParamDuplex), nullptr);
}

}  // namespace
