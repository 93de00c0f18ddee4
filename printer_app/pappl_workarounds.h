// Workarounds for faults of PAPPL 1.3.1 that users meet, each by a
// replacement of a function libpappl calls through its procedure linkage
// table (the pattern of pappl_overrides.cpp; see pappl_workarounds.cpp):
//  - a printer made while the server runs reports printer-id 0, so
//    "default -d" and "delete -d" fail for it until a restart, and it is
//    not advertised over DNS-SD until then;
//  - the DNS-SD TXT record says TLS=1.2 when the server offers no TLS;
//  - listing devices aborts in libavahi when avahi-daemon is not running;
//  - Shutdown-All-Printers is noticed only when the server's main loop
//    wakes up, up to 30 seconds later.
#pragma once

#include <pappl/pappl.h>

#include <string>

// Notes, for the replacements, whether the server offers TLS, and that the
// calling thread is the one that will run the server's main loop. Call once
// from the system callback.
void ConfigureWorkarounds(bool bTlsOff);

// True when every replacement of this file is the one the process uses;
// false with the reason in *pstrWhy (the server must not start then).
bool WorkaroundsActive(std::string* pstrWhy);

// Wakes the server's main loop so that it notices a shutdown at once, once
// the calling client thread (the one that asked for the shutdown) has
// ended: signals SIGTERM (PAPPL's own orderly shutdown, which waits for
// printing jobs as Shutdown-All-Printers does) to the main loop's thread a
// few times from a thread of its own, covering a wake-up that comes just
// before the loop sleeps.
void WakeMainLoopForShutdown();

// True when avahi-daemon answers on this host (the system bus and avahi's
// own socket both accept a connection).
bool AvahiIsRunning();

// Sets the printer-id of every printer in the client's IPP response that
// PAPPL reports as 0 (a printer made while the server runs) to the
// printer's real id: the client's own printer for Get-Printer-Attributes,
// the printer of the group's printer-name or printer-uuid otherwise. Call
// before the response is sent.
void MendPrinterIds(pappl_client_t* client);

// Registers a printer made while the server runs with DNS-SD (PAPPL does
// so only at start). Call from the printer creation callback; nothing for
// printers restored before the server runs.
void AdvertiseNewPrinter(pappl_printer_t* printer);

// Everything this file and printer_settings.h mend in an IPP response, in
// order: pending printer settings applied, printer ids set, the main loop
// woken after a successful Shutdown-All-Printers. Call from the response
// hook before an IPP response is sent.
void MendIppResponse(pappl_client_t* client);
