// The PPD generator's table of option names and item labels; the PageSize
// labels are the paper facts'.
#include "ppd_labels.h"

#include "paper_facts.h"
#include "vxfiletool.h"

namespace {

// Maps parameter numbers to the texts a PPD shows people. OptionLabel looks up an option's name,
// and ItemLabel looks up an item's label by parameter and item. Page sizes are the exception:
// their labels come from the paper facts through FindPaperFactByItem rather than from this file's
// table. Both functions scan linearly, return the first match, and give nullptr for anything the
// tables lack. The PPD writer leaves an item out when it gets nullptr.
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

// Entries match on both parameter and exact, case-sensitive item. Because of that, the same item
// name, such as "OFF" under collation and blank-page skipping, can appear under two parameters
// without clashing. PageSize items never appear here.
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

// An unlisted parameter gives nullptr.
const char* OptionLabel(int nParam) {
  for (const OptionText& text : kOptionLabels) {
    if (text.nParam == nParam) return text.pszLabel;
  }
  return nullptr;
}

const char* ItemLabel(int nParam, std::string_view item) {
  // A page size unknown to the paper facts gives nullptr even if a table entry existed.
  if (nParam == kParamPageSize) {
    const PaperFact* pFact = FindPaperFactByItem(item);
    return pFact != nullptr ? pFact->pszPpdLabel : nullptr;
  }
  for (const ItemText& text : kItemLabels) {
    // Comparing the string_view with the C string compares contents, not pointers, so "Plain"
    // matches the "Plain" entry wherever the caller's text lives.
    if (text.nParam == nParam && item == text.pszItem) return text.pszLabel;
  }
  return nullptr;
}
