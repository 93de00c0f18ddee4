// Every PageSize item walked through everything that names, codes or sizes
// a paper: the settings table, the sample model's three paper files as the
// filter reads them, the job header's paper, borderless and margin lines,
// the setting log code as the inspector decodes it, the IPP and PPD names
// (their sizes as libcups reads them) and the labels people see. A size
// added to the paper facts and missing anywhere else fails here, and so
// does a size in the model's paper files that the facts do not have.
#include "paper_facts.h"

#include <cups/cups.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "job_setting_log.h"
#include "job_settings.h"
#include "output_fixture.h"
#include "paper_catalog.h"
#include "pjl_framing.h"
#include "ppd_labels.h"
#include "setting_log_decode.h"
#include "standard_names.h"
#include "stdout_capture.h"

namespace {

const std::string kModelDir = PWG_SAMPLE_INF_DIR;
constexpr double kHundredthsMmPerPoint = 2540.0 / 72.0;

// The text after sKey up to the end of its line in sText, or "<missing>".
std::string LineValue(const std::string& sText, const std::string& sKey) {
  const size_t nStart = sText.find(sKey);
  if (nStart == std::string::npos) return "<missing>";
  const size_t nEnd = sText.find('\n', nStart);
  return sText.substr(nStart + sKey.size(), nEnd - nStart - sKey.size());
}

// The item values a decoded paper field names ("A", "A or B", "A, B or C",
// each perhaps followed by " (borderless)").
std::set<std::string> DecodedItems(std::string sItems) {
  const std::string sBorderless = " (borderless)";
  if (sItems.ends_with(sBorderless)) sItems.resize(sItems.size() - sBorderless.size());
  std::set<std::string> items;
  size_t nStart = 0;
  while (nStart <= sItems.size()) {
    size_t nComma = sItems.find(", ", nStart);
    size_t nOr = sItems.find(" or ", nStart);
    size_t nEnd = std::min(nComma, nOr);
    items.insert(sItems.substr(nStart, nEnd - nStart));
    if (nEnd == std::string::npos) break;
    nStart = nEnd + (nEnd == nComma ? 2 : 4);
  }
  return items;
}

// True when a libcups size (hundredths of mm) is nWidth x nHeight points,
// within a point.
bool SameSize(const pwg_media_t* pMedia, int nWidth, int nHeight) {
  return std::abs(pMedia->width - nWidth * kHundredthsMmPerPoint) <= kHundredthsMmPerPoint &&
         std::abs(pMedia->length - nHeight * kHundredthsMmPerPoint) <= kHundredthsMmPerPoint;
}

class PaperFactsWalk : public OutputTest {
 protected:
  void SetUp() override {
    OutputTest::SetUp();
    for (const char* pszName : {"PASSWORD", "OWNER", "TITLE"}) unsetenv(pszName);
  }

  // Selects the item, has the filter read its paper files and returns the
  // job header it writes.
  std::string HeaderFor(const PaperFact& fact) {
    SetSetting(kParamPageSize, fact.pszItem);
    EXPECT_EQ(SetJobSettings(GetProgramRcInfo(), &m_stJob), 0);
    return CaptureStdout([this] { EXPECT_EQ(WriteJobHeader(&m_stJob, &m_stState), 0); });
  }

  void CheckPaperFiles(const PaperFact& fact) {
    const PrintSettings& s = m_stJob.stSettings;
    EXPECT_EQ(s.nPaperSize, fact.nCode);
    EXPECT_GT(s.nPixelWidth, 0);
    EXPECT_GT(s.nPixelHeight, 0);
    // A borderless size prints to the paper's edges, the others keep margins.
    EXPECT_EQ(fact.bBorderless, s.nAreaLeft == 0 && s.nAreaTop == 0 &&
                                    s.nAreaWidth == s.nPaperWidth &&
                                    s.nAreaHeight == s.nPaperHeight);
  }

  void CheckHeader(const PaperFact& fact, const std::string& sHeader) {
    EXPECT_EQ(LineValue(sHeader, "@PJL SET PAPER="), fact.pszPjl);
    EXPECT_EQ(LineValue(sHeader, "@PJL SET BORDERLESS="), fact.bBorderless ? "ON" : "OFF");
    const char* pszTopMargin = fact.bBorderless ? "0" : fact.bEnvelope ? "1200" : "300";
    EXPECT_EQ(LineValue(sHeader, "@PJL SET JTTOPMARGIN="), pszTopMargin);

    const std::string sLogCode = LineValue(sHeader, "@PJL JOBSETTINGLOG DRIVER=");
    const JobSettingLog stLog = DecodeJobSettingLog(sLogCode);
    ASSERT_TRUE(stLog.bWellFormed) << sHeader;
    const LogField& paper = stLog.fields[kLogPaper];
    EXPECT_TRUE(paper.bKnown) << paper.code;
    EXPECT_EQ(paper.code, FormatHex4(fact.nLogCode));
    EXPECT_EQ(DecodedItems(paper.items).count(fact.pszItem), 1u) << paper.items;
    EXPECT_EQ(stLog.bBorderless, fact.bBorderless);
    EXPECT_EQ(stLog.bTurnedPaper, fact.bTurned);
  }

