// The job setting log code: "I000" "4" "0" "3611", then media (8 hex digits),
// quality, paper, colour, duplex and paper source (4 hex digits each). The
// tables below map each field's code back to the settings table's items; a
// code that the filter can produce from several items names all of them.
#include "setting_log_decode.h"

#include <optional>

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

// PageSize, papers with margins: the inner value, or its replacement code.
constexpr CodeName kPaperCodes[] = {
    {0x001, "Letter"},
    {0x003, "Tabloid_S"},
    {0x005, "Legal"},
    {0x007, "Executive"},
    {0x008, "A3"},
    {0x009, "A4"},
    {0x00B, "A5"},
    {0x00C, "B4_S"},
    {0x00D, "JISB5"},
    {0x00E, "FanFoldGermanLegal"},
    {0x014, "Env10"},
    {0x01B, "EnvDL"},
    {0x01C, "EnvC5"},
    {0x022, "ISOB5"},
    {0x025, "EnvMonarch"},
    {0x02B, "Postcard"},
    {0x046, "A6"},
    {0x049, "EnvChou3"},
    {0x04A, "EnvChou4"},
    {0x052, "DoublePostcardRotated"},
    {0x058, "JISB6"},
    {0x05B, "EnvYou4"},
    {0x105, "Vx3x5"},
    {0x109, "VxPostC4x6_S"},
    {0x10A, "VxIndexC5x8_S"},
    {0x10C, "195x270mm"},
    {0x10E, "210x270mm"},
    {0x110, "VxPhotoL_S"},
    {0x111, "VxPhoto2L_S"},
    {0x132, "EnvYou2"},
    {0x135, "MexicanLegal"},
    {0x136, "IndianLegal"},
};

// PageSize, borderless papers.
constexpr CodeName kBorderlessPaperCodes[] = {
    {0x112, "VxA4_B"},       {0x113, "VxA3_B_B, VxLedger_B_B or VxLetter_B"},
    {0x114, "VxA6_B"},       {0x115, "VxHagaki_B"},
    {0x116, "VxPhotoL_B"},   {0x117, "VxPhoto2L_B"},
    {0x118, "VxPostC4x6_B"}, {0x119, "VxIndexC5x8_B"},
};

// Papers that the filter always prints turned by 180 degrees.
constexpr uint32_t kTurnedPaperCodes[] = {0x049, 0x04A};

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

void NamePaper(LogField* pField, uint32_t nCode, JobSettingLog* pLog) {
  if (const char* pszItems = FindName(kBorderlessPaperCodes, nCode)) {
    NameField(pField, pszItems);
    pField->items += " (borderless)";
    pLog->bBorderless = true;
    return;
  }
  NameField(pField, FindName(kPaperCodes, nCode));
  for (uint32_t nTurned : kTurnedPaperCodes) {
    if (nCode == nTurned) pLog->bTurnedPaper = true;
  }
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
