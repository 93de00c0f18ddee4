// The bodies of vxprinter's printer pages, served for an administrator
// (printer_web_pages.cpp checks that first).
#pragma once

#include <pappl/pappl.h>

// Media: the size, type and borderless choice loaded in every media source
// of the printer, the manual feed included. A posted form changes the
// sources it names and keeps the others.
void ShowMediaPage(pappl_client_t* client, pappl_printer_t* printer);

// Printing Defaults: the default media (the media of a chosen source, "auto"
// and the manual feed included), orientation, colour mode, sides, quality,
// content optimization and scaling; shows the resolution.
void ShowDefaultsPage(pappl_client_t* client, pappl_printer_t* printer);

// Supplies: each supply's level as a bar, or "Unknown" where the printer
// reports none.
void ShowSuppliesPage(pappl_client_t* client, pappl_printer_t* printer);
