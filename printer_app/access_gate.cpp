// Who asks, what the request names, what the answer shows.
#include "access_gate.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "access_policy.h"
#include "account.h"
#include "host_header.h"
#include "job_order.h"
#include "pam_login.h"
#include "public_job_view.h"
#include "secret_attributes.h"
#include "socket_owner.h"
#include "stream_request.h"

namespace {

constexpr char kDefaultAdminGroup[] = "lpadmin";
constexpr char kNoClaim[] = "anonymous";
constexpr size_t kHostNameSize = 256;

// Written once by ConfigureAccess before any client is served.
AccessSettings g_settings;

// Who asks.
struct Requester {
  Standing standing = Standing::kUnverified;
  std::string strName;  // the account's name, or "<claimed name>@<address>"
};

// What a thread knows of the connection it serves.
struct ConnectionMemo {
  const pappl_client_t* client = nullptr;
  bool bKernelAsked = false;
  std::optional<Account> kernelAccount;  // the local peer, when the kernel said who
  std::string strLoginHeader;            // the Authorization value PAM last judged
  std::optional<Account> loginAccount;   // its account when PAM accepted it
};

// A request refused before PAPPL acted on it. PAPPL sends the refusal, then
// its IPP response as well, which must not follow the refusal.
struct RefusedRequest {
  const ipp_t* request = nullptr;
  int nRequestId = 0;
};

thread_local ConnectionMemo t_connection;
thread_local bool t_bAnswered = false;
thread_local RefusedRequest t_refused;

const std::string& AdminGroup() {
  static const std::string strDefault = kDefaultAdminGroup;
  return g_settings.strAdminGroup.empty() ? strDefault : g_settings.strAdminGroup;
}

sockaddr_storage PeerAddress(int fd) {
  sockaddr_storage addr{};
  socklen_t nSize = sizeof addr;
  if (getpeername(fd, reinterpret_cast<sockaddr*>(&addr), &nSize) != 0) addr.ss_family = AF_UNSPEC;
  return addr;
}

std::string AddressText(const sockaddr_storage& addr) {
  char acText[INET6_ADDRSTRLEN] = "";
  if (addr.ss_family == AF_INET)
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(addr).sin_addr, acText, sizeof acText);
  if (addr.ss_family == AF_INET6) {
    inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6&>(addr).sin6_addr, acText,
              sizeof acText);
  }
  return acText;
}

// The local peer's account as the kernel tells it, asked once per
// connection.
const std::optional<Account>& KernelAccount(pappl_client_t* client, int fd,
                                            const sockaddr_storage& peer) {
  if (t_connection.client != client) {
    t_connection = ConnectionMemo{};
    t_connection.client = client;
  }
  if (!t_connection.bKernelAsked) {
    t_connection.bKernelAsked = true;
    std::optional<uid_t> uid;
    if (peer.ss_family == AF_LOCAL) uid = LocalSocketPeerUid(fd);
    if (IsLoopbackAddress(peer)) uid = LoopbackClientOwner(fd);
    if (uid) t_connection.kernelAccount = AccountOfUid(*uid);
  }
  return t_connection.kernelAccount;
}

// The account of another host's client that logged in (HTTP Basic, checked
// by PAM); only over TLS, and only when a PAM service is configured.
std::optional<Account> LoginAccount(pappl_client_t* client, const sockaddr_storage& peer) {
  http_t* http = papplClientGetHTTP(client);
  const char* pszHeader = httpGetField(http, HTTP_FIELD_AUTHORIZATION);
  if (g_settings.strAuthService.empty() || !httpIsEncrypted(http) || pszHeader == nullptr ||
      *pszHeader == '\0') {
    return std::nullopt;
  }
  if (t_connection.strLoginHeader == pszHeader) return t_connection.loginAccount;
  t_connection.strLoginHeader = pszHeader;
  t_connection.loginAccount.reset();
  std::string strUser;
  std::string strPassword;
  if (ParseBasicCredentials(pszHeader, &strUser, &strPassword) &&
      CheckPamLogin(g_settings.strAuthService, strUser, strPassword, AddressText(peer))) {
    t_connection.loginAccount = AccountOfName(strUser);
  }
  explicit_bzero(strPassword.data(), strPassword.size());
  papplLogClient(client, PAPPL_LOGLEVEL_INFO, "Login of \"%s\" %s.", strUser.c_str(),
                 t_connection.loginAccount ? "accepted" : "refused");
  return t_connection.loginAccount;
}

