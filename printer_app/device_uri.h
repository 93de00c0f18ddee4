// A device URI split into its parts, as the file: and socket: devices read
// them.
#pragma once

#include <string>

struct DeviceUriParts {
  std::string strScheme;
  std::string strUserPass;  // "" when the URI names none
  std::string strHost;      // "" when the URI names none
  int nPort = 0;            // 0 when the URI names none
  std::string strResource;  // the decoded path
};

// Splits strUri (percent escapes decoded). False with "bad device URI" in
// *pstrWhy when libcups cannot split it.
bool SplitDeviceUri(const std::string& strUri, DeviceUriParts* pParts, std::string* pstrWhy);
