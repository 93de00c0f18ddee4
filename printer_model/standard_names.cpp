// The tables of standard IPP and PPD names of the model items, and their
// lookups in both directions.
#include "standard_names.h"

#include <cstddef>

namespace {

// Every PageSize value of the settings table. A borderless value is the
// same paper as its plain twin; IPP tells them apart by the margins, a PPD
// by the ".Fullbleed" suffix. Sizes without a registered PWG name get a
// self-describing "om_" (other metric) name; their PPD names are the
// dimensional ones that CUPS gives the paper's size in points
// ("209.9x269.88mm" for 595 x 765 points).
constexpr PageSizeName kPageSizes[] = {
    {"A3", "iso_a3_297x420mm", "A3", false},
    {"VxA3_B_B", "iso_a3_297x420mm", "A3.Fullbleed", true},
    {"B4_S", "jis_b4_257x364mm", "B4", false},
    {"Tabloid_S", "na_ledger_11x17in", "Tabloid", false},
    {"VxLedger_B_B", "na_ledger_11x17in", "Tabloid.Fullbleed", true},
    {"A4", "iso_a4_210x297mm", "A4", false},
    {"VxA4_B", "iso_a4_210x297mm", "A4.Fullbleed", true},
    {"Letter", "na_letter_8.5x11in", "Letter", false},
    {"VxLetter_B", "na_letter_8.5x11in", "Letter.Fullbleed", true},
    {"Legal", "na_legal_8.5x14in", "Legal", false},
    {"Executive", "na_executive_7.25x10.5in", "Executive", false},
    {"A5", "iso_a5_148x210mm", "A5", false},
    {"A6", "iso_a6_105x148mm", "A6", false},
    {"VxA6_B", "iso_a6_105x148mm", "A6.Fullbleed", true},
    {"ISOB5", "iso_b5_176x250mm", "ISOB5", false},
    {"JISB5", "jis_b5_182x257mm", "B5", false},
    {"JISB6", "jis_b6_128x182mm", "B6", false},
    {"VxPostC4x6_S", "na_index-4x6_4x6in", "4x6", false},
    {"VxPostC4x6_B", "na_index-4x6_4x6in", "4x6.Fullbleed", true},
    {"VxIndexC5x8_S", "na_index-5x8_5x8in", "5x8", false},
    {"VxIndexC5x8_B", "na_index-5x8_5x8in", "5x8.Fullbleed", true},
    {"VxPhotoL_S", "oe_photo-l_3.5x5in", "3.5x5", false},
    {"VxPhotoL_B", "oe_photo-l_3.5x5in", "3.5x5.Fullbleed", true},
    {"VxPhoto2L_S", "na_5x7_5x7in", "5x7", false},
    {"VxPhoto2L_B", "na_5x7_5x7in", "5x7.Fullbleed", true},
    {"Postcard", "jpn_hagaki_100x148mm", "Postcard", false},
    {"VxHagaki_B", "jpn_hagaki_100x148mm", "Postcard.Fullbleed", true},
    // The double postcard fed with its long edge first: 200 mm wide.
    {"DoublePostcardRotated", "om_oufuku-rotated_200x148mm", "DoublePostcardRotated", false},
    {"EnvDL", "iso_dl_110x220mm", "EnvDL", false},
    {"EnvC5", "iso_c5_162x229mm", "EnvC5", false},
    {"Env10", "na_number-10_4.125x9.5in", "Env10", false},
    {"EnvMonarch", "na_monarch_3.875x7.5in", "EnvMonarch", false},
    {"Vx3x5", "na_index-3x5_3x5in", "3x5", false},
    {"FanFoldGermanLegal", "na_foolscap_8.5x13in", "FanFoldGermanLegal", false},
    {"EnvYou4", "jpn_you4_105x235mm", "EnvYou4", false},
    {"EnvChou3", "jpn_chou3_120x235mm", "EnvChou3", false},
    {"EnvChou4", "jpn_chou4_90x205mm", "EnvChou4", false},
    // The You 2 envelope has the size of C6.
    {"EnvYou2", "iso_c6_114x162mm", "EnvC6", false},
    {"210x270mm", "om_210x270mm_210x270mm", "209.9x269.88mm", false},
    {"195x270mm", "om_16k_195x270mm", "195.09x269.88mm", false},
    {"MexicanLegal", "na_oficio_8.5x13.4in", "Oficio", false},
    {"IndianLegal", "om_indian-legal_215x345mm", "214.84x345.02mm", false},
};

// MediaType values. The Japanese postcard kinds have no registered
// keyword; they get keywords of their own in the registered style. CUPS
// takes every PPD MediaType choice that begins with "Env" for "envelope",
// so the thin and thick envelopes have PPD choices of their own, which CUPS
// turns into the keywords "lightweight-envelope" and "heavyweight-envelope".
constexpr ItemKeyword kMediaTypes[] = {
    {"Plain", "stationery"},
    {"Thin", "stationery-lightweight"},
    {"Thick", "stationery-heavyweight"},
    {"Thicker", "cardstock"},
    {"BOND", "stationery-cotton"},
    {"Recycled", "stationery-recycled"},
    {"Env", "envelope"},
    {"EnvThin", "envelope-lightweight", "lightweight-envelope"},
    {"EnvThick", "envelope-heavyweight", "heavyweight-envelope"},
    {"PostCard", "postcard"},
    {"Label", "labels"},
    {"Glossy", "photographic-glossy"},
    {"Inkjet", "stationery-inkjet"},
    {"IJHagakiCom", "jpn-hagaki-message-inkjet"},
    {"GlossyHagakiCom", "jpn-hagaki-message-glossy"},
    {"PlainHagakiCom", "jpn-hagaki-message"},
    {"IJHagakiAddr", "jpn-hagaki-address-inkjet"},
    {"GlossyHagakiAddr", "jpn-hagaki-address-glossy"},
    {"PlainHagakiAddr", "jpn-hagaki-address"},
};

// InputSlot values and PWG media-source keywords.
constexpr ItemKeyword kMediaSources[] = {
    {"AutoSelect", "auto"}, {"Tray1", "tray-1"}, {"Tray2", "tray-2"},        {"Tray3", "tray-3"},
    {"Tray4", "tray-4"},    {"Tray5", "tray-5"}, {"MPTray", "by-pass-tray"}, {"Manual", "manual"},
};

// VXDuplex values: DuplexNoTumble binds on the long edge, DuplexTumble on
// the short edge.
constexpr ItemKeyword kSides[] = {
    {"None", "one-sided", "None"},
    {"DuplexNoTumble", "two-sided-long-edge", "DuplexNoTumble"},
    {"DuplexTumble", "two-sided-short-edge", "DuplexTumble"},
};

// VXMonoColor values; the monochrome keywords that IPP printers use besides
// "monochrome" mean the grey item as well.
constexpr ItemKeyword kColorModes[] = {
    {"FullColor", "color", "RGB"},  {"Mono", "monochrome", "Gray"}, {"Auto", "auto"},
    {"Mono", "process-monochrome"}, {"Mono", "auto-monochrome"},
};

constexpr QualityName kQualities[] = {
    {"Draft", kQualityDraft, "Draft"},
    {"Normal", kQualityNormal, "Normal"},
    {"Fine", kQualityHigh, "High"},
};

template <typename Entry, size_t N, typename Key, typename Match>
const Entry* FindFirst(const Entry (&entries)[N], Key key, Match match) {
  for (const Entry& entry : entries) {
    if (match(entry, key)) return &entry;
  }
  return nullptr;
}

template <size_t N>
const ItemKeyword* FindItem(const ItemKeyword (&entries)[N], std::string_view item) {
  return FindFirst(entries, item, [](const ItemKeyword& entry, std::string_view key) {
    return key == entry.pszItem;
  });
}

template <size_t N>
const ItemKeyword* FindKeyword(const ItemKeyword (&entries)[N], std::string_view keyword) {
  return FindFirst(entries, keyword, [](const ItemKeyword& entry, std::string_view key) {
    return key == entry.pszKeyword;
  });
}

// Entries without a PPD choice of their own are found by their keyword
// only where bKeywordIsChoice says the keyword is the choice.
template <size_t N>
const ItemKeyword* FindPpd(const ItemKeyword (&entries)[N], std::string_view choice,
                           bool bKeywordIsChoice) {
  for (const ItemKeyword& entry : entries) {
    const char* pszChoice = entry.pszPpd != nullptr ? entry.pszPpd
                            : bKeywordIsChoice      ? entry.pszKeyword
                                                    : nullptr;
    if (pszChoice != nullptr && choice == pszChoice) return &entry;
  }
  return nullptr;
}

}  // namespace