// True when the request's Host header names this server (always on the
// local socket, which no web page reaches).
bool HostNamesThisServer(pappl_client_t* client, const sockaddr_storage& peer) {
  if (peer.ss_family == AF_LOCAL) return true;
  char acSystemName[kHostNameSize] = "";
  char acHostName[kHostNameSize] = "";
  papplSystemGetHostName(papplClientGetSystem(client), acSystemName, sizeof acSystemName);
  gethostname(acHostName, sizeof acHostName - 1);
  const char* pszHost = httpGetField(papplClientGetHTTP(client), HTTP_FIELD_HOST);
  return NamesThisServer(pszHost != nullptr ? pszHost : "",
                         {g_settings.strListenHostname, acSystemName, acHostName});
}

// The name another host's client goes by without a login: the name it
// claims, tied to its address (kept as it is when it already is).
std::string UnverifiedName(pappl_client_t* client, const sockaddr_storage& peer) {
  ipp_t* request = papplClientGetRequest(client);
  const char* pszClaimed =
      ippGetString(ippFindAttribute(request, "requesting-user-name", IPP_TAG_NAME), 0, nullptr);
  std::string strName = pszClaimed != nullptr && *pszClaimed != '\0' ? pszClaimed : kNoClaim;
  const std::string strSuffix = std::string("@").append(AddressText(peer));
  if (strName.size() <= strSuffix.size() ||
      strName.compare(strName.size() - strSuffix.size(), strSuffix.size(), strSuffix) != 0) {
    strName += strSuffix;
  }
  return strName;
}

Requester Identify(pappl_client_t* client) {
  const int fd = httpGetFd(papplClientGetHTTP(client));
  const sockaddr_storage peer = PeerAddress(fd);
  std::optional<Account> account = KernelAccount(client, fd, peer);
  if (!account && peer.ss_family != AF_LOCAL && !IsLoopbackAddress(peer))
    account = LoginAccount(client, peer);
  if (!account) return {Standing::kUnverified, UnverifiedName(client, peer)};
  // A server that a user runs for themselves is theirs to administer.
  const bool bAdministrator =
      (IsAdministrator(*account, AdminGroup()) || account->uid == geteuid()) &&
      HostNamesThisServer(client, peer);
  return {bAdministrator ? Standing::kAdministrator : Standing::kUser, account->strName};
}

bool IsJobOf(pappl_job_t* job, const Requester& who) {
  const char* pszOwner = job != nullptr ? papplJobGetUsername(job) : nullptr;
  return pszOwner != nullptr && who.strName == pszOwner;
}

bool IsSubscriptionOf(pappl_subscription_t* sub, const Requester& who) {
  const char* pszOwner = sub != nullptr ? papplSubscriptionGetUsername(sub) : nullptr;
  return pszOwner != nullptr && who.strName == pszOwner;
}

// The subscriptions a request names: all of them its requester's, or not.
Target SubscriptionTarget(pappl_client_t* client, ipp_t* request, const Requester& who) {
  ipp_attribute_t* ids = ippFindAttribute(request, "notify-subscription-ids", IPP_TAG_INTEGER);
  if (ids == nullptr) ids = ippFindAttribute(request, "notify-subscription-id", IPP_TAG_INTEGER);
  Target target = Target::kNone;
  for (int i = 0; i < ippGetCount(ids); ++i) {
    pappl_subscription_t* sub =
        papplSystemFindSubscription(papplClientGetSystem(client), ippGetInteger(ids, i));
    if (sub == nullptr) continue;
    if (!IsSubscriptionOf(sub, who)) return Target::kOther;
    target = Target::kOwn;
  }
  return target;
}

