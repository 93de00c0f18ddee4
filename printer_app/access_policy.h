// Who may change what: without an authentication service, settings (the
// web pages that change something, and IPP administration) are for clients
// on this host only, while any client that reaches the server may print.
#pragma once

#include <pappl/pappl.h>

// True when a request may go on: every request from this host; from
// elsewhere only IPP requests of a printing operation (jobs, their state,
// their cancellation). Web pages and administration are refused.
bool IsRequestAllowed(bool bFromThisHost, bool bIpp, ipp_op_t operation);

// PAPPL's authentication callback for the above (installed when no PAM
// service is configured): HTTP_STATUS_CONTINUE or HTTP_STATUS_FORBIDDEN.
http_status_t AuthorizeLocalAdministration(pappl_client_t* client, const char* group, gid_t groupid,
                                           void* data);
