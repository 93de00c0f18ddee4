// vxprinter's replacements of PAPPL functions that its web pages misuse
// (web_overrides.cpp; papplDeviceList, which the Add Printer page also
// reaches, is pappl_workarounds.cpp's), in force for the whole process like those of
// pappl_overrides.cpp: the program exports functions of the same names,
// which libpappl.so.1 calls through its procedure linkage table, and they
// reach PAPPL's own through dlsym(RTLD_NEXT).
//
//  - papplPrinterSetGeoLocation, papplSystemSetGeoLocation: PAPPL's
//    configuration pages show an unknown geo-location as latitude 0 and
//    longitude 0 and save what they show, so saving the page unchanged
//    placed the printer at "geo:0,0". The replacements keep a location
//    unknown when "geo:0,0" would replace no location.
#pragma once

#include <string>

// True when the program's functions of those names are the replacements
// (exported by the program, see vxprinter_export_overrides) and PAPPL's are
// there behind them; else false with the reason in *pstrWhy.
bool WebOverridesActive(std::string* pstrWhy);

// True when pszValue is "geo:0,0" (any spelling of zero, with or without
// an altitude or uncertainty), the location PAPPL's pages send for none.
bool IsUnknownGeoLocation(const char* pszValue);
