// The paper sizes of the family: one row per PageSize item of the settings
// table, carrying every name and code that the programs give that size. The
// settings table, the filter's job header, setting log and page turning, the
// job inspector, the standard IPP and PPD names and the PPD labels all read
// their paper facts from here; adding a size means adding one row (and the
// size's entries in each model's three paper files, which are model data).
// Header only, so that programs without the settings module can use it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

// One PageSize item.
struct PaperFact {
  const char* pszItem;      // the settings file value, e.g. "VxA4_B"
  const char* pszLabel;     // the settings table's label, e.g. "A4 (Borderless)"
  int16_t nCode;            // inner value: the paper code of the job record
  bool bBorderless;         // printed without margins
  const char* pszPjl;       // PAPER name of the PJL job header
  uint16_t nLogCode;        // paper field of the job setting log
  const char* pszPwg;       // PWG self-describing media name, e.g. "iso_a4_210x297mm"
  const char* pszPpd;       // standard PPD size name, e.g. "A4" or "A4.Fullbleed"
  const char* pszPpdLabel;  // the label a PPD shows people, e.g. "A4 Borderless"
  bool bEnvelope;           // envelope: wider top and bottom margins
  bool bTurned;             // every page printed turned by 180 degrees
};

// Notes on the rows:
// - A3, B4 and Tabloid have no PJL paper name of their own: the job header
//   names them LETTER, as it does any code without a name.
// - Every borderless size without a log code of its own logs 0x113.
// - Items 25 and 34 share the value "Postcard" (labels "Postcard 1" and
//   "Hagaki"); every lookup by value finds the first.
// - Sizes without a registered PWG name get a self-describing "om_" (other
//   metric) name; their PPD names are the dimensional ones that CUPS gives
//   the paper's size in points ("209.9x269.88mm" for 595 x 765 points).
// - The double postcard is fed with its long edge first: 200 mm wide.
// - The You 2 envelope has the size of C6.
// clang-format off
inline constexpr PaperFact kPaperFacts[] = {
//  item                    settings label             code  bdl    PJL                log    PWG                              PPD                   PPD label                          env    turned
  {"A3",                    "A3",                      8,   false, "LETTER",          0x008, "iso_a3_297x420mm",              "A3",                 "A3",                              false, false},
  {"VxA3_B_B",              "A3 (Borderless)",         8,   true,  "LETTER",          0x113, "iso_a3_297x420mm",              "A3.Fullbleed",       "A3 Borderless",                   false, false},
  {"B4_S",                  "JB4",                     12,  false, "LETTER",          0x00C, "jis_b4_257x364mm",              "B4",                 "B4 (JIS)",                        false, false},
  {"Tabloid_S",             "Tabloid",                 3,   false, "LETTER",          0x003, "na_ledger_11x17in",             "Tabloid",            "Tabloid (11 x 17 in)",            false, false},
  {"VxLedger_B_B",          "Tabloid (Borderless)",    3,   true,  "LETTER",          0x113, "na_ledger_11x17in",             "Tabloid.Fullbleed",  "Tabloid (11 x 17 in) Borderless", false, false},
  {"A4",                    "A4",                      9,   false, "A4",              0x009, "iso_a4_210x297mm",              "A4",                 "A4",                              false, false},
  {"VxA4_B",                "A4 (Borderless)",         9,   true,  "A4",              0x112, "iso_a4_210x297mm",              "A4.Fullbleed",       "A4 Borderless",                   false, false},
  {"Letter",                "Letter",                  1,   false, "LETTER",          0x001, "na_letter_8.5x11in",            "Letter",             "US Letter",                       false, false},
  {"VxLetter_B",            "US Letter (Borderless)",  1,   true,  "LETTER",          0x113, "na_letter_8.5x11in",            "Letter.Fullbleed",   "US Letter Borderless",            false, false},
  {"Legal",                 "Legal",                   5,   false, "LEGAL",           0x005, "na_legal_8.5x14in",             "Legal",              "US Legal",                        false, false},
  {"Executive",             "Executive",               7,   false, "EXECUTIVE",       0x007, "na_executive_7.25x10.5in",      "Executive",          "Executive",                       false, false},
  {"A5",                    "A5",                      11,  false, "A5",              0x00B, "iso_a5_148x210mm",              "A5",                 "A5",                              false, false},
  {"A6",                    "A6",                      70,  false, "A6",              0x046, "iso_a6_105x148mm",              "A6",                 "A6",                              false, false},
  {"VxA6_B",                "A6 (Borderless)",         70,  true,  "A6",              0x114, "iso_a6_105x148mm",              "A6.Fullbleed",       "A6 Borderless",                   false, false},
  {"ISOB5",                 "ISO B5",                  13,  false, "B5",              0x022, "iso_b5_176x250mm",              "ISOB5",              "B5 (ISO)",                        false, false},
  {"JISB5",                 "JIS B5",                  34,  false, "JISB5",           0x00D, "jis_b5_182x257mm",              "B5",                 "B5 (JIS)",                        false, false},
  {"JISB6",                 "JIS B6",                  69,  false, "JISB6",           0x058, "jis_b6_128x182mm",              "B6",                 "B6 (JIS)",                        false, false},
  {"VxPostC4x6_S",          "4 x 6 in",                265, false, "P4X6",            0x109, "na_index-4x6_4x6in",            "4x6",                "4 x 6 in",                        false, false},
  {"VxPostC4x6_B",          "4 x 6 (Borderless)",      265, true,  "P4X6",            0x118, "na_index-4x6_4x6in",            "4x6.Fullbleed",      "4 x 6 in Borderless",             false, false},
  {"VxIndexC5x8_S",         "5 x 8 in",                266, false, "P5X8",            0x10A, "na_index-5x8_5x8in",            "5x8",                "5 x 8 in",                        false, false},
  {"VxIndexC5x8_B",         "5 x 8 in (Borderless)",   266, true,  "P5X8",            0x119, "na_index-5x8_5x8in",            "5x8.Fullbleed",      "5 x 8 in Borderless",             false, false},
  {"VxPhotoL_S",            "3.5 x 5 in",              272, false, "LBAN",            0x110, "oe_photo-l_3.5x5in",            "3.5x5",              "Photo L (3.5 x 5 in)",            false, false},
  {"VxPhotoL_B",            "3.5 x 5 in (Borderless)", 272, true,  "LBAN",            0x116, "oe_photo-l_3.5x5in",            "3.5x5.Fullbleed",    "Photo L (3.5 x 5 in) Borderless", false, false},
  {"VxPhoto2L_S",           "5 x 7 in",                273, false, "2LBAN",           0x111, "na_5x7_5x7in",                  "5x7",                "Photo 2L (5 x 7 in)",             false, false},
  {"VxPhoto2L_B",           "5 x 7 in (Borderless)",   273, true,  "2LBAN",           0x117, "na_5x7_5x7in",                  "5x7.Fullbleed",      "Photo 2L (5 x 7 in) Borderless",  false, false},
  {"Postcard",              "Postcard 1",              43,  false, "POSTCARD",        0x02B, "jpn_hagaki_100x148mm",          "Postcard",           "Japanese Postcard",               false, false},
  {"VxHagaki_B",            "Postcard 1 (Borderless)", 43,  true,  "POSTCARD",        0x115, "jpn_hagaki_100x148mm",          "Postcard.Fullbleed", "Japanese Postcard Borderless",    false, false},
  {"DoublePostcardRotated", "Postcard 2 (Double)",     82,  false, "WPOSTCARD",       0x052, "om_oufuku-rotated_200x148mm",   "DoublePostcardRotated", "Japanese Double Postcard, Landscape", false, false},
  {"EnvDL",                 "DL",                      27,  false, "DL",              0x01B, "iso_dl_110x220mm",              "EnvDL",              "Envelope DL",                     true,  false},
  {"EnvC5",                 "C5",                      28,  false, "C5",              0x01C, "iso_c5_162x229mm",              "EnvC5",              "Envelope C5",                     true,  false},
  {"Env10",                 "Com-10",                  20,  false, "COM10",           0x014, "na_number-10_4.125x9.5in",      "Env10",              "Envelope #10",                    true,  false},
  {"EnvMonarch",            "Monarch",                 37,  false, "MONARCH",         0x025, "na_monarch_3.875x7.5in",        "EnvMonarch",         "Envelope Monarch",                true,  false},
  {"Vx3x5",                 "3 x 5",                   295, false, "P3X5",            0x105, "na_index-3x5_3x5in",            "3x5",                "3 x 5 in",                        false, false},
  {"FanFoldGermanLegal",    "Folio",                   14,  false, "FOLIO",           0x00E, "na_foolscap_8.5x13in",          "FanFoldGermanLegal", "Foolscap (8.5 x 13 in)",          false, false},
  {"Postcard",              "Hagaki",                  43,  false, "POSTCARD",        0x02B, "jpn_hagaki_100x148mm",          "Postcard",           "Japanese Postcard",               false, false},
  {"EnvYou4",               "Envelope #4",             91,  false, "ENVYOU4",         0x05B, "jpn_you4_105x235mm",            "EnvYou4",            "Envelope You 4",                  true,  false},
  {"EnvChou3",              "Envelope MAX",            73,  false, "JENVCHOU3",       0x049, "jpn_chou3_120x235mm",           "EnvChou3",           "Envelope Chou 3",                 true,  true},
  {"EnvChou4",              "N4 Envelope",             80,  false, "JENVCHOU4",       0x04A, "jpn_chou4_90x205mm",            "EnvChou4",           "Envelope Chou 4",                 true,  true},
  {"EnvYou2",               "Y2 Envelope",             306, false, "ENVYOU2",         0x132, "iso_c6_114x162mm",              "EnvC6",              "Envelope You 2 (C6)",             true,  false},
  {"210x270mm",             "270mm Paper",             74,  false, "A4LONG",          0x10E, "om_210x270mm_210x270mm",        "209.9x269.88mm",     "210 x 270 mm",                    false, false},
  {"195x270mm",             "16K(195x270mm)",          77,  false, "SIXTEENK195X270", 0x10C, "om_16k_195x270mm",              "195.09x269.88mm",    "16K (195 x 270 mm)",              false, false},
  {"MexicanLegal",          "Mexico Legal",            78,  false, "MEXICANLEGAL",    0x135, "na_oficio_8.5x13.4in",          "Oficio",             "Mexican Legal (8.5 x 13.4 in)",   false, false},
  {"IndianLegal",           "India Legal",             79,  false, "INDIALEGAL",      0x136, "om_indian-legal_215x345mm",     "214.84x345.02mm",    "Indian Legal (215 x 345 mm)",     false, false},
};
// clang-format on