const PageSizeName* FindPageSizeByItem(std::string_view item) {
  return FindFirst(kPageSizes, item, [](const PageSizeName& entry, std::string_view key) {
    return key == entry.pszItem;
  });
}

const PageSizeName* FindPageSizeByPwg(std::string_view pwg, bool bBorderless) {
  for (const PageSizeName& entry : kPageSizes) {
    if (pwg == entry.pszPwg && entry.bBorderless == bBorderless) return &entry;
  }
  return nullptr;
}

const PageSizeName* FindPageSizeByPpd(std::string_view ppd) {
  return FindFirst(kPageSizes, ppd, [](const PageSizeName& entry, std::string_view key) {
    return key == entry.pszPpd;
  });
}

const char* PpdChoiceOf(const ItemKeyword& entry) {
  return entry.pszPpd != nullptr ? entry.pszPpd : entry.pszKeyword;
}

const ItemKeyword* FindMediaTypeByItem(std::string_view item) {
  return FindItem(kMediaTypes, item);
}

const ItemKeyword* FindMediaTypeByKeyword(std::string_view keyword) {
  return FindKeyword(kMediaTypes, keyword);
}

const ItemKeyword* FindMediaTypeByPpd(std::string_view choice) {
  return FindPpd(kMediaTypes, choice, true);
}

const ItemKeyword* FindMediaSourceByItem(std::string_view item) {
  return FindItem(kMediaSources, item);
}

const ItemKeyword* FindMediaSourceByKeyword(std::string_view keyword) {
  return FindKeyword(kMediaSources, keyword);
}

const ItemKeyword* FindSidesByItem(std::string_view item) {
  return FindItem(kSides, item);
}

const ItemKeyword* FindSidesByKeyword(std::string_view keyword) {
  return FindKeyword(kSides, keyword);
}

const ItemKeyword* FindSidesByPpd(std::string_view choice) {
  return FindPpd(kSides, choice, false);
}

const ItemKeyword* FindColorModeByItem(std::string_view item) {
  return FindItem(kColorModes, item);
}

const ItemKeyword* FindColorModeByKeyword(std::string_view keyword) {
  return FindKeyword(kColorModes, keyword);
}

const ItemKeyword* FindColorModeByPpd(std::string_view choice) {
  return FindPpd(kColorModes, choice, false);
}

const QualityName* FindQualityByItem(std::string_view item) {
  return FindFirst(kQualities, item, [](const QualityName& entry, std::string_view key) {
    return key == entry.pszItem;
  });
}

const QualityName* FindQualityByValue(int nQuality) {
  return FindFirst(kQualities, nQuality,
                   [](const QualityName& entry, int key) { return key == entry.nQuality; });
}
