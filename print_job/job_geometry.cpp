// The job's page image size and sides, from its settings file and the
// model's paper catalogue, without the filter's global settings table.
#include "job_geometry.h"

#include <cstring>

#include "owned_settings_table.h"
#include "vxfiletool.h"

// The settings are read into a table of their own, so a failed or partial read here leaves the
// filter's global settings table as it was.
bool ReadJobGeometry(const std::string& strRcPath, const ModelOffer& offer, JobGeometry* pGeometry,
                     std::string* pstrError) {
  OwnedSettingsTable table;
  if (ReadRcFile(strRcPath.c_str(), table.Get()) != 0) {
    *pstrError = "Cannot read the job's settings file";
    return false;
  }
  const char* pszSize = GetCurrentItemValue("PageSize", table.Get());
  // A missing PageSize is looked up as end(), so it takes the same error path as an unknown size
  // and is reported as "(none)".
  const auto it = pszSize != nullptr ? offer.papers.find(pszSize) : offer.papers.end();
  // A size is usable only when the catalogue gave pixel numbers and both are above zero; a width
  // of 0, for example, is refused here.
  if (it == offer.papers.end() || !it->second.bHasPixels || it->second.nPixelWidth <= 0 ||
      it->second.nPixelHeight <= 0) {
    *pstrError = std::string("No usable page image size for the paper size ") +
                 (pszSize != nullptr ? pszSize : "(none)");
    return false;
  }
  pGeometry->nWidth = it->second.nPixelWidth;
  pGeometry->nHeight = it->second.nPixelHeight;
  const char* pszDuplex = GetCurrentItemValue("VXDuplex", table.Get());
  // A missing VXDuplex counts as one-sided; any other value except exactly "None" counts as
  // two-sided.
  pGeometry->bDuplex = pszDuplex != nullptr && std::strcmp(pszDuplex, "None") != 0;
  return true;
}
