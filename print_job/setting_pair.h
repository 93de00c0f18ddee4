// One option for the settings tool, as a job asks for it.
#pragma once

#include <string>

// The settings tool's switch ("-md") and the value it is given ("Plain"),
// with the option that asked for it in the job's own words ("media-type=
// stationery"), for a message when the tool refuses it (empty: unknown).
struct SettingPair {
  std::string strSwitch;
  std::string strValue;
  std::string strAsked{};
};
