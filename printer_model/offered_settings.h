// What a model offers the people who print on it: only the settings whose
// value changes the printed job, each with the enabled items that print
// differently. The settings tool keeps every setting of the table; the PPD
// and the printer application offer these.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "model_offer.h"

// One offered setting: its parameter (kParamPageSize, ...), the items
// offered, in the order of the settings table, and the default among them.
struct OfferedSetting {
  int nParam;
  std::vector<std::string> items;
  std::string strDefault;
};

// True for the parameters whose value reaches the printed job: paper size,
// media type, paper source, quality, copies, collation, colour or grey,
// two-sided printing and blank-page skipping. The colour adjustments, grey
// printing, toner saving, reverse order, colour matching, black enhancement
// and output improvement leave the job as it is.
bool ChangesThePrint(int nParam);

// The list settings a model offers, in the order of the settings table
// (copies are a range: ModelOffer's nCopiesMin to nCopiesMax). Settings the
// model enables no item of are left out. An item that prints as another
// offered item does is left out as well ("Auto" colour prints as
// "FullColor"); a default of that kind becomes its twin.
std::vector<OfferedSetting> OfferedSettings(const ModelOffer& offer);

// The item that prints as `item` of parameter nParam does ("FullColor" for
// VXMonoColor "Auto" and the other way round), or nullptr when it has none.
const char* PrintTwinOf(int nParam, std::string_view item);

// The offered setting of parameter nParam in settings, or nullptr.
const OfferedSetting* FindOfferedSetting(const std::vector<OfferedSetting>& settings, int nParam);
