// Who may do what without an authentication service: this host anything,
// other hosts only print and follow their jobs.
#include "access_policy.h"

#include <algorithm>
#include <iterator>

namespace {

// Operations for printing and following one's jobs.
constexpr ipp_op_t kPrintingOperations[] = {
    IPP_OP_PRINT_JOB,        IPP_OP_PRINT_URI,
    IPP_OP_VALIDATE_JOB,     IPP_OP_CREATE_JOB,
    IPP_OP_SEND_DOCUMENT,    IPP_OP_SEND_URI,
    IPP_OP_CANCEL_JOB,       IPP_OP_GET_JOB_ATTRIBUTES,
    IPP_OP_GET_JOBS,         IPP_OP_GET_PRINTER_ATTRIBUTES,
    IPP_OP_CANCEL_MY_JOBS,   IPP_OP_CLOSE_JOB,
    IPP_OP_IDENTIFY_PRINTER,
};

}  // namespace

bool IsRequestAllowed(bool bFromThisHost, bool bIpp, ipp_op_t operation) {
  if (bFromThisHost) return true;
  return bIpp && std::find(std::begin(kPrintingOperations), std::end(kPrintingOperations),
                           operation) != std::end(kPrintingOperations);
}

http_status_t AuthorizeLocalAdministration(pappl_client_t* client, const char*, gid_t, void*) {
  const bool bLocal = httpAddrLocalhost(httpGetAddress(papplClientGetHTTP(client))) != 0;
  ipp_t* pRequest = papplClientGetRequest(client);
  const bool bAllowed =
      IsRequestAllowed(bLocal, pRequest != nullptr,
                       pRequest != nullptr ? ippGetOperation(pRequest) : IPP_OP_CUPS_NONE);
  if (!bAllowed) {
    papplLogClient(client, PAPPL_LOGLEVEL_INFO,
                   "Refused: settings change only from this host (or configure auth-service)");
  }
  return bAllowed ? HTTP_STATUS_CONTINUE : HTTP_STATUS_FORBIDDEN;
}