Target TargetOf(pappl_client_t* client, ipp_t* request, const Requester& who) {
  const ipp_op_t op = ippGetOperation(request);
  if (op == IPP_OP_GET_SUBSCRIPTION_ATTRIBUTES || op == IPP_OP_RENEW_SUBSCRIPTION ||
      op == IPP_OP_CANCEL_SUBSCRIPTION || op == IPP_OP_GET_NOTIFICATIONS) {
    return SubscriptionTarget(client, request, who);
  }
  pappl_job_t* job = papplClientGetJob(client);
  if (op == IPP_OP_CREATE_JOB_SUBSCRIPTIONS && job == nullptr) {
    const int nJob = ippGetInteger(ippFindAttribute(request, "notify-job-id", IPP_TAG_INTEGER), 0);
    job = papplPrinterFindJob(papplClientGetPrinter(client), nJob);
  }
  if (job == nullptr) return Target::kNone;
  return IsJobOf(job, who) ? Target::kOwn : Target::kOther;
}

// The requester as the request's user: PAPPL makes it the owner of the jobs
// it creates. Get-Jobs keeps the name it gives: with my-jobs it only picks
// the jobs listed, and what the list shows of each depends on who asks.
void SetRequester(pappl_client_t* client, ipp_t* request, const Requester& who) {
  papplClientSetUsername(client, who.strName.c_str());
  if (ippGetOperation(request) == IPP_OP_GET_JOBS) return;
  ipp_attribute_t* user;
  while ((user = ippFindAttribute(request, "requesting-user-name", IPP_TAG_ZERO)) != nullptr)
    ippDeleteAttribute(request, user);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
               who.strName.c_str());
}

// The request as PAPPL may take it: no secrets, no job attributes only the
// server sets, the requester as its user; Get-Jobs answers with job-id,
// which tells the requester's own jobs from others'.
void PrepareRequest(pappl_client_t* client, ipp_t* request, const Requester& who) {
  DropSecretAttributes(request);
  DropServerSetJobAttributes(request);
  SetRequester(client, request, who);
  ipp_attribute_t* wanted = ippFindAttribute(request, "requested-attributes", IPP_TAG_KEYWORD);
  if (ippGetOperation(request) == IPP_OP_GET_JOBS && wanted != nullptr &&
      !ippContainsString(wanted, "job-id")) {
    ippSetString(request, &wanted, ippGetCount(wanted), "job-id");
  }
}

void CollectOwnJob(pappl_job_t* job, void* data) {
  auto* pOwn = static_cast<std::pair<const Requester*, std::vector<int>>*>(data);
  if (IsJobOf(job, *pOwn->first)) pOwn->second.push_back(papplJobGetID(job));
}

// Cancel-My-Jobs: the requester's active jobs, or those of them that
// job-ids lists; a listed job of someone else's refuses the request.
void CancelOwnJobs(pappl_client_t* client, ipp_t* request, const Requester& who) {
  pappl_printer_t* printer = papplClientGetPrinter(client);
  std::pair<const Requester*, std::vector<int>> own{&who, {}};
  papplPrinterIterateActiveJobs(printer, CollectOwnJob, &own, 1, 0);
  ipp_attribute_t* listed = ippFindAttribute(request, "job-ids", IPP_TAG_INTEGER);
  std::vector<int> doomed = listed == nullptr ? own.second : std::vector<int>{};
  for (int i = 0; i < ippGetCount(listed); ++i) {
    const int nJob = ippGetInteger(listed, i);
    if (std::find(own.second.begin(), own.second.end(), nJob) == own.second.end()) {
      papplClientRespondIPP(client, IPP_STATUS_ERROR_NOT_AUTHORIZED,
                            "Job #%d is not one of yours or not active.", nJob);
      return;
    }
    doomed.push_back(nJob);
  }
  for (int nJob : doomed) {
    pappl_job_t* job = papplPrinterFindJob(printer, nJob);
    if (job != nullptr && papplJobGetState(job) < IPP_JSTATE_CANCELED) papplJobCancel(job);
  }
  papplClientRespondIPP(client, IPP_STATUS_OK, nullptr);
}