inline constexpr std::size_t kPaperFactCount = std::size(kPaperFacts);

// The PJL paper name of a code that no row has.
inline constexpr const char* kDefaultPjlPaper = "LETTER";
// The log code of a borderless paper whose code no borderless row has.
inline constexpr uint16_t kOtherBorderlessLogCode = 0x113;

// One column of the table, in row order, e.g.
// PaperFactColumn(&PaperFact::pszItem) for the PageSize values.
template <typename T>
constexpr std::array<T, kPaperFactCount> PaperFactColumn(T PaperFact::*pField) {
  std::array<T, kPaperFactCount> aColumn{};
  for (std::size_t i = 0; i < kPaperFactCount; ++i) aColumn[i] = kPaperFacts[i].*pField;
  return aColumn;
}

// The first row whose item is `item`, or nullptr.
constexpr const PaperFact* FindPaperFactByItem(std::string_view item) {
  for (const PaperFact& fact : kPaperFacts) {
    if (item == fact.pszItem) return &fact;
  }
  return nullptr;
}

// The first row with paper code nCode, or nullptr.
constexpr const PaperFact* FindPaperFactByCode(int16_t nCode) {
  for (const PaperFact& fact : kPaperFacts) {
    if (fact.nCode == nCode) return &fact;
  }
  return nullptr;
}

