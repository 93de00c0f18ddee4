// The tables of standard IPP and PPD names of the model items, and their
// lookups in both directions. The PageSize names are the paper facts'.
#include "standard_names.h"

#include <cstddef>

namespace {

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
  return FindPaperFactByItem(item);
}

const PageSizeName* FindPageSizeByPwg(std::string_view pwg, bool bBorderless) {
  for (const PageSizeName& entry : kPaperFacts) {
    if (pwg == entry.pszPwg && entry.bBorderless == bBorderless) return &entry;
  }
  return nullptr;
}

const PageSizeName* FindPageSizeByPpd(std::string_view ppd) {
  for (const PageSizeName& entry : kPaperFacts) {
    if (ppd == entry.pszPpd) return &entry;
  }
  return nullptr;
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
