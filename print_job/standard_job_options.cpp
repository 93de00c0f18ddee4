// Standard job options checked against a model's offer and turned into
// settings-tool pairs, with refusals in the words of the people who print.
#include "standard_job_options.h"

#include "offered_settings.h"
#include "owned_settings_table.h"
#include "standard_names.h"
#include "vxfiletool.h"

namespace {

struct SettingName {
  int nParam;
  const char* pszWhat;
};

constexpr SettingName kSettingNames[] = {
    {kParamMediaType, "media type"},         {kParamPageSize, "paper size"},
    {kParamInputSlot, "paper source"},       {kParamResolution, "print quality"},
    {kParamCopies, "number of copies"},      {kParamCollate, "collation setting"},
    {kParamMonoColor, "colour mode"},        {kParamDuplex, "two-sided setting"},
    {kParamSkipBlank, "blank-page setting"},
};

// The settings tool's switch of a parameter ("-md"), from a table of its
// own, made once and only read afterwards: the program's shared table is
// not read from other threads.
std::string SwitchOf(int nParam) {
  static OwnedSettingsTable table;
  return table.Get()->pParams[nParam].pszOption;
}

struct Mapper {
  const ModelOffer* pOffer;
  std::vector<SettingPair>* pPairs;
  std::string* pstrError;

  bool Refuse(const std::string& strAsked, int nParam) const {
    *pstrError = Refusal(strAsked, nParam, pOffer->strModel);
    return false;
  }

  // Adds the pair of an item, or of the item that prints as it does where
  // the offer enables only that one; refuses it when the offer enables
  // neither.
  bool AddItem(int nParam, const std::string& strAsked, const char* pszItem) {
    if (!ListOfferOf(*pOffer, nParam)->Offers(pszItem)) {
      const char* pszTwin = PrintTwinOf(nParam, pszItem);
      if (pszTwin == nullptr || !ListOfferOf(*pOffer, nParam)->Offers(pszTwin)) {
        return Refuse(strAsked, nParam);
      }
      pszItem = pszTwin;
    }
    pPairs->push_back({SwitchOf(nParam), pszItem, strAsked});
    return true;
  }

  // Adds the pair for an item found for `value` of option pszOption; an
  // unknown value ends the mapping with a message.
  template <typename Entry>
  bool Add(int nParam, const std::string& strOption, const std::string& value,
           const Entry* pEntry) {
    if (value.empty()) return true;
    const std::string strAsked = strOption + "=" + value;
    if (pEntry == nullptr) return Refuse(strAsked, nParam);
    return AddItem(nParam, strAsked, pEntry->pszItem);
  }

  bool AddCopies(int nCopies) {
    const std::string strAsked = "copies=" + std::to_string(nCopies);
    if (nCopies < 1) {
      *pstrError = strAsked + " is not a number of copies";
      return false;
    }
    if (nCopies < pOffer->nCopiesMin || nCopies > pOffer->nCopiesMax) {
      *pstrError = strAsked + " is more than the " + pOffer->strModel + " makes of one job (" +
                   std::to_string(pOffer->nCopiesMin) + " to " +
                   std::to_string(pOffer->nCopiesMax) + ")";
      return false;
    }
    pPairs->push_back({SwitchOf(kParamCopies), std::to_string(nCopies), strAsked});
    return true;
  }

  bool AddCollate(StandardJobOptions::Collate eCollate) {
    if (eCollate == StandardJobOptions::Collate::kUnset) return true;
    const bool bCollated = eCollate == StandardJobOptions::Collate::kCollated;
    return AddItem(kParamCollate, bCollated ? "collate=true" : "collate=false",
                   bCollated ? "ON" : "OFF");
  }

  bool Map(const StandardJobOptions& options) {
    const std::string strQuality =
        options.nPrintQuality != 0 ? std::to_string(options.nPrintQuality) : "";
    const std::string strMediaOption = options.bBorderless ? "media (borderless)" : "media";
    return Add(kParamMediaType, "media-type", options.strMediaType,
               FindMediaTypeByKeyword(options.strMediaType)) &&
           Add(kParamPageSize, strMediaOption, options.strMedia,
               FindPageSizeByPwg(options.strMedia, options.bBorderless)) &&
           Add(kParamInputSlot, "media-source", options.strMediaSource,
               FindMediaSourceByKeyword(options.strMediaSource)) &&
           Add(kParamResolution, "print-quality", strQuality,
               FindQualityByValue(options.nPrintQuality)) &&
           AddCopies(options.nCopies) && AddCollate(options.eCollate) &&
           Add(kParamMonoColor, "print-color-mode", options.strColorMode,
               FindColorModeByKeyword(options.strColorMode)) &&
           Add(kParamDuplex, "sides", options.strSides, FindSidesByKeyword(options.strSides)) &&
           (options.strSkipBlank.empty() ||
            AddItem(kParamSkipBlank, "VXSkipBlank=" + options.strSkipBlank,
                    options.strSkipBlank.c_str()));
  }
};

}  // namespace

bool MapStandardJobOptions(const StandardJobOptions& options, const ModelOffer& offer,
                           std::vector<SettingPair>* pPairs, std::string* pstrError) {
  Mapper mapper{&offer, pPairs, pstrError};
  return mapper.Map(options);
}

const char* SettingWhat(int nParam) {
  for (const SettingName& name : kSettingNames) {
    if (name.nParam == nParam) return name.pszWhat;
  }
  return "setting";
}

std::string Refusal(const std::string& strAsked, int nParam, const std::string& strModel) {
  return strAsked + " is not a " + SettingWhat(nParam) + " of the " + strModel;
}
