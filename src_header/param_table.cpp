// The table of the 22 print parameters: item texts, inner values, type codes
// and the defaults of the program's one settings table.
#undef NDEBUG  // the table's assertions guard programming errors in every build
#include <algorithm>
#include <array>
#include <cassert>
#include <cstddef>
#include <cstring>

#include "paper_facts.h"
#include "vxfiletool.h"

namespace {

// ---- Items of the list parameters (label, value, inner value) ------------

constexpr const char* kMediaTypeLabels[] = {
    "Plain Paper",
    "Thin Paper",
    "Thick Paper",
    "Thicker Paper",
    "Bond Paper",
    "Recycled Paper",
    "Envelopes",
    "Env.Thin",
    "Env.Thick",
    "PostCard",
    "Label",
    "Glossy Paper",
    "Inkjet Paper",
    "Inkjet HagakiUra",
    "Glossy HagakiUra",
    "Plain HagakiUra",
    "Inkjet HagakiAtena",
    "Glossy HagakiAtena",
    "Plain HagakiAtena",
};
// Parallel to the labels: the item at position i of the labels, the values and the inner values
// describes one choice, and the value is the text kept in the settings file.
constexpr const char* kMediaTypeValues[] = {
    "Plain",
    "Thin",
    "Thick",
    "Thicker",
    "BOND",
    "Recycled",
    "Env",
    "EnvThin",
    "EnvThick",
    "PostCard",
    "Label",
    "Glossy",
    "Inkjet",
    "IJHagakiCom",
    "GlossyHagakiCom",
    "PlainHagakiCom",
    "IJHagakiAddr",
    "GlossyHagakiAddr",
    "PlainHagakiAddr",
};
// Inner values do not follow the item position: "BOND" at index 4 yields 6 and "Recycled" at index
// 5 yields 5, and no item has 4. GetPjpInnerValue reads pnInnerValue[nIndex], so selecting Bond
// sends 6.
constexpr int16_t kMediaTypeInner[] = {0,  1,  2,  3,  6,  5,  7,  8,  9, 10,
                                       11, 12, 13, 14, 15, 16, 17, 18, 19};

// PageSize: one column each of the paper facts.
constexpr auto kPageSizeLabels = PaperFactColumn(&PaperFact::pszLabel);
constexpr auto kPageSizeValues = PaperFactColumn(&PaperFact::pszItem);
// The inner value is the bare paper code, so a size and its borderless row give the same number
// (A4 and VxA4_B both yield 9); only the item value tells them apart.
constexpr auto kPageSizeInner = PaperFactColumn(&PaperFact::nCode);

constexpr const char* kInputSlotLabels[] = {"Auto Select", "Tray 1", "Tray 2",  "Tray 3",
                                            "Tray 4",      "Tray 5", "MP Tray", "Manual"};
constexpr const char* kInputSlotValues[] = {"AutoSelect", "Tray1", "Tray2",  "Tray3",
                                            "Tray4",      "Tray5", "MPTray", "Manual"};
// Input slots are the one long list whose inner value equals its position.
constexpr int16_t kInputSlotInner[] = {0, 1, 2, 3, 4, 5, 6, 7};

// The same array serves as labels and values, and default item 1 selects "Normal".
constexpr const char* kResolutionTexts[] = {"Draft", "Normal", "Fine"};
constexpr int16_t kResolutionInner[] = {0, 1, 2};

// Collate, VXReverse, VXGray, VXEnhanceBlkPrt, TonerSaveMode, VXSkipBlank.
constexpr const char* kOnOffTexts[] = {"OFF", "ON"};
// Shared by the six switch parameters, so every one of them sends 0 for OFF and 1 for ON.
constexpr int16_t kOnOffInner[] = {0, 1};

constexpr const char* kMonoColorTexts[] = {"Auto", "FullColor", "Mono"};
// Reversed against the item order: the default item 0 ("Auto") sends 2 and "Mono" at index 2 sends
// 0.
constexpr int16_t kMonoColorInner[] = {2, 1, 0};

constexpr const char* kColorMatchingTexts[] = {"Auto", "Normal", "Vivid", "None"};
// The default "Auto" sends 3, while "None" at the end of the list sends 0.
constexpr int16_t kColorMatchingInner[] = {3, 1, 2, 0};

constexpr const char* kImproveOutputLabels[] = {"off", "Reduce Paper Curl", "Improve Toner Fixing"};
constexpr const char* kImproveOutputValues[] = {"OFF", "VXLessPaperCurl", "VXFixIntensity"};
constexpr int16_t kImproveOutputInner[] = {0, 1, 2};

constexpr const char* kDuplexLabels[] = {"Off", "Shot-edged binding", "Long-edged binding"};
constexpr const char* kDuplexValues[] = {"None", "DuplexTumble", "DuplexNoTumble"};
constexpr int16_t kDuplexInner[] = {0, 1, 2};

constexpr const char* kLanguageLabels[] = {"LANG_USA", "LANG_CANADA", "LANG_OTHER"};
constexpr const char* kLanguageValues[] = {"us", "canada", "other"};
// Item 0 ("us") sends 1, so the default language is not inner value 0; "other" is.
constexpr int16_t kLanguageInner[] = {1, 2, 0};

// ---- Default parameter records -------------------------------------------

enum class Enabled { kNone, kAll };

// The record stores the caller's array pointers without copying them, which holds only because
// every list here is a namespace-scope constant. nDefaultItem is not checked against nItemCount.
constexpr Param ListParamOf(const char* pszName, const char* pszOption, int16_t nItemCount,
                            const char* const* ppszLabels, const char* const* ppszValues,
                            const int16_t* pnInner, int16_t nDefaultItem, Enabled eEnabled) {
  // Value-initialisation leaves nValue, nMin, nMax and the enabled flags past nItemCount at zero.
  Param stParam{};
  stParam.pszName = pszName;
  stParam.pszOption = pszOption;
  stParam.nItemCount = nItemCount;
  stParam.ppszItemLabel = ppszLabels;
  stParam.ppszItemValue = ppszValues;
  stParam.pnInnerValue = pnInner;
  // Enabled::kAll marks every item 1 and kNone marks every item 0; in the defaults only
  // VXSkipBlank and Language are built with kAll.
  for (int16_t i = 0; i < nItemCount; ++i) stParam.anEnabled[i] = eEnabled == Enabled::kAll ? 1 : 0;
  stParam.nIndex = nDefaultItem;
  return stParam;
}

// Taking the three arrays by reference to one N makes a list whose labels, values and inner values
// differ in length fail to compile, since N cannot be deduced.
template <std::size_t N>
constexpr Param ListParam(const char* pszName, const char* pszOption,
                          const char* const (&apszLabels)[N], const char* const (&apszValues)[N],
                          const int16_t (&anInner)[N], int16_t nDefaultItem, Enabled eEnabled) {
  // Keeps ListParamOf's writes to anEnabled inside the array, because it loops up to nItemCount.
  static_assert(N <= kMaxItems, "a list parameter has at most 50 items");
  return ListParamOf(pszName, pszOption, static_cast<int16_t>(N), apszLabels, apszValues, anInner,
                     nDefaultItem, eEnabled);
}

// A list parameter whose items are columns of a constexpr table.
template <std::size_t N>
constexpr Param ListParam(const char* pszName, const char* pszOption,
                          const std::array<const char*, N>& apszLabels,
                          const std::array<const char*, N>& apszValues,
                          const std::array<int16_t, N>& anInner, int16_t nDefaultItem,
                          Enabled eEnabled) {
  static_assert(N <= kMaxItems, "a list parameter has at most 50 items");
  // Used for PageSize, whose N is kPaperFactCount, so adding paper facts rows is checked here
  // against kMaxItems.
  return ListParamOf(pszName, pszOption, static_cast<int16_t>(N), apszLabels.data(),
                     apszValues.data(), anInner.data(), nDefaultItem, eEnabled);
}

// A numeric record has no item arrays and zero items, and nMin and nMax stay 0.
constexpr Param NumericParam(const char* pszName, const char* pszOption, int16_t nDefaultValue) {
  Param stParam{};
  stParam.pszName = pszName;
  stParam.pszOption = pszOption;
  stParam.nValue = nDefaultValue;
  // An index of -1 means no selection, so the lookups return no item text for it and
  // GetPjpInnerValue's assertion stops any read of its inner value.
  stParam.nIndex = -1;
  return stParam;
}

// The position of each record is its parameter index, which kParamTypes and FindParamByOption rely
// on; e.g. Copies is index 4. Language has no option, so FindParamByOption never finds it.
constexpr std::array<Param, kParamCount> kDefaultParams = {
    ListParam("MediaType", "-md", kMediaTypeLabels, kMediaTypeValues, kMediaTypeInner, 0,
              Enabled::kNone),
    ListParam("PageSize", "-pt", kPageSizeLabels, kPageSizeValues, kPageSizeInner, 0,
              Enabled::kNone),
    ListParam("InputSlot", "-inslot", kInputSlotLabels, kInputSlotValues, kInputSlotInner, 0,
              Enabled::kNone),
    ListParam("VXResolution", "-reso", kResolutionTexts, kResolutionTexts, kResolutionInner, 1,
              Enabled::kNone),
    NumericParam("Copies", "-copies", 1),
    ListParam("Collate", "-collate", kOnOffTexts, kOnOffTexts, kOnOffInner, 0, Enabled::kNone),
    ListParam("VXReverse", "-rev", kOnOffTexts, kOnOffTexts, kOnOffInner, 0, Enabled::kNone),
    ListParam("VXMonoColor", "-corm", kMonoColorTexts, kMonoColorTexts, kMonoColorInner, 0,
              Enabled::kNone),
    ListParam("VXColorMatching", "-cm", kColorMatchingTexts, kColorMatchingTexts,
              kColorMatchingInner, 0, Enabled::kNone),
    ListParam("VXGray", "-gray", kOnOffTexts, kOnOffTexts, kOnOffInner, 0, Enabled::kNone),
    ListParam("VXEnhanceBlkPrt", "-bp", kOnOffTexts, kOnOffTexts, kOnOffInner, 0, Enabled::kNone),
    ListParam("TonerSaveMode", "-ts", kOnOffTexts, kOnOffTexts, kOnOffInner, 0, Enabled::kNone),
    ListParam("VXImproveOutput", "-improve", kImproveOutputLabels, kImproveOutputValues,
              kImproveOutputInner, 0, Enabled::kNone),
    NumericParam("Brightness", "-brit", 0),
    NumericParam("Contrast", "-cont", 0),
    NumericParam("RedKey", "-red", 0),
    NumericParam("GreenKey", "-green", 0),
    NumericParam("BlueKey", "-blue", 0),
    NumericParam("Saturation", "-satu", 0),
    ListParam("VXDuplex", "-duplex", kDuplexLabels, kDuplexValues, kDuplexInner, 0, Enabled::kNone),
    ListParam("VXSkipBlank", "-sb", kOnOffTexts, kOnOffTexts, kOnOffInner, 0, Enabled::kAll),
    ListParam("Language", nullptr, kLanguageLabels, kLanguageValues, kLanguageInner, 0,
              Enabled::kAll),
};

// Pins the list sizes, so adding a paper facts row also means changing 43 here.
static_assert(std::size(kMediaTypeLabels) == 19 && std::size(kPageSizeLabels) == 43 &&
              std::size(kInputSlotLabels) == 8);

// Type code of every parameter, by index.
constexpr std::array<ParamType, kParamCount> kParamTypes = {
    kTypeList,    kTypeList,    kTypeList,    kTypeList,      kTypeNumeric, kTypeList,
    kTypeList,    kTypeList,    kTypeList,    kTypeList,      kTypeList,    kTypeList,
    kTypeList,    kTypeNumeric, kTypeNumeric, kTypeNumeric,   kTypeNumeric, kTypeNumeric,
    kTypeNumeric, kTypeList,    kTypeOther,   kTypeFixedList,
};

// ---- Constraint list -----------------------------------------------------

constexpr const char kBuiltinConstraint0[] =
    "PaperType={A4_B,Letter_B,A6_B,Photo_B,IndexCard_B,PhotoL_B,Photo2L_B,Hagaki_B}"
    "*RResolution={300,600,750,1200,1200x2400}";
constexpr const char kBuiltinConstraint1[] =
    "PaperType={A4_B,Letter_B,A6_B,Photo_B,IndexCard_B,PhotoL_B,Photo2L_B,Hagaki_B}"
    "*Media={PlainPaper,InkjetPaper,GlossyPaper,SlowDryingPaper}";

// ---- The program's table (constant-initialised, never freed) -------------

std::array<Param, kParamCount> g_aParams = kDefaultParams;
// The two built-in constraints take the first slots; aggregate initialisation leaves every later
// slot null.
const char* g_apszConstraints[kMaxConstraints] = {kBuiltinConstraint0, kBuiltinConstraint1};
// Starts with empty model and printer names, all kParamCount records and only the fixed
// constraints, the same state ResetRcInfo restores.
RcInfo g_stRcInfo = {"",
                     "",
                     kParamCount,
                     g_aParams.data(),
                     kFixedConstraintCount,
                     kFixedConstraintCount,
                     g_apszConstraints};

}  // namespace

