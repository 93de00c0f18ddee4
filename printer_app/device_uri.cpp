// Splits a device URI with libcups.
#include "device_uri.h"

#include <cups/cups.h>

// Leaves *pParts untouched on failure. Only error statuses, below HTTP_URI_STATUS_OK, refuse the
// URI; a warning status, such as an unknown scheme, still yields its parts.
bool SplitDeviceUri(const std::string& strUri, DeviceUriParts* pParts, std::string* pstrWhy) {
  char szScheme[32], szUserPass[256], szHost[256], szResource[1024];
  int nPort = 0;
  // HTTP_URI_CODING_ALL decodes percent escapes in every part, not just the resource.
  if (httpSeparateURI(HTTP_URI_CODING_ALL, strUri.c_str(), szScheme, sizeof szScheme, szUserPass,
                      sizeof szUserPass, szHost, sizeof szHost, &nPort, szResource,
                      sizeof szResource) < HTTP_URI_STATUS_OK) {
    *pstrWhy = "bad device URI";
    return false;
  }
  *pParts = {szScheme, szUserPass, szHost, nPort, szResource};
  return true;
}
