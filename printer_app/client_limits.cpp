// Sub-command requests that PAPPL 1.3.1 would silently drop.
#include "client_limits.h"

#include <string_view>

namespace {

// Options of papplMainloop that take the next argument as their value.
constexpr std::string_view kOptionsWithValue = "dhjmnotuv";

}  // namespace

bool CheckClientCommand(const std::vector<std::string>& args, std::string* pstrWhy) {
  std::string strCommand;
  bool bDevice = false;
  bool bDriver = false;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& strArg = args[i];
    if (strArg.size() == 2 && strArg[0] == '-' &&
        kOptionsWithValue.find(strArg[1]) != std::string_view::npos) {
      bDevice = bDevice || strArg[1] == 'v';
      bDriver = bDriver || strArg[1] == 'm';
      ++i;
    } else if (strCommand.empty() && (strArg.empty() || strArg[0] != '-')) {
      strCommand = strArg;
    }
  }
  // When both are given, the message names the device, for example "modify cannot change a
  // printer's device: delete the printer and add it again with the new -v DEVICE-URI".
  if (strCommand != "modify" || (!bDevice && !bDriver)) return true;
  *pstrWhy = std::string("modify cannot change a printer's ") + (bDevice ? "device" : "driver") +
             ": delete the printer and add it again with the new " +
             (bDevice ? "-v DEVICE-URI" : "-m DRIVER");
  return false;
}
