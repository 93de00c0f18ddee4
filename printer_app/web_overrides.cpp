// Replacements of PAPPL functions for its web pages' sake (web_overrides.h).
#include "web_overrides.h"

#include <dlfcn.h>
#include <pappl/pappl.h>

#include <cstdio>
#include <cstring>

namespace {

using PrinterGeoFunction = void (*)(pappl_printer_t*, const char*);
using SystemGeoFunction = void (*)(pappl_system_t*, const char*);

// The same names are looked up behind the program (RTLD_NEXT) and in the global scope
// (RTLD_DEFAULT), so each must spell the exported function's name exactly.
constexpr char kPrinterGeoName[] = "papplPrinterSetGeoLocation";
constexpr char kSystemGeoName[] = "papplSystemSetGeoLocation";

template <typename Function>
Function Original(const char* pszName) {
  // RTLD_NEXT searches the objects loaded after the program, so it finds libpappl's definition and
  // not the program's function of the same name. It returns nullptr when no later object defines
  // it.
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, pszName));
}

PrinterGeoFunction PapplPrinterGeo() {
  // The static local resolves the name once, with thread-safe initialization. Later calls reuse
  // the pointer.
  static const PrinterGeoFunction original = Original<PrinterGeoFunction>(kPrinterGeoName);
  return original;
}

SystemGeoFunction PapplSystemGeo() {
  static const SystemGeoFunction original = Original<SystemGeoFunction>(kSystemGeoName);
  return original;
}

}  // namespace

bool IsUnknownGeoLocation(const char* pszValue) {
  double dLatitude = 1.0;
  double dLongitude = 1.0;
  // Both numbers must be read and both must compare equal to zero. Text after them is ignored, so
  // "geo:0,0;u=10" and "geo:-0.0,0" count, and "geo:12,0" does not.
  return pszValue != nullptr &&
         std::sscanf(pszValue, "geo:%lf,%lf", &dLatitude, &dLongitude) == 2 && dLatitude == 0.0 &&
         dLongitude == 0.0;
}

void papplPrinterSetGeoLocation(pappl_printer_t* printer, const char* value) {
  char acNow[256] = "";
  // "geo:0,0" is dropped only when the printer has no location yet. When it already has one, the
  // value is passed on and replaces it.
  if (IsUnknownGeoLocation(value) &&
      papplPrinterGetGeoLocation(printer, acNow, sizeof acNow) == nullptr) {
    return;
  }
  // When PAPPL's function was not found, nothing is set. WebOverridesActive reports that case as
  // false.
  if (PapplPrinterGeo() != nullptr) PapplPrinterGeo()(printer, value);
}

void papplSystemSetGeoLocation(pappl_system_t* system, const char* value) {
  char acNow[256] = "";
  if (IsUnknownGeoLocation(value) &&
      papplSystemGetGeoLocation(system, acNow, sizeof acNow) == nullptr) {
    return;
  }
  if (PapplSystemGeo() != nullptr) PapplSystemGeo()(system, value);
}

bool WebOverridesActive(std::string* pstrWhy) {
  const struct {
    const char* pszName;
    void* pOurs;
    void* pPappl;
  } replacements[] = {
      {kPrinterGeoName, reinterpret_cast<void*>(&papplPrinterSetGeoLocation),
       reinterpret_cast<void*>(PapplPrinterGeo())},
      {kSystemGeoName, reinterpret_cast<void*>(&papplSystemSetGeoLocation),
       reinterpret_cast<void*>(PapplSystemGeo())},
  };
  for (const auto& replacement : replacements) {
    // Each replacement must be the definition the process finds by name, and PAPPL's must exist
    // behind it. Otherwise the check fails.
    if (dlsym(RTLD_DEFAULT, replacement.pszName) != replacement.pOurs ||
        replacement.pPappl == nullptr) {
      *pstrWhy = std::string("refusing to start: ") + replacement.pszName +
                 " is not vxprinter's (is it exported by the program?)";
      // Stops at the first failing entry. pstrWhy must not be null.
      return false;
    }
  }
  return true;
}
