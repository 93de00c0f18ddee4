// Which of a model's settings change the print and are offered to users,
// and which items print alike.
#include "offered_settings.h"

#include <algorithm>

#include "vxfiletool.h"

namespace {

// An item that gives the same job as another one: VXMonoColor "Auto" and
// "FullColor" both print in colour.
struct ItemTwin {
  int nParam;
  const char* pszItem;
  const char* pszTwin;
};

constexpr ItemTwin kTwins[] = {
    {kParamMonoColor, "Auto", "FullColor"},
};

// The item that stands for strItem in an offer of these items: an item
// with a twin listed after it gives way to the twin where that is enabled.
std::string OfferedTwin(int nParam, const std::string& strItem, const ListOffer& list) {
  for (const ItemTwin& twin : kTwins) {
    if (twin.nParam == nParam && strItem == twin.pszItem && list.Offers(twin.pszTwin)) {
      return twin.pszTwin;
    }
  }
  return strItem;
}

OfferedSetting Offer(int nParam, const ListOffer& list) {
  OfferedSetting setting{nParam, {}, OfferedTwin(nParam, list.strDefault, list)};
  for (const std::string& strItem : list.items) {
    if (OfferedTwin(nParam, strItem, list) == strItem) setting.items.push_back(strItem);
  }
  return setting;
}

}  // namespace

bool ChangesThePrint(int nParam) {
  // The copies, and every list setting an offer holds.
  return nParam == kParamCopies ||
         std::find(std::begin(kOfferedListParams), std::end(kOfferedListParams), nParam) !=
             std::end(kOfferedListParams);
}

std::vector<OfferedSetting> OfferedSettings(const ModelOffer& offer) {
  std::vector<OfferedSetting> settings;
  for (int nParam : kOfferedListParams) {
    const ListOffer& list = *ListOfferOf(offer, nParam);
    if (!list.items.empty()) settings.push_back(Offer(nParam, list));
  }
  return settings;
}

const char* PrintTwinOf(int nParam, std::string_view item) {
  for (const ItemTwin& twin : kTwins) {
    if (twin.nParam != nParam) continue;
    if (item == twin.pszItem) return twin.pszTwin;
    if (item == twin.pszTwin) return twin.pszItem;
  }
  return nullptr;
}

const OfferedSetting* FindOfferedSetting(const std::vector<OfferedSetting>& settings, int nParam) {
  for (const OfferedSetting& setting : settings) {
    if (setting.nParam == nParam) return &setting;
  }
  return nullptr;
}
