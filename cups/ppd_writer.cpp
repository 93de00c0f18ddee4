#include "ppd_writer.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr char kVendor[] = "Kelvane";

// Texts shown for each option, by settings file keyword, and the group it is
// shown in.
struct OptionText {
  const char* pszKeyword;
  const char* pszLabel;
  const char* pszGroup;
};

constexpr OptionText kOptionTexts[] = {
    {"MediaType", "Media Type", "General"},
    {"PageSize", "Page Size", "General"},
    {"InputSlot", "Paper Source", "General"},
    {"VXResolution", "Print Quality", "General"},
    {"Collate", "Collate", "General"},
    {"VXReverse", "Reverse Order", "General"},
    {"VXMonoColor", "Color Mode", "General"},
    {"VXColorMatching", "Color Matching", "Color"},
    {"VXGray", "Grayscale Printing", "Color"},
    {"VXEnhanceBlkPrt", "Enhance Black Printing", "Color"},
    {"TonerSaveMode", "Toner Save Mode", "General"},
    {"VXImproveOutput", "Improve Output", "General"},
    {"Brightness", "Brightness", "Color"},
    {"Contrast", "Contrast", "Color"},
    {"RedKey", "Red", "Color"},
    {"GreenKey", "Green", "Color"},
    {"BlueKey", "Blue", "Color"},
    {"Saturation", "Saturation", "Color"},
    {"VXDuplex", "Two-Sided", "General"},
    {"VXSkipBlank", "Skip Blank Pages", "General"},
};

constexpr const char* kGroups[] = {"General", "Color"};

// Items that two-sided printing excludes: envelope media. Borderless page
// sizes (a "_B" in the value, the rule of the filter's paper table) are
// excluded as well.
constexpr const char* kSingleSidedMedia[] = {"Env", "EnvThin", "EnvThick"};
constexpr const char* kTwoSidedChoices[] = {"DuplexTumble", "DuplexNoTumble"};

// The choices of one option: keyword and label.
struct Choice {
  std::string strKeyword;
  std::string strLabel;
  std::string strCode;  // PostScript of the choice, empty for most
};

struct Option {
  int nParam;
  std::string strKeyword;
  std::string strLabel;
  std::string strGroup;
  std::vector<Choice> choices;
  std::string strDefault;
};

const OptionText* FindText(const char* pszKeyword) {
  for (const OptionText& text : kOptionTexts) {
    if (std::strcmp(text.pszKeyword, pszKeyword) == 0) return &text;
  }
  return nullptr;
}

bool IsBorderless(const std::string& strPageSize) {
  return strPageSize.find("_B") != std::string::npos;
}

// Enabled items of a list parameter, the first of each value only (two items
// may share a value; the settings tool only ever selects the first).
std::vector<Choice> ListChoices(const Param& param) {
  std::vector<Choice> choices;
  std::set<std::string> seen;
  for (int i = 0; i < param.nItemCount && i < kMaxItems; ++i) {
    const std::string strValue = param.ppszItemValue[i];
    if (!seen.insert(strValue).second) continue;
    if (param.anEnabled[i] != 1) continue;
    choices.push_back({strValue, param.ppszItemLabel[i], ""});
  }
  return choices;
}

std::vector<Choice> NumberChoices(const Param& param) {
  std::vector<Choice> choices;
  for (int n = param.nMin; n <= param.nMax; ++n) {
    choices.push_back({std::to_string(n), std::to_string(n), ""});
  }
  return choices;
}

// Page sizes keep only those that the paper files describe.
std::vector<Choice> KeepDescribedSizes(const std::vector<Choice>& sizes,
                                       const PaperCatalog& papers) {
  std::vector<Choice> kept;
  for (const Choice& size : sizes) {
    auto it = papers.find(size.strKeyword);
    if (it != papers.end() && it->second.bHasPixels && it->second.bHasDimension) {
      kept.push_back(size);
      kept.back().strCode = "<</PageSize[" + std::to_string(it->second.nWidth) + " " +
                            std::to_string(it->second.nHeight) +
                            "]/ImagingBBox null>>setpagedevice";
    } else {
      std::fprintf(stderr, "page size %s has no paper entries; left out\n",
                   size.strKeyword.c_str());
    }
  }
  return kept;
}

