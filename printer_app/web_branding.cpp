// The footer, icons and versions of vxprinter's web pages.
#include "web_branding.h"

#include <cstdio>
#include <string>

#include "identify_display.h"

#ifndef VXPRINTER_VERSION
#error "VXPRINTER_VERSION names the program's version (printer_app/CMakeLists.txt)"
#endif

namespace {

constexpr char kProgramName[] = "vxprinter";

// Every page ends with the program, its version and what it drives.
constexpr char kFooterHtml[] =
    "vxprinter " VXPRINTER_VERSION
    " &middot; driverless printing for PJL and PWG Raster inkjet printers";

}  // namespace

void SetUpWebBranding(pappl_system_t* system) {
  // The branding text and the identify part are joined into one footer string.
  papplSystemSetFooterHTML(system, (std::string(kFooterHtml) + kIdentifyFooterHtml).c_str());
  AddIdentifyStatus(system);
  pappl_version_t version{};
  std::snprintf(version.name, sizeof version.name, "%s", kProgramName);
  std::snprintf(version.sversion, sizeof version.sversion, "%s", VXPRINTER_VERSION);
  // Parts missing from the version stay 0: "1.2" gives 1, 2, 0, 0.
  unsigned short anParts[4] = {0, 0, 0, 0};
  std::sscanf(VXPRINTER_VERSION, "%hu.%hu.%hu.%hu", &anParts[0], &anParts[1], &anParts[2],
              &anParts[3]);
  for (int i = 0; i < 4; ++i) version.version[i] = anParts[i];
  papplSystemSetVersions(system, 1, &version);
  // The favicon uses the 128-pixel icon and the navigation icon the 48-pixel one.
  papplSystemAddResourceData(system, "/favicon.png", "image/png", kIconMD, kIconMDSize);
  papplSystemAddResourceData(system, "/navicon.png", "image/png", kIconSM, kIconSMSize);
}

void SetDriverIcons(pappl_pr_driver_data_t* pData) {
  const struct {
    const unsigned char* pData;
    size_t nSize;
  } kIcons[] = {{kIconSM, kIconSMSize}, {kIconMD, kIconMDSize}, {kIconLG, kIconLGSize}};
  // icons[0], [1] and [2] get the small, medium and large icons in that order.
  for (int i = 0; i < 3; ++i) {
    pData->icons[i].data = kIcons[i].pData;
    pData->icons[i].datalen = kIcons[i].nSize;
  }
}
