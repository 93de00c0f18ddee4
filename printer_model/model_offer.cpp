// Reads what a model offers from its function list, settings file and paper
// files, with a settings table of its own.
#include "model_offer.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <memory>

#include "function_list.h"
#include "owned_settings_table.h"
#include "vxfiletool.h"

namespace {

// The longest accepted model name: kNameSize less one, which gives the header's limit of 31
// characters.
constexpr size_t kModelNameMax = kNameSize - 1;

ListOffer EnabledItems(const Param& param) {
  ListOffer offer;
  // The count is clamped to kMaxItems so the item arrays are never read past their end.
  const int nCount = std::min<int>(param.nItemCount, kMaxItems);
  for (int i = 0; i < nCount; ++i) {
    const std::string strItem = param.ppszItemValue[i];
    // Disabled items and repeats of an earlier item are skipped. The table's order is kept.
    if (param.anEnabled[i] != 0 && !offer.Offers(strItem)) offer.items.push_back(strItem);
  }
  // The settings file's index is used only when it is in range and enabled. Otherwise the first
  // enabled item is the default, or an empty string when none is enabled. Example: index 2 is
  // disabled and items {A, C} are enabled, so the default is A.
  if (param.nIndex >= 0 && param.nIndex < nCount && param.anEnabled[param.nIndex] != 0) {
    offer.strDefault = param.ppszItemValue[param.nIndex];
  } else if (!offer.items.empty()) {
    offer.strDefault = offer.items.front();
  }
  return offer;
}

bool IsModelName(const std::string& strName) {
  // Only letters, digits, '-' and '_' pass, so no '/' or '.' can enter a path built from the name.
  // This also rejects readdir's "." and "..".
  if (strName.empty() || strName.size() > kModelNameMax) return false;
  return std::all_of(strName.begin(), strName.end(),
                     [](unsigned char c) { return std::isalnum(c) != 0 || c == '-' || c == '_'; });
}

}  // namespace

bool ListOffer::Offers(const std::string& strItem) const {
  return std::find(items.begin(), items.end(), strItem) != items.end();
}

bool ReadModelOffer(const std::string& strPrintersDir, const std::string& strModel,
                    ModelOffer* pOffer, std::string* pstrError) {
  // ReadModelOfferFrom refuses a model name unfit for a path before any
  // file is opened.
  return ReadModelOfferFrom(strPrintersDir + strModel + "/inf/", strModel, pOffer, pstrError);
}

const ListOffer* ListOfferOf(const ModelOffer& offer, int nParam) {
  // Forwards to the non-const overload and returns its result as const, so nothing is written
  // through it.
  return ListOfferOf(const_cast<ModelOffer*>(&offer), nParam);
}

ListOffer* ListOfferOf(ModelOffer* pOffer, int nParam) {
  switch (nParam) {
    case kParamMediaType:
      return &pOffer->mediaTypes;
    case kParamPageSize:
      return &pOffer->pageSizes;
    case kParamInputSlot:
      return &pOffer->inputSlots;
    case kParamResolution:
      return &pOffer->resolutions;
    case kParamCollate:
      return &pOffer->collate;
    case kParamMonoColor:
      return &pOffer->colorModes;
    case kParamDuplex:
      return &pOffer->duplex;
    case kParamSkipBlank:
      return &pOffer->skipBlank;
    default:
      return nullptr;
  }
}

bool ReadModelOfferFrom(const std::string& strInfDir, const std::string& strModel,
                        ModelOffer* pOffer, std::string* pstrError) {
  // The name is checked before any path is built from it.
  if (!IsModelName(strModel)) {
    *pstrError = "invalid model name \"" + strModel + "\"";
    return false;
  }
  pOffer->strModel = strModel;
  pOffer->strInfDir = strInfDir;
  const std::string strFunctions = pOffer->strInfDir + "vx" + strModel + "func";
  const std::string strSettings = pOffer->strInfDir + "vx" + strModel + "rc";
  OwnedSettingsTable table;
  if (ReadFunctionList(strFunctions.c_str(), table.Get()) != 0) {
    *pstrError = "cannot read " + strFunctions;
    return false;
  }
  if (ReadRcFile(strSettings.c_str(), table.Get()) != 0) {
    *pstrError = "cannot read " + strSettings;
    return false;
  }
  const Param* pParams = table.Get()->pParams;
  for (int nParam : kOfferedListParams) {
    *ListOfferOf(pOffer, nParam) = EnabledItems(pParams[nParam]);
  }
  const Param& copies = pParams[kParamCopies];
  // The minimum is at least 1 and the maximum never falls below it. Example: nMin 0 and nMax 0
  // give the range 1 to 1.
  pOffer->nCopiesMin = std::max<int>(1, copies.nMin);
  pOffer->nCopiesMax = std::max<int>(pOffer->nCopiesMin, copies.nMax);
  if (!ReadPaperCatalog(pOffer->strInfDir, &pOffer->papers, pstrError)) {
    *pstrError = "cannot read " + *pstrError;
    return false;
  }
  if (!ReadPaperResolution(pOffer->strInfDir, &pOffer->nDpi)) {
    *pstrError = "no resolution in " + pOffer->strInfDir + "paperinfij2";
    return false;
  }
  // Checked last, after every file has been read.
  if (pOffer->pageSizes.items.empty()) {
    *pstrError = "the function list of the " + strModel + " enables no paper size";
    return false;
  }
  return true;
}

std::vector<std::string> ListModels(const std::string& strPrintersDir) {
  std::vector<std::string> models;
  // closedir runs on every return through the unique_ptr's deleter.
  std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(strPrintersDir.c_str()), closedir);
  if (!dir) return models;
  while (const dirent* pEntry = readdir(dir.get())) {
    const std::string strName = pEntry->d_name;
    if (!IsModelName(strName)) continue;
    struct stat stInfo;
    const std::string strFunctions = strPrintersDir + strName + "/inf/vx" + strName + "func";
    // Only folders holding a regular function list file count. stat follows symbolic links.
    if (stat(strFunctions.c_str(), &stInfo) == 0 && S_ISREG(stInfo.st_mode)) {
      models.push_back(strName);
    }
  }
  // readdir returns entries in no set order, so the list is sorted.
  std::sort(models.begin(), models.end());
  return models;
}
