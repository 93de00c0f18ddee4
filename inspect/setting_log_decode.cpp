// The job setting log code: "I000" "4" "0" "3611", then media (8 hex digits),
// quality, paper, colour, duplex and paper source (4 hex digits each). The
// tables below (and the paper facts, for the paper) map each field's code
// back to the settings table's items; a code that the filter can produce
// from several items names all of them.
#include "setting_log_decode.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "paper_facts.h"

namespace {

constexpr std::string_view kLogPrefix = "I000403611";

struct CodeName {
  uint32_t nCode;
  const char* pszItems;
};

// MediaType: the media code written for each item.
constexpr CodeName kMediaCodes[] = {
    {0x001, "Plain or Thick"},
    {0x004, "Thin"},
    {0x002, "Thicker"},
    {0x009, "Recycled"},
    {0x005, "BOND"},
    {0x006, "Env"},
    {0x008, "EnvThin"},
    {0x007, "EnvThick"},
    {0x00A, "PostCard"},
    {0x00B, "Label"},
    {0x107, "Glossy"},
    {0x105, "Inkjet"},
    {0x118, "IJHagakiCom"},
    {0x111, "GlossyHagakiCom"},
    {0x11B, "PlainHagakiCom"},
    {0x117, "IJHagakiAddr"},
    {0x110, "GlossyHagakiAddr"},
    {0x11A, "PlainHagakiAddr"},
};

// VXResolution: the item's inner value plus one.
constexpr CodeName kQualityCodes[] = {{1, "Draft"}, {2, "Normal"}, {3, "Fine"}};

// VXMonoColor.
constexpr CodeName kColourCodes[] = {{1, "Mono"}, {2, "FullColor or Auto"}};

// VXDuplex: two 2-digit codes read as one 4-digit number.
constexpr uint32_t kDuplexLongEdge = 0x0100;
constexpr CodeName kDuplexCodes[] = {
    {0x0000, "None"}, {0x0102, "DuplexTumble"}, {kDuplexLongEdge, "DuplexNoTumble"}};

// InputSlot.
constexpr CodeName kSourceCodes[] = {
    {0x007, "AutoSelect"}, {0x001, "Tray1"}, {0x002, "Tray2"},  {0x100, "Tray3"},
    {0x101, "Tray4"},      {0x10E, "Tray5"}, {0x102, "MPTray"}, {0x004, "Manual"},
};

struct FieldLayout {
  const char* pszName;
  size_t nOffset;
  size_t nWidth;
};

constexpr FieldLayout kFieldLayout[kLogFieldCount] = {
    {"media", 10, 8},  {"quality", 18, 4}, {"paper", 22, 4},
    {"colour", 26, 4}, {"duplex", 30, 4},  {"source", 34, 4},
};

// Upper-case hexadecimal only, as the filter writes it.
std::optional<uint32_t> ParseHex(std::string_view digits) {
  uint32_t nValue = 0;
  for (char c : digits) {
    uint32_t nDigit;
    if (c >= '0' && c <= '9') {
      nDigit = static_cast<uint32_t>(c - '0');
    } else if (c >= 'A' && c <= 'F') {
      nDigit = static_cast<uint32_t>(c - 'A' + 10);
    } else {
      return std::nullopt;
    }
    nValue = nValue << 4 | nDigit;
  }
  return nValue;
}

template <size_t N>
const char* FindName(const CodeName (&table)[N], uint32_t nCode) {
  for (const CodeName& entry : table) {
    if (entry.nCode == nCode) return entry.pszItems;
  }
  return nullptr;
}

void NameField(LogField* pField, const char* pszItems) {
  pField->bKnown = pszItems != nullptr;
  pField->items = pszItems ? pszItems : "unknown";
}

// "A", "A or B", "A, B or C".
std::string JoinAlternatives(const std::vector<std::string_view>& items) {
  std::string text;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0) text += i + 1 == items.size() ? " or " : ", ";
    text += items[i];
  }
  return text;
}

// PageSize: every item whose paper logs nCode (the paper facts' log code),
// each value once, in table order; borderless codes are marked so.
void NamePaper(LogField* pField, uint32_t nCode, JobSettingLog* pLog) {
  const PaperFact* pFirst = nullptr;
  std::vector<std::string_view> items;
  for (const PaperFact& fact : kPaperFacts) {
    if (fact.nLogCode != nCode) continue;
    if (pFirst == nullptr) pFirst = &fact;
    if (std::find(items.begin(), items.end(), fact.pszItem) == items.end()) {
      items.push_back(fact.pszItem);
    }
  }
  if (pFirst == nullptr) {
    NameField(pField, nullptr);
    return;
  }
  NameField(pField, JoinAlternatives(items).c_str());
  if (pFirst->bBorderless) {
    pField->items += " (borderless)";
    pLog->bBorderless = true;
  }
  if (pFirst->bTurned) pLog->bTurnedPaper = true;
}

}  // namespace

JobSettingLog DecodeJobSettingLog(std::string_view code) {
  JobSettingLog stLog;
  if (code.size() != kLogCodeLength || !code.starts_with(kLogPrefix)) return stLog;
  stLog.bWellFormed = true;
  for (int i = 0; i < kLogFieldCount; ++i) {
    LogField& field = stLog.fields[i];
    field.pszName = kFieldLayout[i].pszName;
    field.code = code.substr(kFieldLayout[i].nOffset, kFieldLayout[i].nWidth);
    std::optional<uint32_t> nCode = ParseHex(field.code);
    if (!nCode) {
      NameField(&field, nullptr);
      continue;
    }
    switch (i) {
      case kLogMedia:
        NameField(&field, FindName(kMediaCodes, *nCode));
        break;
      case kLogQuality:
        NameField(&field, FindName(kQualityCodes, *nCode));
        break;
      case kLogPaper:
        NamePaper(&field, *nCode, &stLog);
        break;
      case kLogColour:
        NameField(&field, FindName(kColourCodes, *nCode));
        break;
      case kLogDuplex:
        NameField(&field, FindName(kDuplexCodes, *nCode));
        stLog.bLongEdgeDuplex = *nCode == kDuplexLongEdge;
        break;
      case kLogSource:
        NameField(&field, FindName(kSourceCodes, *nCode));
        break;
    }
  }
  return stLog;
}