// The settings file's value where it is one of the choices, else the first.
std::string PickDefault(const Param& param, const std::vector<Choice>& choices, bool bNumeric) {
  std::string strCurrent;
  if (bNumeric) {
    strCurrent = std::to_string(param.nValue);
  } else if (param.nIndex >= 0 && param.nIndex < param.nItemCount) {
    strCurrent = param.ppszItemValue[param.nIndex];
  }
  for (const Choice& choice : choices) {
    if (choice.strKeyword == strCurrent) return strCurrent;
  }
  return choices.front().strKeyword;
}

std::vector<Option> CollectOptions(const PpdSource& source) {
  std::vector<Option> options;
  const RcInfo& table = *source.pTable;
  for (int nParam = 0; nParam < table.nParamCount; ++nParam) {
    const Param& param = table.pParams[nParam];
    const OptionText* pText = FindText(param.pszName);
    if (param.pszOption == nullptr || nParam == kParamCopies || pText == nullptr) continue;
    const bool bNumeric = IsNumericParam(nParam);
    std::vector<Choice> choices = bNumeric ? NumberChoices(param) : ListChoices(param);
    if (nParam == kParamPageSize) choices = KeepDescribedSizes(choices, *source.pPapers);
    if (choices.empty()) continue;
    options.push_back({nParam, param.pszName, pText->pszLabel, pText->pszGroup, choices,
                       PickDefault(param, choices, bNumeric)});
  }
  return options;
}

