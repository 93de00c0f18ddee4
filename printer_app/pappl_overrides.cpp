// Replacements of three PAPPL functions, in force for the whole process.
//
// Why: PAPPL 1.3.1 (Debian 12's libpappl1 1.3.1-2), which vxprinter runs
// on as root on a shared machine, trusts every client of its local socket:
// _papplClientIsAuthorizedForGroup returns HTTP_STATUS_CONTINUE for any
// AF_LOCAL peer before an authentication callback is asked, and the socket
// is world-writable (PAPPL sets umask 0). So any local user could create a
// printer writing to any file as root, delete printers, change defaults,
// cancel and list everyone's jobs and shut the server down. Some things
// PAPPL does without asking at all: the printer's web page runs its buttons
// (pause, release held jobs, set as default) and lists every job's name
// and owner, Identify-Printer runs the driver's identify action, and every
// IPP response goes out with all of every job in it.
//
// How: libpappl.so.1 calls these three functions through its procedure
// linkage table, so a definition of the same name in the executable (which
// exports them to its dynamic symbol table: see CMakeLists.txt) takes their
// place for every caller; the originals are reached with dlsym(RTLD_NEXT).
//  - _papplClientIsAuthorizedForGroup: every authorization PAPPL asks for
//    (IPP operations, the web pages guarded by papplClientHTMLAuthorize)
//    is decided by the access gate (access_gate.h), which knows who asks
//    on every connection and ignores PAPPL's group arguments.
//  - papplClientIsValidForm: a web form is taken from an administrator
//    only, then PAPPL checks its CSRF token as before.
//  - papplClientRespond: the gate reviews each response first: it refuses
//    what PAPPL did not check (Identify-Printer: its action, a log line, has
//    run by then, its answer is the refusal; the web pages), removes other
//    users' private job details from IPP responses, and lets the gate
//    answer Cancel-My-Jobs itself.
// PapplOverridesActive checks at start-up that the replacements are in
// force: the server refuses to start otherwise. A PAPPL that calls these
// functions directly (another version, another build) fails that check or
// needs this file reviewed.
#include "pappl_overrides.h"

#include <dlfcn.h>
#include <sys/socket.h>

#include <cstring>

#include "access_gate.h"
#include "media_offer.h"
#include "pappl_workarounds.h"
#include "printer_settings.h"
#include "response_amendment.h"

extern "C" {
// Private to PAPPL 1.3.1 (client-private.h) but exported by libpappl.so.1.
http_status_t _papplClientIsAuthorizedForGroup(pappl_client_t* client, bool allow_remote,
                                               const char* group, gid_t groupid);
}

namespace {

using RespondFunction = bool (*)(pappl_client_t*, http_status_t, const char*, const char*, time_t,
                                 size_t);
using ValidFormFunction = bool (*)(pappl_client_t*, int, cups_option_t*);

constexpr char kAuthorizeName[] = "_papplClientIsAuthorizedForGroup";
constexpr char kValidFormName[] = "papplClientIsValidForm";
constexpr char kRespondName[] = "papplClientRespond";

// PAPPL's own function of that name.
template <typename Function>
Function Original(const char* pszName) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, pszName));
}

RespondFunction OriginalRespond() {
  static const RespondFunction original = Original<RespondFunction>(kRespondName);
  return original;
}

// Sends the refusal instead of the response. A web page's body would follow
// its header, so the connection is closed after the refusal: PAPPL's writes
// of the page go nowhere.
bool SendRefusal(pappl_client_t* client, http_status_t refusal, const char* pszType) {
  const bool bSent = OriginalRespond()(client, refusal, nullptr, nullptr, 0, 0);
  if (pszType != nullptr && std::strcmp(pszType, "text/html") == 0) {
    http_t* http = papplClientGetHTTP(client);
    httpFlushWrite(http);
    shutdown(httpGetFd(http), SHUT_RDWR);
    return false;
  }
  return bSent;
}

}  // namespace

extern "C" http_status_t _papplClientIsAuthorizedForGroup(pappl_client_t* client, bool, const char*,
                                                          gid_t) {
  if (client == nullptr) return HTTP_STATUS_BAD_REQUEST;
  const http_status_t status = AuthorizeClient(client);
  if (status == HTTP_STATUS_CONTINUE) TakeOverPrinterSettings(client);
  return status;
}

bool papplClientIsValidForm(pappl_client_t* client, int num_form, cups_option_t* form) {
  static const ValidFormFunction original = Original<ValidFormFunction>(kValidFormName);
  if (client == nullptr || original == nullptr || !MayAdminister(client)) return false;
  return original(client, num_form, form);
}

bool papplClientRespond(pappl_client_t* client, http_status_t code, const char* content_coding,
                        const char* type, time_t last_modified, size_t length) {
  if (client == nullptr || OriginalRespond() == nullptr) return false;
  const bool bIpp = type != nullptr && std::strcmp(type, "application/ipp") == 0;
  if (code == HTTP_STATUS_OK && bIpp) MendIppResponse(client);
  http_status_t refusal = HTTP_STATUS_FORBIDDEN;
  switch (ReviewResponse(client, code, type, &refusal)) {
    case ResponseReview::kSkip:
      return true;
    case ResponseReview::kRefuse:
      return SendRefusal(client, refusal, type);
    case ResponseReview::kSend:
      break;
  }
  // The review may have taken attributes out of the IPP response, whose
  // length PAPPL gave, and the amendments put some in.
  if (code == HTTP_STATUS_OK && bIpp) {
    ReviewMediaAttributes(client);
    AmendResponse(client);
    length = ippLength(papplClientGetResponse(client));
  }
  return OriginalRespond()(client, code, content_coding, type, last_modified, length);
}

bool PapplOverridesActive(std::string* pstrWhy) {
  const struct {
    const char* pszName;
    void* pOurs;
  } replacements[] = {
      {kAuthorizeName, reinterpret_cast<void*>(&_papplClientIsAuthorizedForGroup)},
      {kValidFormName, reinterpret_cast<void*>(&papplClientIsValidForm)},
      {kRespondName, reinterpret_cast<void*>(&papplClientRespond)},
  };
  for (const auto& replacement : replacements) {
    if (dlsym(RTLD_DEFAULT, replacement.pszName) != replacement.pOurs) {
      *pstrWhy = std::string("refusing to start: ") + replacement.pszName +
                 " is not vxprinter's access check (is it exported by the program?)";
      return false;
    }
    if (dlsym(RTLD_NEXT, replacement.pszName) == nullptr) {
      *pstrWhy = std::string("refusing to start: PAPPL has no ") + replacement.pszName;
      return false;
    }
  }
  return true;
}
