// vxprinter's own look on PAPPL's web pages and in IPP: the footer of every
// page, the printer icons (printer-icons and the pages' pictures), the
// pages' favicon and navigation icon, and the firmware version PAPPL shows.
#pragma once

#include <pappl/pappl.h>

#include <cstddef>

// The icons as PNG data: 48, 128 and 512 pixels square
// (printer_app/icons/, embedded at build time).
extern const unsigned char kIconSM[];
extern const size_t kIconSMSize;
extern const unsigned char kIconMD[];
extern const size_t kIconMDSize;
extern const unsigned char kIconLG[];
extern const size_t kIconLGSize;

// Sets the footer (with the part that shows identifying printers, whose
// status it adds too), the versions and the system's icons. Call while
// creating the system, before papplSystemRun (which adds PAPPL's own icons
// only where none is). Without a footer, PAPPL 1.3.1 crashes on a page asked
// for with an Accept-Language header, so this is always called.
void SetUpWebBranding(pappl_system_t* system);

// Gives a driver the printer icons.
void SetDriverIcons(pappl_pr_driver_data_t* pData);
