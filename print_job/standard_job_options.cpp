#include "standard_job_options.h"

#include "owned_settings_table.h"
#include "standard_names.h"
#include "vxfiletool.h"

namespace {

// The settings tool's switch of a parameter ("-md"), from a table of its
// own: the program's shared table is not read from other threads.
std::string SwitchOf(int nParam) {
  OwnedSettingsTable table;
  return table.Get()->pParams[nParam].pszOption;
}

struct Mapper {
  std::vector<SettingPair>* pPairs;
  std::string* pstrError;

  // Adds the pair for an item found for `value` of option pszOption; an
  // unknown value ends the mapping with a message.
  template <typename Entry>
  bool Add(int nParam, const char* pszOption, const std::string& value, const Entry* pEntry) {
    if (value.empty()) return true;
    if (pEntry == nullptr) {
      *pstrError = std::string(pszOption) + "=" + value + " is not a value this printer offers";
      return false;
    }
    pPairs->push_back({SwitchOf(nParam), pEntry->pszItem});
    return true;
  }
};

}  // namespace

bool MapStandardJobOptions(const StandardJobOptions& options, std::vector<SettingPair>* pPairs,
                           std::string* pstrError) {
  Mapper mapper{pPairs, pstrError};
  const std::string strQuality =
      options.nPrintQuality != 0 ? std::to_string(options.nPrintQuality) : "";
  if (!mapper.Add(kParamMediaType, "media-type", options.strMediaType,
                  FindMediaTypeByKeyword(options.strMediaType)) ||
      !mapper.Add(kParamPageSize, options.bBorderless ? "media (borderless)" : "media",
                  options.strMedia, FindPageSizeByPwg(options.strMedia, options.bBorderless)) ||
      !mapper.Add(kParamInputSlot, "media-source", options.strMediaSource,
                  FindMediaSourceByKeyword(options.strMediaSource)) ||
      !mapper.Add(kParamResolution, "print-quality", strQuality,
                  FindQualityByValue(options.nPrintQuality))) {
    return false;
  }
  if (options.nCopies < 1) {
    *pstrError = "copies=" + std::to_string(options.nCopies) + " is not a number of copies";
    return false;
  }
  pPairs->push_back({SwitchOf(kParamCopies), std::to_string(options.nCopies)});
  if (options.eCollate != StandardJobOptions::Collate::kUnset) {
    const bool bCollated = options.eCollate == StandardJobOptions::Collate::kCollated;
    pPairs->push_back({SwitchOf(kParamCollate), bCollated ? "ON" : "OFF"});
  }
  return mapper.Add(kParamMonoColor, "print-color-mode", options.strColorMode,
                    FindColorModeByKeyword(options.strColorMode)) &&
         mapper.Add(kParamDuplex, "sides", options.strSides, FindSidesByKeyword(options.strSides));
}
