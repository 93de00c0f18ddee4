// The PAPPL system of the program: listeners, drivers, the document
// filters and check, the access policy, the job order's self-check and
// the state file.
#pragma once

#include <pappl/pappl.h>

// PAPPL's system callback (data: the AppContext). Reads the "-o" options,
// loads the models of the model directory as drivers and creates the
// system; nullptr, after a message, when PAPPL's image filters or document
// check cannot be replaced by this program's (see image_filter_override.cpp
// and document_check.cpp), or jobs would not print in order (job_order.h).
// For the "server" sub-command it also listens (on localhost unless
// "listen-hostname" says otherwise) and restores the printers
// from the state file, which is rewritten whenever the configuration
// changes.
// nullptr after a message on standard error.
pappl_system_t* CreateSystem(int num_options, cups_option_t* options, void* data);

// True for a listen-hostname that only this host can reach.
bool IsLoopbackName(const char* pszName);
