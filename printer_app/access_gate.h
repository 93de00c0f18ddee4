// The access policy applied to PAPPL's clients: who asks (the kernel's word
// for a client on this host, a PAM login for another host's), what the
// request names, and what the response may show. Called from the
// replacements of PAPPL functions in pappl_overrides.cpp. PAPPL serves each
// client connection on a thread of its own, so what is learnt of a
// connection is kept per thread.
#pragma once

#include <pappl/pappl.h>

#include <string>

struct AccessSettings {
  std::string strAdminGroup;      // "admin-group" ("" = lpadmin)
  std::string strAuthService;     // PAM service for other hosts' logins ("" = none)
  std::string strListenHostname;  // a name the Host header may give
};

// Takes the settings; call once, before the server takes requests.
void ConfigureAccess(AccessSettings settings);

// The status AuthorizeClient returns for a request it has answered itself
// (Cancel-My-Jobs, which PAPPL 1.3.1 would run as Cancel-Jobs): PAPPL hands
// it to papplClientRespond, where ReviewResponse says to send nothing.
constexpr http_status_t kAnsweredHere = HTTP_STATUS_NONE;

// Decides on the client's current request before PAPPL acts on it. An IPP
// request first loses its secrets and the job attributes only the server
// sets, and the requester's name becomes the client's user name (PAPPL's
// job owner) and, but for Get-Jobs, its requesting-user-name; a raster
// stream sent to a busy printer is answered server-error-busy (job_order.h).
// A web page or form (no IPP
// request) needs an administrator. HTTP_STATUS_CONTINUE to go on,
// kAnsweredHere, or the status that refuses the request.
http_status_t AuthorizeClient(pappl_client_t* client);

// True when the client is an administrator (who alone submits web forms).
bool MayAdminister(pappl_client_t* client);

// What to do with a response PAPPL is about to send.
enum class ResponseReview {
  kSend,    // send it (an IPP response possibly with less in it than PAPPL put)
  kRefuse,  // send the refusal status instead
  kSkip,    // send nothing: the request has its answer (the gate's, or a refusal)
};

// Reviews a response before papplClientRespond sends it: an IPP response
// (code OK, pszType "application/ipp") to a request refused before PAPPL
// acted on it is not sent after the refusal; one to a request the requester
// may not make is refused (operations PAPPL runs without asking, such as
// Identify-Printer), others' jobs in it lose their private attributes
// unless an administrator asks; a web page (text/html) is refused to all but
// administrators. *pRefusal: the status for kRefuse.
ResponseReview ReviewResponse(pappl_client_t* client, http_status_t code, const char* pszType,
                              http_status_t* pRefusal);