  void CheckStandardNames(const PaperFact& fact) {
    const PrintSettings& s = m_stJob.stSettings;
    const pwg_media_t* pPwg = pwgMediaForPWG(fact.pszPwg);
    ASSERT_NE(pPwg, nullptr) << fact.pszPwg;
    EXPECT_TRUE(SameSize(pPwg, s.nPaperWidth, s.nPaperHeight))
        << fact.pszPwg << " is " << pPwg->width << " x " << pPwg->length << ", the model's "
        << s.nPaperWidth << " x " << s.nPaperHeight << " pt";
    std::string sPpd = fact.pszPpd;
    EXPECT_EQ(sPpd.ends_with(".Fullbleed"), fact.bBorderless) << sPpd;
    if (fact.bBorderless) sPpd.resize(sPpd.size() - std::string(".Fullbleed").size());
    const pwg_media_t* pPpd = pwgMediaForPPD(sPpd.c_str());
    ASSERT_NE(pPpd, nullptr) << sPpd;
    // libcups reads "DoublePostcardRotated" as the double postcard upright
    // (148 x 200 mm); the model feeds it long edge first. Either way round.
    EXPECT_TRUE(SameSize(pPpd, s.nPaperWidth, s.nPaperHeight) ||
                SameSize(pPpd, s.nPaperHeight, s.nPaperWidth))
        << sPpd << " is " << pPpd->width << " x " << pPpd->length;

    // Each name leads back to the item: no name stands for two items.
    const PageSizeName* pByPwg = FindPageSizeByPwg(fact.pszPwg, fact.bBorderless);
    const PageSizeName* pByPpd = FindPageSizeByPpd(fact.pszPpd);
    ASSERT_TRUE(pByPwg != nullptr && pByPpd != nullptr);
    EXPECT_STREQ(pByPwg->pszItem, fact.pszItem);
    EXPECT_STREQ(pByPpd->pszItem, fact.pszItem);
  }
};

TEST_F(PaperFactsWalk, EveryItemThroughEveryTable) {
  std::string sInfoPath = kModelDir + "/paperinfij2";
  m_stJob.pszPaperInfoPath = sInfoPath.data();
  const Param& stSizes = GetProgramRcInfo()->pParams[kParamPageSize];
  ASSERT_EQ(stSizes.nItemCount, static_cast<int>(kPaperFactCount));

  std::set<std::string> labels, ppdLabels, items;
  for (size_t i = 0; i < kPaperFactCount; ++i) {
    const PaperFact& fact = kPaperFacts[i];
    SCOPED_TRACE(std::string(fact.pszItem) + " (" + fact.pszLabel + ")");
    EXPECT_STREQ(stSizes.ppszItemValue[i], fact.pszItem);
    EXPECT_STREQ(stSizes.ppszItemLabel[i], fact.pszLabel);
    EXPECT_EQ(stSizes.pnInnerValue[i], fact.nCode);
    EXPECT_TRUE(labels.insert(fact.pszLabel).second) << "label twice";
    EXPECT_STREQ(ItemLabel(kParamPageSize, fact.pszItem), fact.pszPpdLabel);
    // Two rows of one value are one item, with one PPD label.
    if (items.insert(fact.pszItem).second) {
      EXPECT_TRUE(ppdLabels.insert(fact.pszPpdLabel).second) << "PPD label twice";
    }

    const std::string sHeader = HeaderFor(fact);
    CheckPaperFiles(fact);
    CheckHeader(fact, sHeader);
    CheckStandardNames(fact);
  }
}

// The model's paper files have an entry for each item and for nothing else.
TEST(PaperFacts, ModelPaperFilesNameExactlyTheItems) {
  PaperCatalog papers;
  std::string sError;
  ASSERT_TRUE(ReadPaperCatalog(kModelDir + "/", &papers, &sError)) << sError;
  std::set<std::string> items;
  for (const PaperFact& fact : kPaperFacts) items.insert(fact.pszItem);
  std::set<std::string> named;
  for (const auto& [sName, paper] : papers) {
    named.insert(sName);
    EXPECT_TRUE(paper.bHasPixels && paper.bHasDimension && paper.bHasArea) << sName;
  }
  EXPECT_EQ(named, items);
}

// The setting log code of the default job with paper field sPaper, decoded.
JobSettingLog DecodeWithPaper(const std::string& sPaper) {
  return DecodeJobSettingLog("I000403611000000010002" + sPaper + "000200000007");
}

// A log code names every item that logs it, each value once; a code no item
// logs is unknown.
TEST(PaperFacts, DecodedLogCodesNameTheirItems) {
  EXPECT_FALSE(DecodeWithPaper("0275").fields[kLogPaper].bKnown);
  const JobSettingLog stShared = DecodeWithPaper("0113");
  EXPECT_EQ(stShared.fields[kLogPaper].items, "VxA3_B_B, VxLedger_B_B or VxLetter_B (borderless)");
  EXPECT_TRUE(stShared.bBorderless);
  EXPECT_EQ(DecodeWithPaper("002B").fields[kLogPaper].items, "Postcard");
}

}  // namespace