http_status_t Refuse(pappl_client_t* client, const Requester& who, const char* pszWhat) {
  papplLogClient(client, PAPPL_LOGLEVEL_INFO, "Refused %s for \"%s\".", pszWhat,
                 who.strName.c_str());
  return RefusalStatus(who.standing, !g_settings.strAuthService.empty(),
                       httpIsEncrypted(papplClientGetHTTP(client)));
}

// The response's IPP review: the request allowed, others' jobs filtered.
ResponseReview ReviewIppResponse(pappl_client_t* client, http_status_t* pRefusal) {
  ipp_t* request = papplClientGetRequest(client);
  ipp_t* response = papplClientGetResponse(client);
  if (request == nullptr || response == nullptr) return ResponseReview::kSend;
  const Requester who = Identify(client);
  const ipp_op_t op = ippGetOperation(request);
  if (!IsRequestAllowed(op, who.standing, TargetOf(client, request, who))) {
    *pRefusal = Refuse(client, who, ippOpString(op));
    return ResponseReview::kRefuse;
  }
  if (who.standing == Standing::kAdministrator) return ResponseReview::kSend;
  pappl_printer_t* printer = papplClientGetPrinter(client);
  pappl_job_t* job = papplClientGetJob(client);
  HideOthersJobDetails(
      response,
      [&](int nJob) {
        return printer != nullptr && IsJobOf(papplPrinterFindJob(printer, nJob), who);
      },
      job != nullptr ? papplJobGetID(job) : 0);
  return ResponseReview::kSend;
}

}  // namespace

void ConfigureAccess(AccessSettings settings) {
  g_settings = std::move(settings);
}

http_status_t AuthorizeClient(pappl_client_t* client) {
  const Requester who = Identify(client);
  ipp_t* request = papplClientGetRequest(client);
  if (request == nullptr) {
    if (who.standing == Standing::kAdministrator) return HTTP_STATUS_CONTINUE;
    return Refuse(client, who, papplClientGetURI(client));
  }
  PrepareRequest(client, request, who);
  const ipp_op_t op = ippGetOperation(request);
  if (!IsRequestAllowed(op, who.standing, TargetOf(client, request, who))) {
    t_refused = {request, ippGetRequestId(request)};
    return Refuse(client, who, ippOpString(op));
  }
  if (op == IPP_OP_CANCEL_MY_JOBS) {
    CancelOwnJobs(client, request, who);
    t_bAnswered = true;
    return kAnsweredHere;
  }
  if (SendsRasterStream(client) && PrinterIsBusy(papplClientGetPrinter(client))) {
    papplClientRespondIPP(client, IPP_STATUS_ERROR_BUSY, "Currently printing another job.");
    t_bAnswered = true;
    return kAnsweredHere;
  }
  return HTTP_STATUS_CONTINUE;
}

bool MayAdminister(pappl_client_t* client) {
  const Requester who = Identify(client);
  if (who.standing == Standing::kAdministrator) return true;
  Refuse(client, who, "a form");
  return false;
}

ResponseReview ReviewResponse(pappl_client_t* client, http_status_t code, const char* pszType,
                              http_status_t* pRefusal) {
  if (code == kAnsweredHere && t_bAnswered) {
    t_bAnswered = false;
    return ResponseReview::kSkip;
  }
  if (code != HTTP_STATUS_OK || pszType == nullptr) return ResponseReview::kSend;
  if (std::strcmp(pszType, "application/ipp") == 0) {
    ipp_t* request = papplClientGetRequest(client);
    if (request != nullptr && request == t_refused.request &&
        ippGetRequestId(request) == t_refused.nRequestId) {
      t_refused = {};
      return ResponseReview::kSkip;
    }
    return ReviewIppResponse(client, pRefusal);
  }
  if (std::strcmp(pszType, "text/html") != 0) return ResponseReview::kSend;
  const Requester who = Identify(client);
  if (who.standing == Standing::kAdministrator) return ResponseReview::kSend;
  *pRefusal = Refuse(client, who, papplClientGetURI(client));
  return ResponseReview::kRefuse;
}