// The first row with paper code nCode printed with (bBorderless) or without
// margins, or nullptr.
constexpr const PaperFact* FindPaperFactByCode(int16_t nCode, bool bBorderless) {
  for (const PaperFact& fact : kPaperFacts) {
    if (fact.nCode == nCode && fact.bBorderless == bBorderless) return &fact;
  }
  return nullptr;
}

// ---- What the rows must agree on, checked as the header compiles ---------

namespace paper_facts_detail {

// Facts of the paper code: the same in every row of one code.
constexpr bool SameCodeFacts(const PaperFact& a, const PaperFact& b) {
  return std::string_view(a.pszPjl) == b.pszPjl && a.bEnvelope == b.bEnvelope &&
         a.bTurned == b.bTurned;
}

// Rows of one item value differ in their settings label only.
constexpr bool SameItemFacts(const PaperFact& a, const PaperFact& b) {
  return a.nCode == b.nCode && a.bBorderless == b.bBorderless && SameCodeFacts(a, b) &&
         a.nLogCode == b.nLogCode && std::string_view(a.pszPwg) == b.pszPwg &&
         std::string_view(a.pszPpd) == b.pszPpd && std::string_view(a.pszPpdLabel) == b.pszPpdLabel;
}

constexpr bool RowsAgree() {
  for (const PaperFact& a : kPaperFacts) {
    for (const PaperFact& b : kPaperFacts) {
      if (a.nCode == b.nCode && !SameCodeFacts(a, b)) return false;
      if (std::string_view(a.pszItem) == b.pszItem && !SameItemFacts(a, b)) return false;
      // A log code tells a borderless paper from one with margins.
      if (a.nLogCode == b.nLogCode && a.bBorderless != b.bBorderless) return false;
      // Two items with one log code are one paper code (only borderless
      // sizes without a code of their own share one).
      if (a.nLogCode == b.nLogCode && a.nCode != b.nCode && !a.bBorderless) return false;
    }
  }
  return true;
}

}  // namespace paper_facts_detail

static_assert(paper_facts_detail::RowsAgree(), "paper facts contradict each other");
