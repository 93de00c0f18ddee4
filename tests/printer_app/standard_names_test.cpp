// The standard names of the model items checked against the settings table
// (every item named), libcups (every PWG name means the model's paper size)
// and each other (no keyword stands for two items).
#include "standard_names.h"

#include <cups/cups.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

#include "model_offer.h"
#include "owned_settings_table.h"

namespace {

constexpr double kHundredthsMmPerPoint = 2540.0 / 72.0;

TEST(StandardNames, EveryItemOfTheNamedSettingsHasAnEntry) {
  OwnedSettingsTable table;
  const Param* pParams = table.Get()->pParams;
  auto items = [&](int nParam) {
    std::set<std::string> values;
    for (int i = 0; i < pParams[nParam].nItemCount; ++i)
      values.insert(pParams[nParam].ppszItemValue[i]);
    return values;
  };
  for (const std::string& item : items(kParamPageSize))
    EXPECT_NE(FindPageSizeByItem(item), nullptr) << item;
  for (const std::string& item : items(kParamMediaType))
    EXPECT_NE(FindMediaTypeByItem(item), nullptr) << item;
  for (const std::string& item : items(kParamInputSlot))
    EXPECT_NE(FindMediaSourceByItem(item), nullptr) << item;
  for (const std::string& item : items(kParamResolution))
    EXPECT_NE(FindQualityByItem(item), nullptr) << item;
  for (const std::string& item : items(kParamDuplex))
    EXPECT_NE(FindSidesByItem(item), nullptr) << item;
  for (const std::string& item : items(kParamMonoColor))
    EXPECT_NE(FindColorModeByItem(item), nullptr) << item;
}

// The PWG name's size (libcups) is the paper of the model's PaperDimension,
// in the same orientation, within a point.
TEST(StandardNames, PwgSizesAreTheModelsPaperSizes) {
  PaperCatalog papers;
  std::string strError;
  ASSERT_TRUE(ReadPaperCatalog(PWG_SAMPLE_INF_DIR "/", &papers, &strError)) << strError;
  for (const auto& [strItem, paper] : papers) {
    SCOPED_TRACE(strItem);
    const PageSizeName* pName = FindPageSizeByItem(strItem);
    ASSERT_NE(pName, nullptr);
    pwg_media_t* pMedia = pwgMediaForPWG(pName->pszPwg);
    ASSERT_NE(pMedia, nullptr) << pName->pszPwg;
    EXPECT_LE(std::abs(pMedia->width - paper.nWidth * kHundredthsMmPerPoint),
              kHundredthsMmPerPoint);
    EXPECT_LE(std::abs(pMedia->length - paper.nHeight * kHundredthsMmPerPoint),
              kHundredthsMmPerPoint);
    // Borderless items print to the paper's edges, the others keep margins.
    EXPECT_EQ(pName->bBorderless, paper.anArea[0] == 0 && paper.anArea[1] == 0) << pName->pszPpd;
  }
}

// Looking an item up by its standard name gives the item back, so no name
// stands for two different items (the two "Postcard" items are one value).
TEST(StandardNames, NamesLeadBackToTheirItems) {
  OwnedSettingsTable table;
  const Param& sizes = table.Get()->pParams[kParamPageSize];
  for (int i = 0; i < sizes.nItemCount; ++i) {
    const PageSizeName* pName = FindPageSizeByItem(sizes.ppszItemValue[i]);
    ASSERT_NE(pName, nullptr);
    EXPECT_EQ(FindPageSizeByPwg(pName->pszPwg, pName->bBorderless), pName) << pName->pszItem;
    EXPECT_EQ(FindPageSizeByPpd(pName->pszPpd), pName) << pName->pszItem;
    EXPECT_EQ(std::string(pName->pszPpd).find(".Fullbleed") != std::string::npos,
              pName->bBorderless);
  }
  const Param& types = table.Get()->pParams[kParamMediaType];
  for (int i = 0; i < types.nItemCount; ++i) {
    const ItemKeyword* pType = FindMediaTypeByItem(types.ppszItemValue[i]);
    ASSERT_NE(pType, nullptr);
    EXPECT_EQ(FindMediaTypeByKeyword(pType->pszKeyword), pType) << pType->pszItem;
  }
  EXPECT_STREQ(FindSidesByKeyword("two-sided-long-edge")->pszItem, "DuplexNoTumble");
  EXPECT_STREQ(FindSidesByKeyword("two-sided-short-edge")->pszItem, "DuplexTumble");
  EXPECT_STREQ(FindQualityByValue(kQualityHigh)->pszItem, "Fine");
  EXPECT_STREQ(FindColorModeByKeyword("monochrome")->pszItem, "Mono");
  EXPECT_STREQ(FindMediaSourceByKeyword("by-pass-tray")->pszItem, "MPTray");
}

// The sample model's offer: what its function list enables and its
// settings file chooses.
TEST(ModelOffer, SampleModel) {
  std::string strDir = PWG_SAMPLE_INF_DIR "/";
  strDir.erase(strDir.size() - std::string("VX100/inf/").size());
  ModelOffer offer;
  std::string strError;
  ASSERT_TRUE(ReadModelOffer(strDir, "VX100", &offer, &strError)) << strError;
  EXPECT_EQ(offer.pageSizes.items.size(), 42u);  // "Postcard" twice in the table, once here
  EXPECT_EQ(offer.pageSizes.strDefault, "A4");
  EXPECT_EQ(offer.duplex.items,
            (std::vector<std::string>{"None", "DuplexTumble", "DuplexNoTumble"}));
  EXPECT_EQ(offer.colorModes.strDefault, "Auto");
  EXPECT_EQ(offer.nCopiesMin, 1);
  EXPECT_EQ(offer.nCopiesMax, 999);
  EXPECT_EQ(offer.nDpi, 300);
  EXPECT_FALSE(ReadModelOffer(strDir, "../VX100", &offer, &strError));
  EXPECT_FALSE(ReadModelOffer(strDir, "NOSUCH", &offer, &strError));
  EXPECT_EQ(ListModels(strDir), std::vector<std::string>{"VX100"});
}

}  // namespace
