// vxprinter's own versions of three of PAPPL 1.3.1's printer web pages:
// Media (every media source, the manual feed included, keeps what it does
// not show), Printing Defaults (every media source, "auto" and the manual
// feed included, so that saving the page unchanged changes nothing) and
// Supplies (a level the printer does not report is said to be unknown, not
// drawn as an empty bar).
#pragma once

#include <pappl/pappl.h>

// Registers the pages for a new printer. Call from PAPPL's printer creation
// callback: PAPPL adds its own pages right after it and keeps the first
// resource registered at a path. The pages find their printer from the
// request's path, so a printer deleted and made again under its name gets
// them with no stale pointer.
void AddPrinterWebPages(pappl_printer_t* printer);
