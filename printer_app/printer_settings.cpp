// Set-Printer-Attributes: the defaults PAPPL 1.3.1 refuses, misplaces or
// takes unchecked (see printer_settings.h). Each client runs in a thread of
// its own and is authorized and answered in that thread, so what a request
// keeps for its answer is thread-local.
#include "printer_settings.h"

#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct SidesName {
  std::string_view svKeyword;
  pappl_sides_t bit;
};
constexpr SidesName kSides[] = {{"one-sided", PAPPL_SIDES_ONE_SIDED},
                                {"two-sided-long-edge", PAPPL_SIDES_TWO_SIDED_LONG_EDGE},
                                {"two-sided-short-edge", PAPPL_SIDES_TWO_SIDED_SHORT_EDGE}};

constexpr std::string_view kContentKeywords[] = {"auto", "graphic", "photo", "text",
                                                 "text-and-graphic"};
constexpr std::string_view kScalingKeywords[] = {"auto", "auto-fit", "fill", "fit", "none"};

// The enums PAPPL stores without a check, with their ranges.
struct EnumRange {
  std::string_view svName;
  int nMin;
  int nMax;
};
constexpr EnumRange kEnumRanges[] = {
    {"print-quality-default", IPP_QUALITY_DRAFT, IPP_QUALITY_HIGH},
    {"orientation-requested-default", IPP_ORIENT_PORTRAIT, IPP_ORIENT_NONE}};

// What a request keeps for its answer.
struct PendingSettings {
  pappl_client_t* pClient = nullptr;
  std::optional<std::string> location;
  std::optional<std::string> organization;
  std::optional<std::string> orgUnit;
  pappl_sides_t sides = 0;
};
thread_local PendingSettings t_pending;

template <size_t N>
bool IsOneOf(const std::string_view (&keywords)[N], const char* pszValue) {
  if (pszValue == nullptr) return false;
  for (std::string_view svKeyword : keywords)
    if (svKeyword == pszValue) return true;
  return false;
}

// True when the name is one of the count names.
bool Offers(const char* const* ppszNames, int nCount, const char* pszName) {
  for (int i = 0; i < nCount; ++i)
    if (ppszNames[i] != nullptr && std::strcmp(ppszNames[i], pszName) == 0) return true;
  return false;
}

// True when every media-col value names a size PWG knows: PAPPL 1.3.1
// reads the size of an unknown media-size-name through a null pointer.
bool MediaColSizesKnown(ipp_attribute_t* attr) {
  for (int i = 0; i < ippGetCount(attr); ++i) {
    const char* pszSize = ippGetString(
        ippFindAttribute(ippGetCollection(attr, i), "media-size-name", IPP_TAG_ZERO), 0, nullptr);
    if (pszSize != nullptr && pwgMediaForPWG(pszSize) == nullptr) return false;
  }
  return true;
}

// True when a media-col-default names only sources and types the printer has.
bool MediaColFits(ipp_attribute_t* attr, const pappl_pr_driver_data_t& driver) {
  ipp_t* col = ippGetCollection(attr, 0);
  if (!MediaColSizesKnown(attr)) return false;
  const char* pszSource =
      ippGetString(ippFindAttribute(col, "media-source", IPP_TAG_KEYWORD), 0, nullptr);
  const char* pszType =
      ippGetString(ippFindAttribute(col, "media-type", IPP_TAG_KEYWORD), 0, nullptr);
  if (pszSource != nullptr && !Offers(driver.source, driver.num_source, pszSource)) return false;
  return pszType == nullptr || Offers(driver.type, driver.num_type, pszType);
}

// True when PAPPL would store the attribute's value unchecked although the
// printer cannot use it.
bool IsBadValue(ipp_attribute_t* attr, const pappl_pr_driver_data_t& driver) {
  const std::string_view svName = ippGetName(attr);
  for (const EnumRange& range : kEnumRanges) {
    if (svName != range.svName) continue;
    const int nValue = ippGetInteger(attr, 0);
    return nValue < range.nMin || nValue > range.nMax;
  }
  if (svName == "print-content-optimize-default")
    return !IsOneOf(kContentKeywords, ippGetString(attr, 0, nullptr));
  if (svName == "print-scaling-default")
    return !IsOneOf(kScalingKeywords, ippGetString(attr, 0, nullptr));
  if (ippGetValueTag(attr) != IPP_TAG_BEGIN_COLLECTION) return false;
  if (svName == "media-col-default") return !MediaColFits(attr, driver);
  if (svName == "media-col-ready") return !MediaColSizesKnown(attr);
  return false;
}

