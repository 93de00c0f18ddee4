// The PPD generator's table of option names and item labels.
#include "ppd_labels.h"

#include "vxfiletool.h"

namespace {

struct OptionText {
  int nParam;
  const char* pszLabel;
};

constexpr OptionText kOptionLabels[] = {
    {kParamMediaType, "Media Type"},   {kParamPageSize, "Paper Size"},
    {kParamInputSlot, "Paper Source"}, {kParamResolution, "Print Quality"},
    {kParamCollate, "Collate Copies"}, {kParamMonoColor, "Color Mode"},
    {kParamDuplex, "Two-Sided"},       {kParamSkipBlank, "Skip Blank Pages"},
};

struct ItemText {
  int nParam;
  const char* pszItem;
  const char* pszLabel;
};

constexpr ItemText kItemLabels[] = {
    {kParamMediaType, "Plain", "Plain Paper"},
    {kParamMediaType, "Thin", "Thin Paper"},
    {kParamMediaType, "Thick", "Thick Paper"},
    {kParamMediaType, "Thicker", "Extra Thick Paper"},
    {kParamMediaType, "BOND", "Bond Paper"},
    {kParamMediaType, "Recycled", "Recycled Paper"},
    {kParamMediaType, "Env", "Envelope"},
    {kParamMediaType, "EnvThin", "Thin Envelope"},
    {kParamMediaType, "EnvThick", "Thick Envelope"},
    {kParamMediaType, "PostCard", "Postcard"},
    {kParamMediaType, "Label", "Labels"},
    {kParamMediaType, "Glossy", "Glossy Photo Paper"},
    {kParamMediaType, "Inkjet", "Inkjet Paper"},
    {kParamMediaType, "IJHagakiCom", "Japanese Postcard, Inkjet, Message Side"},
    {kParamMediaType, "GlossyHagakiCom", "Japanese Postcard, Glossy, Message Side"},
    {kParamMediaType, "PlainHagakiCom", "Japanese Postcard, Plain, Message Side"},
    {kParamMediaType, "IJHagakiAddr", "Japanese Postcard, Inkjet, Address Side"},
    {kParamMediaType, "GlossyHagakiAddr", "Japanese Postcard, Glossy, Address Side"},
    {kParamMediaType, "PlainHagakiAddr", "Japanese Postcard, Plain, Address Side"},

    {kParamPageSize, "A3", "A3"},
    {kParamPageSize, "VxA3_B_B", "A3 Borderless"},
    {kParamPageSize, "B4_S", "B4 (JIS)"},
    {kParamPageSize, "Tabloid_S", "Tabloid (11 x 17 in)"},
    {kParamPageSize, "VxLedger_B_B", "Tabloid (11 x 17 in) Borderless"},
    {kParamPageSize, "A4", "A4"},
    {kParamPageSize, "VxA4_B", "A4 Borderless"},
    {kParamPageSize, "Letter", "US Letter"},
    {kParamPageSize, "VxLetter_B", "US Letter Borderless"},
    {kParamPageSize, "Legal", "US Legal"},
    {kParamPageSize, "Executive", "Executive"},
    {kParamPageSize, "A5", "A5"},
    {kParamPageSize, "A6", "A6"},
    {kParamPageSize, "VxA6_B", "A6 Borderless"},
    {kParamPageSize, "ISOB5", "B5 (ISO)"},
    {kParamPageSize, "JISB5", "B5 (JIS)"},
    {kParamPageSize, "JISB6", "B6 (JIS)"},
    {kParamPageSize, "VxPostC4x6_S", "4 x 6 in"},
    {kParamPageSize, "VxPostC4x6_B", "4 x 6 in Borderless"},
    {kParamPageSize, "VxIndexC5x8_S", "5 x 8 in"},
    {kParamPageSize, "VxIndexC5x8_B", "5 x 8 in Borderless"},
    {kParamPageSize, "VxPhotoL_S", "Photo L (3.5 x 5 in)"},
    {kParamPageSize, "VxPhotoL_B", "Photo L (3.5 x 5 in) Borderless"},
    {kParamPageSize, "VxPhoto2L_S", "Photo 2L (5 x 7 in)"},
    {kParamPageSize, "VxPhoto2L_B", "Photo 2L (5 x 7 in) Borderless"},
    {kParamPageSize, "Postcard", "Japanese Postcard"},
    {kParamPageSize, "VxHagaki_B", "Japanese Postcard Borderless"},
    {kParamPageSize, "DoublePostcardRotated", "Japanese Double Postcard, Landscape"},
    {kParamPageSize, "EnvDL", "Envelope DL"},
    {kParamPageSize, "EnvC5", "Envelope C5"},
    {kParamPageSize, "Env10", "Envelope #10"},
    {kParamPageSize, "EnvMonarch", "Envelope Monarch"},
    {kParamPageSize, "Vx3x5", "3 x 5 in"},
    {kParamPageSize, "FanFoldGermanLegal", "Foolscap (8.5 x 13 in)"},
    {kParamPageSize, "EnvYou4", "Envelope You 4"},
    {kParamPageSize, "EnvChou3", "Envelope Chou 3"},
    {kParamPageSize, "EnvChou4", "Envelope Chou 4"},
    {kParamPageSize, "EnvYou2", "Envelope You 2 (C6)"},
    {kParamPageSize, "210x270mm", "210 x 270 mm"},
    {kParamPageSize, "195x270mm", "16K (195 x 270 mm)"},
    {kParamPageSize, "MexicanLegal", "Mexican Legal (8.5 x 13.4 in)"},
    {kParamPageSize, "IndianLegal", "Indian Legal (215 x 345 mm)"},

    {kParamInputSlot, "AutoSelect", "Automatic"},
    {kParamInputSlot, "Tray1", "Tray 1"},
    {kParamInputSlot, "Tray2", "Tray 2"},
    {kParamInputSlot, "Tray3", "Tray 3"},
    {kParamInputSlot, "Tray4", "Tray 4"},
    {kParamInputSlot, "Tray5", "Tray 5"},
    {kParamInputSlot, "MPTray", "Multipurpose Tray"},
    {kParamInputSlot, "Manual", "Manual Feed"},

    {kParamResolution, "Draft", "Draft"},
    {kParamResolution, "Normal", "Normal"},
    {kParamResolution, "Fine", "High"},

    {kParamCollate, "OFF", "Off"},
    {kParamCollate, "ON", "On"},

    {kParamMonoColor, "FullColor", "Color"},
    {kParamMonoColor, "Auto", "Color"},  // offered where the model has no FullColor
    {kParamMonoColor, "Mono", "Grayscale"},

    {kParamDuplex, "None", "Off"},
    {kParamDuplex, "DuplexNoTumble", "Long-Edge Binding"},
    {kParamDuplex, "DuplexTumble", "Short-Edge Binding"},

    {kParamSkipBlank, "OFF", "Off"},
    {kParamSkipBlank, "ON", "On"},
};

}  // namespace

const char* OptionLabel(int nParam) {
  for (const OptionText& text : kOptionLabels) {
    if (text.nParam == nParam) return text.pszLabel;
  }
  return nullptr;
}

const char* ItemLabel(int nParam, std::string_view item) {
  for (const ItemText& text : kItemLabels) {
    if (text.nParam == nParam && item == text.pszItem) return text.pszLabel;
  }
  return nullptr;
}
