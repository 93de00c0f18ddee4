// One option for the settings tool, as a job asks for it.
#pragma once

#include <string>

// The settings tool's switch ("-md") and the value it is given ("Plain").
struct SettingPair {
  std::string strSwitch;
  std::string strValue;
};
