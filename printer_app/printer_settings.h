// Printer defaults set with Set-Printer-Attributes (also "vxprinter modify
// -o") that PAPPL 1.3.1 gets wrong, taken over by vxprinter:
//  - media-default, which PAPPL's own "modify" sends in the job group;
//  - sides-default, which PAPPL refuses as unsupported although it
//    advertises it;
//  - printer-location, printer-organization and
//    printer-organizational-unit, which PAPPL writes into
//    printer-geo-location (or drops) while answering success;
//  - values PAPPL takes unchecked and then prints with or reports
//    wrongly: print-quality-default and orientation-requested-default
//    outside their enums, print-content-optimize-default and
//    print-scaling-default keywords it does not know, a
//    media-col-default naming a media-source or media-type the printer
//    does not have, and a media-col-default or media-col-ready naming a
//    size PWG does not know (PAPPL reads its size through a null pointer).
//    These are refused with the attribute named (and taken out of the
//    request, which PAPPL reads to its end), and nothing of the request
//    is changed.
// Values vxprinter takes over are applied only when the rest of the
// request succeeded, before the client hears of it; PAPPL saves them in
// the state file as usual.
#pragma once

#include <pappl/pappl.h>

// Call from the authorization hook once the client may go on: for a
// Set-Printer-Attributes request, takes the attributes above out of the
// request (kept for FinishPrinterSettings) or marks the response as
// refusing a bad value. Safe to call more than once per request.
void TakeOverPrinterSettings(pappl_client_t* client);

// Call before the client's response is sent: applies what
// TakeOverPrinterSettings kept when the response is successful-ok.
void FinishPrinterSettings(pappl_client_t* client);

// The sides bit of a sides keyword, 0 for an unknown keyword.
pappl_sides_t SidesBitOfKeyword(const char* pszKeyword);