// Keeps the value of an attribute vxprinter sets itself; true when it was one.
bool Keep(ipp_attribute_t* attr, const pappl_pr_driver_data_t& driver) {
  const std::string_view svName = ippGetName(attr);
  const bool bOneText = ippGetCount(attr) == 1 && ippGetValueTag(attr) == IPP_TAG_TEXT;
  const char* pszValue = ippGetString(attr, 0, nullptr);
  if (svName == "sides-default" && ippGetCount(attr) == 1 &&
      ippGetValueTag(attr) == IPP_TAG_KEYWORD) {
    const pappl_sides_t bit = SidesBitOfKeyword(pszValue);
    if (bit == 0 || !(bit & driver.sides_supported)) return false;  // PAPPL refuses it
    t_pending.sides = bit;
    return true;
  }
  if (!bOneText || pszValue == nullptr) return false;
  if (svName == "printer-location") {
    t_pending.location = pszValue;
  } else if (svName == "printer-organization") {
    t_pending.organization = pszValue;
  } else if (svName == "printer-organizational-unit") {
    t_pending.orgUnit = pszValue;
  } else {
    return false;
  }
  return true;
}

// PAPPL 1.3.1's "modify -o media=..." sends media-default in the job
// group, which PAPPL's server then refuses: it belongs to the printer's.
void MoveDefaultToPrinterGroup(ipp_t* request, ipp_attribute_t** pAttr) {
  if (ippGetGroupTag(*pAttr) == IPP_TAG_JOB &&
      std::strcmp(ippGetName(*pAttr), "media-default") == 0)
    ippSetGroupTag(request, pAttr, IPP_TAG_PRINTER);
}

void ApplySides(pappl_printer_t* printer, pappl_sides_t sides) {
  pappl_pr_driver_data_t driver;
  papplPrinterGetDriverData(printer, &driver);
  driver.sides_default = sides;
  if (!papplPrinterSetDriverDefaults(printer, &driver, 0, nullptr))
    papplLogPrinter(printer, PAPPL_LOGLEVEL_ERROR, "Cannot set sides-default");
}

}  // namespace

pappl_sides_t SidesBitOfKeyword(const char* pszKeyword) {
  if (pszKeyword == nullptr) return 0;
  for (const SidesName& sides : kSides)
    if (sides.svKeyword == pszKeyword) return sides.bit;
  return 0;
}

void TakeOverPrinterSettings(pappl_client_t* client) {
  ipp_t* request = papplClientGetRequest(client);
  pappl_printer_t* printer = papplClientGetPrinter(client);
  if (request == nullptr || printer == nullptr ||
      papplClientGetOperation(client) != IPP_OP_SET_PRINTER_ATTRIBUTES ||
      t_pending.pClient == client)
    return;
  t_pending = {};
  t_pending.pClient = client;
  pappl_pr_driver_data_t driver;
  papplPrinterGetDriverData(printer, &driver);
  std::vector<ipp_attribute_t*> taken;
  for (ipp_attribute_t* attr = ippFirstAttribute(request); attr != nullptr;
       attr = ippNextAttribute(request)) {
    if (ippGetName(attr) == nullptr) continue;
    MoveDefaultToPrinterGroup(request, &attr);
    if (ippGetGroupTag(attr) != IPP_TAG_PRINTER) continue;
    // A refused value is also taken out: PAPPL would still read it.
    if (IsBadValue(attr, driver)) {
      papplClientRespondIPPUnsupported(client, attr);
      taken.push_back(attr);
    } else if (Keep(attr, driver)) {
      taken.push_back(attr);
    }
  }
  for (ipp_attribute_t* attr : taken) ippDeleteAttribute(request, attr);
}

void FinishPrinterSettings(pappl_client_t* client) {
  if (t_pending.pClient != client) return;
  PendingSettings pending = std::move(t_pending);
  t_pending = {};
  ipp_t* response = papplClientGetResponse(client);
  pappl_printer_t* printer = papplClientGetPrinter(client);
  if (response == nullptr || printer == nullptr || ippGetStatusCode(response) != IPP_STATUS_OK)
    return;
  if (pending.location) papplPrinterSetLocation(printer, pending.location->c_str());
  if (pending.organization) papplPrinterSetOrganization(printer, pending.organization->c_str());
  if (pending.orgUnit) papplPrinterSetOrganizationalUnit(printer, pending.orgUnit->c_str());
  if (pending.sides != 0) ApplySides(printer, pending.sides);
}
