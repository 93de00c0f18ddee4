// Writes a model's PPD: the standard options with the items the model
// offers, paper geometry, copies limit, PIN and constraints.
#include "ppd_writer.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "offered_settings.h"
#include "one_sided_media.h"
#include "ppd_info.h"
#include "ppd_labels.h"
#include "private_job.h"
#include "standard_names.h"
#include "vxfiletool.h"

namespace {

constexpr char kVendor[] = "Kelvane";
constexpr char kGroup[] = "General";
constexpr char kDuplexOff[] = "None";

// The PPD option of each offered setting and its kind.
struct PpdOptionKind {
  int nParam;
  const char* pszKeyword;
  const char* pszUi;  // "PickOne" or "Boolean"
};

constexpr PpdOptionKind kPpdOptions[] = {
    {kParamMediaType, kPpdMediaType, "PickOne"}, {kParamPageSize, kPpdPageSize, "PickOne"},
    {kParamInputSlot, kPpdInputSlot, "PickOne"}, {kParamResolution, kPpdQuality, "PickOne"},
    {kParamCollate, kPpdCollate, "Boolean"},     {kParamMonoColor, kPpdColorModel, "PickOne"},
    {kParamDuplex, kPpdDuplex, "PickOne"},       {kParamSkipBlank, kPpdSkipBlank, "PickOne"},
};

struct Choice {
  std::string strItem;     // the settings file's value
  std::string strKeyword;  // the PPD choice
  std::string strLabel;
  std::string strCode;  // PostScript of the choice, empty for most
};

struct Option {
  int nParam;
  std::string strKeyword;
  std::string strUi;
  std::vector<Choice> choices;
  std::string strDefault;  // the default choice's keyword
};

const PpdOptionKind* FindKind(int nParam) {
  for (const PpdOptionKind& kind : kPpdOptions) {
    if (kind.nParam == nParam) return &kind;
  }
  return nullptr;
}

// The PPD choice of an item: its standard name, "True"/"False" for
// collation, the item itself for blank-page skipping; empty when it has none.
std::string PpdChoice(int nParam, const std::string& strItem) {
  const char* pszChoice = nullptr;
  switch (nParam) {
    case kParamPageSize:
      if (const PageSizeName* p = FindPageSizeByItem(strItem)) pszChoice = p->pszPpd;
      break;
    case kParamMediaType:
      if (const ItemKeyword* p = FindMediaTypeByItem(strItem)) pszChoice = PpdChoiceOf(*p);
      break;
    case kParamInputSlot:
      if (const ItemKeyword* p = FindMediaSourceByItem(strItem)) pszChoice = PpdChoiceOf(*p);
      break;
    case kParamResolution:
      if (const QualityName* p = FindQualityByItem(strItem)) pszChoice = p->pszPpd;
      break;
    case kParamMonoColor:
      if (const ItemKeyword* p = FindColorModeByItem(strItem)) pszChoice = p->pszPpd;
      if (pszChoice == nullptr && PrintTwinOf(nParam, strItem) != nullptr) {
        return PpdChoice(nParam, PrintTwinOf(nParam, strItem));
      }
      break;
    case kParamDuplex:
      if (const ItemKeyword* p = FindSidesByItem(strItem)) pszChoice = PpdChoiceOf(*p);
      break;
    case kParamCollate:
      pszChoice = strItem == "ON" ? "True" : strItem == "OFF" ? "False" : nullptr;
      break;
    case kParamSkipBlank:
      return strItem;
    default:
      break;
  }
  return pszChoice != nullptr ? pszChoice : "";
}

// The page setup code of a size, or false when the paper files do not
// describe it.
bool PageSizeCode(const ModelOffer& offer, const std::string& strItem, std::string* pstrCode) {
  auto it = offer.papers.find(strItem);
  if (it == offer.papers.end() || !it->second.bHasPixels || !it->second.bHasDimension) {
    return false;
  }
  *pstrCode = "<</PageSize[" + std::to_string(it->second.nWidth) + " " +
              std::to_string(it->second.nHeight) + "]/ImagingBBox null>>setpagedevice";
  return true;
}

// The choices of an offered setting; items without a standard name, a
// label or (page sizes) paper entries are named on standard error and left
// out.
std::vector<Choice> MakeChoices(const OfferedSetting& setting, const ModelOffer& offer) {
  std::vector<Choice> choices;
  for (const std::string& strItem : setting.items) {
    Choice choice{strItem, PpdChoice(setting.nParam, strItem), "", ""};
    const char* pszLabel = ItemLabel(setting.nParam, strItem);
    if (setting.nParam == kParamPageSize && !PageSizeCode(offer, strItem, &choice.strCode)) {
      std::fprintf(stderr, "page size %s has no paper entries; left out\n", strItem.c_str());
      continue;
    }
    if (choice.strKeyword.empty() || pszLabel == nullptr) {
      std::fprintf(stderr, "%s has no standard name or label; left out\n", strItem.c_str());
      continue;
    }
    choice.strLabel = pszLabel;
    choices.push_back(choice);
  }
  return choices;
}

std::vector<Option> CollectOptions(const ModelOffer& offer) {
  std::vector<Option> options;
  for (const OfferedSetting& setting : OfferedSettings(offer)) {
    const PpdOptionKind* pKind = FindKind(setting.nParam);
    if (pKind == nullptr) continue;
    Option option{setting.nParam, pKind->pszKeyword, pKind->pszUi, MakeChoices(setting, offer), ""};
    // A Boolean option needs both of its choices.
    if (option.choices.empty() || (option.strUi == "Boolean" && option.choices.size() != 2)) {
      continue;
    }
    option.strDefault = option.choices.front().strKeyword;
    for (const Choice& choice : option.choices) {
      if (choice.strItem == setting.strDefault) option.strDefault = choice.strKeyword;
    }
    options.push_back(option);
  }
  return options;
}

void WriteHeader(std::ostream& out, const PpdSource& source) {
  const ModelOffer& offer = *source.pOffer;
  std::string strPcName = offer.strModel.substr(0, 8);
  std::transform(strPcName.begin(), strPcName.end(), strPcName.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  const std::string strName = std::string(kVendor) + " " + offer.strModel;
  out << "*PPD-Adobe: \"4.3\"\n"
      << "*% PPD of the " << offer.strModel << ", made from its function list and paper files.\n"
      << "*FormatVersion: \"4.3\"\n"
      << "*FileVersion: \"1.1\"\n"
      << "*LanguageVersion: English\n"
      << "*LanguageEncoding: ISOLatin1\n"
      << "*PCFileName: \"" << strPcName << ".PPD\"\n"
      << "*Manufacturer: \"" << kVendor << "\"\n"
      << "*Product: \"(" << offer.strModel << ")\"\n"
      << "*ModelName: \"" << strName << "\"\n"
      << "*ShortNickName: \"" << strName << "\"\n"
      << "*NickName: \"" << strName << ", PWG Raster\"\n"
      << "*PSVersion: \"(3010.000) 0\"\n"
      << "*LanguageLevel: \"3\"\n"
      << "*ColorDevice: True\n"
      << "*DefaultColorSpace: RGB\n"
      << "*FileSystem: False\n"
      << "*Throughput: \"1\"\n"
      << "*LandscapeOrientation: Plus90\n"
      << "*TTRasterizer: Type42\n"
      << "*DefaultResolution: " << offer.nDpi << "dpi\n"
      << "*cupsVersion: 2.4\n"
      // The filter makes every copy (pdftopdf then prepares one and says how
      // many to make), so uncollated copies come from pwgfilter's spool.
      << "*cupsManualCopies: False\n"
      << "*cupsMaxCopies: " << offer.nCopiesMax
      << "\n"
      // IPP's job-password carries the PIN of a private job: up to 8 digits.
      << "*cupsJobPassword: \"" << std::string(kPinMaxDigits, '1') << "\"\n"
      << "*cupsFilter2: \"application/vnd.cups-pdf application/vnd.cups-vx-pwg 0 "
      << source.strFilter << "\"\n"
      << "*VXModelName: \"" << offer.strModel << "\"\n";
}

void WriteOption(std::ostream& out, const Option& option, const std::string& strKeyword) {
  out << "*OpenUI *" << strKeyword << "/" << OptionLabel(option.nParam) << ": " << option.strUi
      << "\n"
      << "*OrderDependency: 10 AnySetup *" << strKeyword << "\n"
      << "*Default" << strKeyword << ": " << option.strDefault << "\n";
  for (const Choice& choice : option.choices) {
    out << "*" << strKeyword << " " << choice.strKeyword << "/" << choice.strLabel << ": \""
        << choice.strCode << "\"\n";
  }
  out << "*CloseUI: *" << strKeyword << "\n";
}

// PageRegion repeats PageSize; ImageableArea and PaperDimension describe
// the same sizes.
void WritePaperGeometry(std::ostream& out, const Option& pageSize, const PaperCatalog& papers) {
  WriteOption(out, pageSize, kPpdPageRegion);
  out << "*DefaultImageableArea: " << pageSize.strDefault << "\n";
  for (const Choice& size : pageSize.choices) {
    const PaperEntry& entry = papers.at(size.strItem);
    out << "*ImageableArea " << size.strKeyword << "/" << size.strLabel << ": \"";
    if (entry.bHasArea) {
      out << entry.anArea[0] << " " << entry.anArea[1] << " " << entry.anArea[2] << " "
          << entry.anArea[3];
    } else {
      out << "0 0 " << entry.nWidth << " " << entry.nHeight;
    }
    out << "\"\n";
  }
  out << "*DefaultPaperDimension: " << pageSize.strDefault << "\n";
  for (const Choice& size : pageSize.choices) {
    const PaperEntry& entry = papers.at(size.strItem);
    out << "*PaperDimension " << size.strKeyword << "/" << size.strLabel << ": \"" << entry.nWidth
        << " " << entry.nHeight << "\"\n";
  }
}

const Option* FindOption(const std::vector<Option>& options, int nParam) {
  for (const Option& option : options) {
    if (option.nParam == nParam) return &option;
  }
  return nullptr;
}

const Choice* FindChoiceOfItem(const Option& option, const std::string& strItem) {
  for (const Choice& choice : option.choices) {
    if (choice.strItem == strItem) return &choice;
  }
  return nullptr;
}

bool IsBorderlessSize(const std::string& strItem) {
  const PageSizeName* pName = FindPageSizeByItem(strItem);
  return pName != nullptr && pName->bBorderless;
}

// Sizes printed one-sided: borderless ones and envelopes.
bool IsOneSidedSize(const std::string& strItem) {
  return IsBorderlessSize(strItem) || IsEnvelopeSize(strItem);
}

// The choice a resolver falls back to: the default where it is allowed,
// else the first allowed choice; nullptr when there is none.
template <typename Allowed>
const Choice* FallbackChoice(const Option& option, Allowed allowed) {
  for (const Choice& choice : option.choices) {
    if (choice.strKeyword == option.strDefault && allowed(choice)) return &choice;
  }
  for (const Choice& choice : option.choices) {
    if (allowed(choice)) return &choice;
  }
  return nullptr;
}

// One constraint of two-sided printing against a choice of another option,
// with a resolver that prints one side and, should Duplex be the option the
// user just chose, takes back the other choice.
void WriteOneSidedConstraint(std::ostream& out, const std::string& strOption,
                             const Choice& excluded, const Choice& fallback) {
  const std::string strName = "OneSided." + excluded.strKeyword;
  out << "*cupsUIConstraints " << strName << ": \"*" << kPpdDuplex << " *" << strOption << " "
      << excluded.strKeyword << "\"\n"
      << "*cupsUIResolver " << strName << ": \"*" << kPpdDuplex << " " << kDuplexOff << " *"
      << strOption << " " << fallback.strKeyword << "\"\n";
}

// The same paper with margins, where the PPD offers it; nullptr for a size
// that is not borderless.
const Choice* PlainTwin(const Option& pageSize, const Choice& borderless) {
  if (!IsBorderlessSize(borderless.strItem)) return nullptr;
  const PageSizeName* pName = FindPageSizeByItem(borderless.strItem);
  const PageSizeName* pTwin = pName != nullptr ? FindPageSizeByPwg(pName->pszPwg, false) : nullptr;
  return pTwin != nullptr ? FindChoiceOfItem(pageSize, pTwin->pszItem) : nullptr;
}

// Two-sided printing is not offered on borderless sizes (the resolver takes
// the same paper with margins, or the default size), envelope sizes (the
// resolver takes the default size, or the first that prints two-sided) or
// envelope media types (the default media type, or the first that is not
// one). The resolvers turn two-sided printing off first, so libcups keeps
// the paper and prints one-sided.
void WriteConstraints(std::ostream& out, const std::vector<Option>& options) {
  const Option* pDuplex = FindOption(options, kParamDuplex);
  if (pDuplex == nullptr || pDuplex->choices.size() < 2 ||
      FindChoiceOfItem(*pDuplex, kDuplexOff) == nullptr) {
    return;
  }
  const std::pair<int, bool (*)(const std::string&)> excluded[] = {
      {kParamPageSize, IsOneSidedSize}, {kParamMediaType, IsEnvelopeMediaType}};
  for (const auto& [nParam, IsExcluded] : excluded) {
    const Option* pOption = FindOption(options, nParam);
    if (pOption == nullptr) continue;
    const Choice* pFallback = FallbackChoice(
        *pOption, [IsExcluded = IsExcluded](const Choice& c) { return !IsExcluded(c.strItem); });
    if (pFallback == nullptr) continue;
    for (const Choice& choice : pOption->choices) {
      if (!IsExcluded(choice.strItem)) continue;
      const Choice* pTwin = nParam == kParamPageSize ? PlainTwin(*pOption, choice) : nullptr;
      WriteOneSidedConstraint(out, pOption->strKeyword, choice, pTwin ? *pTwin : *pFallback);
    }
  }
}

}  // namespace

int WritePpd(std::ostream& out, const PpdSource& source) {
  const std::vector<Option> options = CollectOptions(*source.pOffer);
  WriteHeader(out, source);
  out << "*OpenGroup: " << kGroup << "/" << kGroup << "\n";
  for (const Option& option : options) WriteOption(out, option, option.strKeyword);
  out << "*CloseGroup: " << kGroup << "\n";
  const Option* pPageSize = FindOption(options, kParamPageSize);
  if (pPageSize != nullptr) WritePaperGeometry(out, *pPageSize, source.pOffer->papers);
  WriteConstraints(out, options);
  out << "*% End of the PPD of the " << source.pOffer->strModel << "\n";
  return pPageSize != nullptr ? static_cast<int>(pPageSize->choices.size()) : 0;
}