// Every caller gets this one table, so GetSettingValue and FindParamByOption see any change
// another caller made.
RcInfo* GetProgramRcInfo() {
  return &g_stRcInfo;
}

void ResetRcInfo(RcInfo* pRcInfo) {
  assert(pRcInfo);
  assert(pRcInfo->pParams && pRcInfo->ppszConstraints);
  // Runs before the slots are overwritten, so FreeConstraint still sees the constraints added
  // after the fixed ones.
  FreeConstraint(pRcInfo);
  std::memset(pRcInfo->szModelName, 0, sizeof pRcInfo->szModelName);
  std::memset(pRcInfo->szPrinterName, 0, sizeof pRcInfo->szPrinterName);
  pRcInfo->nParamCount = kParamCount;
  // Overwrites the caller's record buffer, which must hold kParamCount records, and restores every
  // default selection, including nIndex -1 of the numeric parameters.
  std::copy(kDefaultParams.begin(), kDefaultParams.end(), pRcInfo->pParams);
  pRcInfo->nFixedConstraintCount = kFixedConstraintCount;
  pRcInfo->nConstraintCount = kFixedConstraintCount;
  pRcInfo->ppszConstraints[0] = kBuiltinConstraint0;
  pRcInfo->ppszConstraints[1] = kBuiltinConstraint1;
  // Clears the slots past the built-ins so that a later scan finds no stale pointers.
  for (int i = kFixedConstraintCount; i < kMaxConstraints; ++i) {
    pRcInfo->ppszConstraints[i] = nullptr;
  }
}

bool IsListParam(int nIndex) {
  // Anything not numeric counts as a list here, including VXSkipBlank (kTypeOther, index 20) and
  // Language (kTypeFixedList, index 21).
  return nIndex >= 0 && nIndex < kParamCount && kParamTypes[nIndex] != kTypeNumeric;
}

bool IsNumericParam(int nIndex) {
  return nIndex >= 0 && nIndex < kParamCount && kParamTypes[nIndex] == kTypeNumeric;
}

int GetParamType(int nIndex, const RcInfo* pRcInfo) {
  assert(pRcInfo);
  // Checks both the table's own count and kParamCount, so a table whose count is too large still
  // cannot read past kParamTypes. Index 20 is in range yet yields kTypeOther from the table, so
  // GetParamItemValue returns -1 for VXSkipBlank.
  if (nIndex < 0 || nIndex >= pRcInfo->nParamCount || nIndex >= kParamCount) return kTypeOther;
  return kParamTypes[nIndex];
}
