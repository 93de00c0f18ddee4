// Who may do what: the operation groups of CUPS' default policy, as far as
// PAPPL implements the operations.
#include "access_policy.h"

#include <algorithm>
#include <iterator>

namespace {

// Printing, the printers' and the system's state, following jobs. Get-Jobs
// and Get-Job-Attributes show others' jobs without their private details;
// Cancel-My-Jobs acts on the requester's own jobs only.
constexpr ipp_op_t kPublicOperations[] = {
    IPP_OP_PRINT_JOB,
    IPP_OP_VALIDATE_JOB,
    IPP_OP_CREATE_JOB,
    IPP_OP_GET_JOB_ATTRIBUTES,
    IPP_OP_GET_JOBS,
    IPP_OP_GET_PRINTER_ATTRIBUTES,
    IPP_OP_GET_PRINTER_SUPPORTED_VALUES,
    IPP_OP_CANCEL_MY_JOBS,
    IPP_OP_CREATE_PRINTER_SUBSCRIPTIONS,
    IPP_OP_GET_SYSTEM_ATTRIBUTES,
    IPP_OP_GET_PRINTERS,
    IPP_OP_CUPS_GET_DEFAULT,
    IPP_OP_CUPS_GET_PRINTERS,
};

// Operations on one job or subscription, for its owner.
constexpr ipp_op_t kOwnerOperations[] = {
    IPP_OP_CANCEL_JOB,
    IPP_OP_SEND_DOCUMENT,
    IPP_OP_SEND_URI,
    IPP_OP_CLOSE_JOB,
    IPP_OP_HOLD_JOB,
    IPP_OP_RELEASE_JOB,
    IPP_OP_RESTART_JOB,
    IPP_OP_SET_JOB_ATTRIBUTES,
    IPP_OP_CREATE_JOB_SUBSCRIPTIONS,
    IPP_OP_GET_SUBSCRIPTION_ATTRIBUTES,
    IPP_OP_RENEW_SUBSCRIPTION,
    IPP_OP_CANCEL_SUBSCRIPTION,
    IPP_OP_GET_NOTIFICATIONS,
};

template <size_t N>
bool Contains(const ipp_op_t (&table)[N], ipp_op_t op) {
  return std::find(std::begin(table), std::end(table), op) != std::end(table);
}

}  // namespace

OperationKind KindOf(ipp_op_t op) {
  if (Contains(kPublicOperations, op)) return OperationKind::kPublic;
  if (Contains(kOwnerOperations, op)) return OperationKind::kOwner;
  return OperationKind::kAdministration;
}

bool IsRequestAllowed(ipp_op_t op, Standing who, Target target) {
  if (who == Standing::kAdministrator) return true;
  switch (KindOf(op)) {
    case OperationKind::kPublic:
      return true;
    case OperationKind::kOwner:
      // Nothing found is refused too: a job or subscription that appears
      // between this check and PAPPL's own lookup is not taken over.
      return target == Target::kOwn;
    case OperationKind::kAdministration:
      return false;
  }
  return false;
}

http_status_t RefusalStatus(Standing who, bool bLoginService, bool bEncrypted) {
  if (who != Standing::kUnverified || !bLoginService) return HTTP_STATUS_FORBIDDEN;
  return bEncrypted ? HTTP_STATUS_UNAUTHORIZED : HTTP_STATUS_UPGRADE_REQUIRED;
}