void WriteHeader(std::ostream& out, const PpdSource& source) {
  std::string strPcName = source.strModel.substr(0, 8);
  std::transform(strPcName.begin(), strPcName.end(), strPcName.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  const std::string strName = std::string(kVendor) + " " + source.strModel;
  out << "*PPD-Adobe: \"4.3\"\n"
      << "*% PPD of the " << source.strModel << ", made from its function list and paper files.\n"
      << "*FormatVersion: \"4.3\"\n"
      << "*FileVersion: \"1.0\"\n"
      << "*LanguageVersion: English\n"
      << "*LanguageEncoding: ISOLatin1\n"
      << "*PCFileName: \"" << strPcName << ".PPD\"\n"
      << "*Manufacturer: \"" << kVendor << "\"\n"
      << "*Product: \"(" << source.strModel << ")\"\n"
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
      << "*DefaultResolution: 300dpi\n"
      << "*cupsVersion: 2.4\n"
      << "*cupsManualCopies: True\n"
      << "*cupsFilter2: \"application/pdf application/vnd.cups-vx-pwg 0 " << source.strFilter
      << "\"\n"
      << "*cupsFilter2: \"application/postscript application/vnd.cups-vx-pwg 0 " << source.strFilter
      << "\"\n"
      << "*VXModelName: \"" << source.strModel << "\"\n";
}

void WriteOption(std::ostream& out, const Option& option, const char* pszKeyword) {
  out << "*OpenUI *" << pszKeyword << "/" << option.strLabel << ": PickOne\n"
      << "*OrderDependency: 10 AnySetup *" << pszKeyword << "\n"
      << "*Default" << pszKeyword << ": " << option.strDefault << "\n";
  for (const Choice& choice : option.choices) {
    out << "*" << pszKeyword << " " << choice.strKeyword << "/" << choice.strLabel << ": \""
        << choice.strCode << "\"\n";
  }
  out << "*CloseUI: *" << pszKeyword << "\n";
}

// PageRegion repeats PageSize; ImageableArea and PaperDimension describe
// the same sizes.
void WritePaperGeometry(std::ostream& out, const Option& pageSize, const PaperCatalog& papers) {
  Option region = pageSize;
  WriteOption(out, region, "PageRegion");
  out << "*DefaultImageableArea: " << pageSize.strDefault << "\n";
  for (const Choice& size : pageSize.choices) {
    const PaperEntry& entry = papers.at(size.strKeyword);
    const int* an = entry.anArea;
    if (entry.bHasArea) {
      out << "*ImageableArea " << size.strKeyword << "/" << size.strLabel << ": \"" << an[0] << " "
          << an[1] << " " << an[2] << " " << an[3] << "\"\n";
    } else {
      out << "*ImageableArea " << size.strKeyword << "/" << size.strLabel << ": \"0 0 "
          << entry.nWidth << " " << entry.nHeight << "\"\n";
    }
  }
  out << "*DefaultPaperDimension: " << pageSize.strDefault << "\n";
  for (const Choice& size : pageSize.choices) {
    const PaperEntry& entry = papers.at(size.strKeyword);
    out << "*PaperDimension " << size.strKeyword << "/" << size.strLabel << ": \"" << entry.nWidth
        << " " << entry.nHeight << "\"\n";
  }
}

// The PIN of a private job: off, or 4 to 8 digits typed by the user
// ("-o VXHoldKey=Custom.1234").
void WriteHoldKeyOption(std::ostream& out) {
  out << "*OpenUI *VXHoldKey/Private Job PIN: PickOne\n"
      << "*OrderDependency: 10 AnySetup *VXHoldKey\n"
      << "*DefaultVXHoldKey: None\n"
      << "*VXHoldKey None/Off: \"\"\n"
      << "*CloseUI: *VXHoldKey\n"
      << "*CustomVXHoldKey True/PIN: \"\"\n"
      << "*ParamCustomVXHoldKey Key/PIN: 1 passcode 4 8\n";
}

const Option* FindOption(const std::vector<Option>& options, int nParam) {
  for (const Option& option : options) {
    if (option.nParam == nParam) return &option;
  }
  return nullptr;
}

void WriteConstraintPair(std::ostream& out, const std::string& strA, const std::string& strAChoice,
                         const std::string& strB, const std::string& strBChoice) {
  out << "*UIConstraints: *" << strA << " " << strAChoice << " *" << strB << " " << strBChoice
      << "\n"
      << "*UIConstraints: *" << strB << " " << strBChoice << " *" << strA << " " << strAChoice
      << "\n";
}

bool HasChoice(const Option& option, const std::string& strKeyword) {
  for (const Choice& choice : option.choices) {
    if (choice.strKeyword == strKeyword) return true;
  }
  return false;
}

// Two-sided printing is not offered on borderless sizes or envelopes.
void WriteConstraints(std::ostream& out, const std::vector<Option>& options) {
  const Option* pDuplex = FindOption(options, kParamDuplex);
  if (pDuplex == nullptr) return;
  const Option* pSize = FindOption(options, kParamPageSize);
  const Option* pMedia = FindOption(options, kParamMediaType);
  for (const char* pszTwoSided : kTwoSidedChoices) {
    if (!HasChoice(*pDuplex, pszTwoSided)) continue;
    for (const Choice& size : pSize ? pSize->choices : std::vector<Choice>()) {
      if (IsBorderless(size.strKeyword)) {
        WriteConstraintPair(out, "VXDuplex", pszTwoSided, "PageSize", size.strKeyword);
      }
    }
    for (const char* pszMedia : kSingleSidedMedia) {
      if (pMedia != nullptr && HasChoice(*pMedia, pszMedia)) {
        WriteConstraintPair(out, "VXDuplex", pszTwoSided, "MediaType", pszMedia);
      }
    }
  }
}

}  // namespace

int WritePpd(std::ostream& out, const PpdSource& source) {
  const std::vector<Option> options = CollectOptions(source);
  WriteHeader(out, source);
  const Option* pPageSize = FindOption(options, kParamPageSize);
  for (const char* pszGroup : kGroups) {
    out << "*OpenGroup: " << pszGroup << "/" << pszGroup << "\n";
    for (const Option& option : options) {
      if (option.strGroup == pszGroup) WriteOption(out, option, option.strKeyword.c_str());
    }
    if (std::strcmp(pszGroup, kGroups[0]) == 0) WriteHoldKeyOption(out);
    out << "*CloseGroup: " << pszGroup << "\n";
  }
  if (pPageSize != nullptr) WritePaperGeometry(out, *pPageSize, *source.pPapers);
  WriteConstraints(out, options);
  out << "*% End of the PPD of the " << source.strModel << "\n";
  return pPageSize != nullptr ? static_cast<int>(pPageSize->choices.size()) : 0;
}
