// The parts of vxprinter's access check that have logic of their own: the
// policy table, the owner of a loopback client's socket (from sample tables
// and from real connections), the Host header, what others see of a job,
// the admin group, Basic credentials and their PAM check, and the job
// attributes no client may set.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <pappl/pappl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <bit>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "access_policy.h"
#include "account.h"
#include "host_header.h"
#include "pam_login.h"
#include "public_job_view.h"
#include "secret_attributes.h"
#include "socket_owner.h"
#include "temp_dir.h"

namespace {

using Kind = OperationKind;
// Short names for the three standings that the policy functions take. kRemote is the unverified
// standing, used wherever a test needs a client that is neither administrator nor user.
constexpr Standing kAdmin = Standing::kAdministrator;
constexpr Standing kUser = Standing::kUser;
constexpr Standing kRemote = Standing::kUnverified;

// Every operation the administration list names, the operations of a job's
// owner and the public ones: who may make them on what.
TEST(AccessPolicy, OperationTable) {
  // Each row holds an operation code and the kind KindOf must report for it; the loop below
  // derives every allowed or refused expectation from that kind alone.
  const struct {
    ipp_op_t op;
    Kind kind;
  } operations[] = {
      {IPP_OP_CREATE_PRINTER, Kind::kAdministration},
      {IPP_OP_DELETE_PRINTER, Kind::kAdministration},
      {IPP_OP_SET_PRINTER_ATTRIBUTES, Kind::kAdministration},
      {IPP_OP_SET_SYSTEM_ATTRIBUTES, Kind::kAdministration},
      {IPP_OP_SHUTDOWN_ALL_PRINTERS, Kind::kAdministration},
      {IPP_OP_DISABLE_ALL_PRINTERS, Kind::kAdministration},
      {IPP_OP_ENABLE_ALL_PRINTERS, Kind::kAdministration},
      {IPP_OP_PAUSE_ALL_PRINTERS, Kind::kAdministration},
      {IPP_OP_PAUSE_ALL_PRINTERS_AFTER_CURRENT_JOB, Kind::kAdministration},
      {IPP_OP_RESUME_ALL_PRINTERS, Kind::kAdministration},
      {IPP_OP_PAUSE_PRINTER, Kind::kAdministration},
      {IPP_OP_PAUSE_PRINTER_AFTER_CURRENT_JOB, Kind::kAdministration},
      {IPP_OP_RESUME_PRINTER, Kind::kAdministration},
      {IPP_OP_ENABLE_PRINTER, Kind::kAdministration},
      {IPP_OP_DISABLE_PRINTER, Kind::kAdministration},
      {IPP_OP_HOLD_NEW_JOBS, Kind::kAdministration},
      {IPP_OP_RELEASE_HELD_NEW_JOBS, Kind::kAdministration},
      {IPP_OP_CANCEL_JOBS, Kind::kAdministration},
      {IPP_OP_CANCEL_CURRENT_JOB, Kind::kAdministration},
      {IPP_OP_IDENTIFY_PRINTER, Kind::kAdministration},
      {IPP_OP_CREATE_SYSTEM_SUBSCRIPTIONS, Kind::kAdministration},
      {IPP_OP_GET_SUBSCRIPTIONS, Kind::kAdministration},
      {IPP_OP_PAPPL_FIND_DEVICES, Kind::kAdministration},
      {IPP_OP_PAPPL_FIND_DRIVERS, Kind::kAdministration},
      {IPP_OP_PRINT_URI, Kind::kAdministration},  // PAPPL does not offer it
      {static_cast<ipp_op_t>(0x7777), Kind::kAdministration},
      {IPP_OP_CANCEL_JOB, Kind::kOwner},
      {IPP_OP_SEND_DOCUMENT, Kind::kOwner},
      {IPP_OP_CLOSE_JOB, Kind::kOwner},
      {IPP_OP_HOLD_JOB, Kind::kOwner},
      {IPP_OP_RELEASE_JOB, Kind::kOwner},
      {IPP_OP_SET_JOB_ATTRIBUTES, Kind::kOwner},
      {IPP_OP_CREATE_JOB_SUBSCRIPTIONS, Kind::kOwner},
      {IPP_OP_GET_NOTIFICATIONS, Kind::kOwner},
      {IPP_OP_CANCEL_SUBSCRIPTION, Kind::kOwner},
      {IPP_OP_PRINT_JOB, Kind::kPublic},
      {IPP_OP_VALIDATE_JOB, Kind::kPublic},
      {IPP_OP_CREATE_JOB, Kind::kPublic},
      {IPP_OP_GET_PRINTER_ATTRIBUTES, Kind::kPublic},
      {IPP_OP_GET_JOBS, Kind::kPublic},
      {IPP_OP_GET_JOB_ATTRIBUTES, Kind::kPublic},
      {IPP_OP_CANCEL_MY_JOBS, Kind::kPublic},
      {IPP_OP_GET_PRINTERS, Kind::kPublic},
      {IPP_OP_GET_SYSTEM_ATTRIBUTES, Kind::kPublic},
  };
  // For each row, an administrator is allowed on every target, while a user and an unverified
  // client are expected to get the same answer as each other.
  for (const auto& row : operations) {
    SCOPED_TRACE(ippOpString(row.op));
    EXPECT_EQ(KindOf(row.op), row.kind);
    for (Target target : {Target::kNone, Target::kOwn, Target::kOther}) {
      EXPECT_TRUE(IsRequestAllowed(row.op, kAdmin, target));
      for (Standing who : {kUser, kRemote}) {
        // Public operations are allowed on any target, owner operations only on Target::kOwn, and
        // administration never. For example, IPP_OP_CANCEL_JOB as kUser is allowed with kOwn and
        // refused with kNone and kOther.
        const bool bExpected =
            row.kind == Kind::kPublic || (row.kind == Kind::kOwner && target == Target::kOwn);
        // Standings and targets are streamed as integers so that a failure names the combination.
        EXPECT_EQ(IsRequestAllowed(row.op, who, target), bExpected)
            << static_cast<int>(who) << " " << static_cast<int>(target);
      }
    }
  }
}

// RefusalStatus picks the HTTP status of a refused request. A user always gets 403. An unverified
// client gets 403 without a login service, 426 when a login service exists but the connection is
// not encrypted, and 401 only when both hold.
TEST(AccessPolicy, RefusalLeadsToALogin) {
  const struct {
    Standing who;
    bool bLoginService, bEncrypted;
    http_status_t expected;
  } cases[] = {
      {kUser, true, true, HTTP_STATUS_FORBIDDEN},
      {kUser, false, false, HTTP_STATUS_FORBIDDEN},
      {kRemote, false, true, HTTP_STATUS_FORBIDDEN},
      {kRemote, true, false, HTTP_STATUS_UPGRADE_REQUIRED},
      {kRemote, true, true, HTTP_STATUS_UNAUTHORIZED},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RefusalStatus(c.who, c.bLoginService, c.bEncrypted), c.expected)
        << static_cast<int>(c.who) << c.bLoginService << c.bEncrypted;
  }
}

// Lines as /proc/net/tcp and /proc/net/tcp6 write them (little-endian
// words): a client socket and its server's end, a closed connection's
// leftover (TIME_WAIT, uid 0), an orphan still established (inode 0).
constexpr char kTcpTable[] =
    "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout "
    "inode\n"
    "   0: 0100007F:C350 0100007F:1F90 01 00000000:00000000 00:00000000 00000000 65534        0 "
    "4242 1 0000000000000000 20 4 30 10 -1\n"
    "   1: 0100007F:1F90 0100007F:C350 01 00000000:00000000 00:00000000 00000000     0        0 "
    "4243 1 0000000000000000 20 4 30 10 -1\n"
    "   2: 0100007F:C351 0100007F:1F90 06 00000000:00000000 03:00000DB6 00000000     0        0 "
    "0 3 0000000000000000\n"
    "   3: 0100007F:C352 0100007F:1F90 01 00000000:00000000 00:00000000 00000000     0        0 "
    "0 1 0000000000000000 20 4 30 10 -1\n";
// Row 0 is an IPv6 loopback client and row 1 an IPv4 client written as an IPv4-mapped address;
// both are found by the same lookup as the IPv4 table.
constexpr char kTcp6Table[] =
    "  sl  local_address                         remote_address                        st "
    "tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n"
    "   0: 00000000000000000000000001000000:D431 00000000000000000000000001000000:1F90 01 "
    "00000000:00000000 00:00000000 00000000  1000        0 777 1 0000000000000000 20 4 1 10 -1\n"
    "   1: 0000000000000000FFFF00000100007F:D432 0000000000000000FFFF00000100007F:1F90 01 "
    "00000000:00000000 00:00000000 00000000    33        0 778 1 0000000000000000 20 4 1 10 -1\n";

// FindSocketOwner returns the uid column of the line whose local and remote endpoints both match
// exactly, so swapping the endpoints finds the server's end (uid 0) instead. Several cases give
// nullopt: the TIME_WAIT line, the line with inode 0, an endpoint with no line, an empty local
// endpoint, a uid that is not a number and a line cut short.
TEST(SocketOwner, FindsTheClientsLine) {
  const struct {
    const char* pszTable;
    const char* pszLocal;
    const char* pszRemote;
    std::optional<uid_t> expected;
  } cases[] = {
      {kTcpTable, "0100007F:C350", "0100007F:1F90", 65534},  // the client, not the server's end
      {kTcpTable, "0100007F:1F90", "0100007F:C350", 0},      // the server's end, asked as such
      {kTcpTable, "0100007F:C351", "0100007F:1F90", std::nullopt},  // TIME_WAIT
      {kTcpTable, "0100007F:C352", "0100007F:1F90", std::nullopt},  // no longer open
      {kTcpTable, "0100007F:C353", "0100007F:1F90", std::nullopt},  // none
      {kTcpTable, "", "0100007F:1F90", std::nullopt},
      {kTcp6Table, "00000000000000000000000001000000:D431", "00000000000000000000000001000000:1F90",
       1000},
      {kTcp6Table, "0000000000000000FFFF00000100007F:D432", "0000000000000000FFFF00000100007F:1F90",
       33},
      {"   0: 0100007F:C350 0100007F:1F90 01 0:0 0:0 0 12x 0 9\n", "0100007F:C350", "0100007F:1F90",
       std::nullopt},  // a uid that is no number
      {"   0: 0100007F:C350 0100007F:1F90 01\n", "0100007F:C350", "0100007F:1F90",
       std::nullopt},  // a short line
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FindSocketOwner(c.pszTable, c.pszLocal, c.pszRemote), c.expected)
        << c.pszLocal << " " << c.pszRemote;
  }
}

// Builds a sockaddr_storage with the port in network order; any family other than AF_INET is
// filled as IPv6. Port 0 lets bind choose a free port.
sockaddr_storage Address(int nFamily, const char* pszAddress, int nPort) {
  sockaddr_storage addr{};
  addr.ss_family = static_cast<sa_family_t>(nFamily);
  if (nFamily == AF_INET) {
    auto& v4 = reinterpret_cast<sockaddr_in&>(addr);
    v4.sin_port = htons(static_cast<uint16_t>(nPort));
    inet_pton(AF_INET, pszAddress, &v4.sin_addr);
  } else {
    auto& v6 = reinterpret_cast<sockaddr_in6&>(addr);
    v6.sin6_port = htons(static_cast<uint16_t>(nPort));
    inet_pton(AF_INET6, pszAddress, &v6.sin6_addr);
  }
  return addr;
}

TEST(SocketOwner, EndpointsAndLoopback) {
  if constexpr (std::endian::native == std::endian::little) {
    EXPECT_EQ(ProcEndpoint(Address(AF_INET, "127.0.0.1", 8080)), "0100007F:1F90");
    EXPECT_EQ(ProcEndpoint(Address(AF_INET6, "::1", 54321)),
              "00000000000000000000000001000000:D431");
    EXPECT_EQ(ProcEndpoint(Address(AF_INET6, "::ffff:127.0.0.1", 8080)),
              "0000000000000000FFFF00000100007F:1F90");
  }
  // A local socket has no /proc/net/tcp form, so ProcEndpoint gives an empty string, which
  // FindSocketOwner does not match (see the empty-local case above).
  sockaddr_storage local{};
  local.ss_family = AF_LOCAL;
  EXPECT_EQ(ProcEndpoint(local), "");
  EXPECT_TRUE(IsLoopbackAddress(Address(AF_INET, "127.8.9.10", 1)));
  EXPECT_TRUE(IsLoopbackAddress(Address(AF_INET6, "::1", 1)));
  EXPECT_TRUE(IsLoopbackAddress(Address(AF_INET6, "::ffff:127.0.0.1", 1)));
  EXPECT_FALSE(IsLoopbackAddress(Address(AF_INET, "192.0.2.1", 1)));
  EXPECT_FALSE(IsLoopbackAddress(Address(AF_INET6, "::ffff:192.0.2.1", 1)));
  EXPECT_FALSE(IsLoopbackAddress(Address(AF_INET6, "2001:db8::1", 1)));
  EXPECT_FALSE(IsLoopbackAddress(local));
}

// A descriptor closed when it goes away.
struct Socket {
  // Owns one descriptor, where -1 means nothing to close. Copying is deleted so that no two
  // objects close the same fd.
  int fd = -1;
  explicit Socket(int nFd) : fd(nFd) {}
  ~Socket() {
    if (fd >= 0) close(fd);
  }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
};

// The kernel's own tables: the accepted end of a real loopback connection
// (IPv4, IPv6, an IPv4 client of a dual-stack listener) belongs to this
// process's user, and so does the peer of a local socket.
TEST(SocketOwner, RealConnections) {
  const struct {
    int nListenFamily;
    const char* pszListen;
    int nConnectFamily;
    const char* pszConnect;
  } cases[] = {{AF_INET, "127.0.0.1", AF_INET, "127.0.0.1"},
               {AF_INET6, "::1", AF_INET6, "::1"},
               {AF_INET6, "::", AF_INET, "127.0.0.1"}};
  // Listener, client and accepted end all live in this process, so the uid found for the client
  // must equal getuid().
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.pszListen) + " <- " + c.pszConnect);
    Socket listener(socket(c.nListenFamily, SOCK_STREAM, 0));
    sockaddr_storage addr = Address(c.nListenFamily, c.pszListen, 0);
    // When the machine lacks a family, socket or bind fails and the case is skipped rather than
    // failed.
    if (listener.fd < 0 || bind(listener.fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
      continue;  // no IPv6 on this machine
    // Port 0 was bound, so the kernel's choice is read back with getsockname before connecting.
    ASSERT_EQ(listen(listener.fd, 1), 0);
    socklen_t nSize = sizeof addr;
    ASSERT_EQ(getsockname(listener.fd, reinterpret_cast<sockaddr*>(&addr), &nSize), 0);
    // sin_port and sin6_port sit at the same offset, so reading through sockaddr_in also gives an
    // IPv6 listener's port.
    const int nPort = ntohs(reinterpret_cast<sockaddr_in&>(addr).sin_port);
    Socket client(socket(c.nConnectFamily, SOCK_STREAM, 0));
    // The third case connects over IPv4 to an IPv6 wildcard listener, so the accepted end sees an
    // IPv4-mapped peer, the form in row 1 of kTcp6Table.
    sockaddr_storage target = Address(c.nConnectFamily, c.pszConnect, nPort);
    ASSERT_EQ(connect(client.fd, reinterpret_cast<sockaddr*>(&target), sizeof target), 0);
    Socket accepted(accept(listener.fd, nullptr, nullptr));
    ASSERT_GE(accepted.fd, 0);
    // LoopbackClientOwner is given the server's accepted descriptor and answers with the uid
    // owning the client's end of the connection.
    EXPECT_EQ(LoopbackClientOwner(accepted.fd), getuid());
  }
  int pair[2];
  ASSERT_EQ(socketpair(AF_LOCAL, SOCK_STREAM, 0, pair), 0);
  Socket one(pair[0]);
  Socket two(pair[1]);
  // For a local socket the peer's uid comes from LocalSocketPeerUid, while LoopbackClientOwner
  // gives nullopt because such a socket has no loopback address.
  EXPECT_EQ(LocalSocketPeerUid(one.fd), getuid());
  EXPECT_EQ(LoopbackClientOwner(one.fd), std::nullopt);
}

// NamesThisServer accepts a Host value that names loopback (localhost, any 127.x.x.x, or ::1 bare
// or bracketed) or one of the configured names. Matching ignores case and allows a trailing dot,
// and an optional port must be digits and in range. A name that merely starts or ends with one of
// these is refused.
TEST(HostHeader, NamesThisServerOnly) {
  // The "*" entry does not make "*" itself an accepted Host, as the last cases show.
  const std::vector<std::string> own = {"printserver", "vm.local", "*"};
  const struct {
    const char* pszHost;
    bool bExpected;
  } cases[] = {
      {"localhost", true},
      {"localhost:8631", true},
      {"LocalHost.:8631", true},
      {"127.0.0.1", true},
      {"127.0.0.1:8631", true},
      {"127.45.6.7:1", true},
      {"[::1]", true},
      {"[::1]:8631", true},
      {"::1", true},
      {"printserver:8631", true},
      {"PrintServer", true},
      {"vm.local.", true},
      {"1evil.example:8631", false},
      {"evil.local:8631", false},
      {"localhost.evil.example", false},
      {"127.0.0.1.evil.example", false},
      {"192.0.2.1", false},
      {"[::2]:8631", false},
      {"[::1]x", false},
      {"[::1", false},
      {"localhost:", false},
      {"localhost:86a1", false},
      {"localhost:123456", false},
      {"*", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(NamesThisServer(c.pszHost, own), c.bExpected) << c.pszHost;
}

// The attribute names of each group of a response ("|" between groups).
std::string GroupNames(ipp_t* response) {
  // Appends "|" at each change of group tag and at each separator, then each attribute name
  // followed by a space. A separator between two job groups adds one "|" for itself (no name,
  // group IPP_TAG_ZERO) and another when the next group starts, hence "||" in the expectations.
  // The leading "|" comes from the first group differing from IPP_TAG_ZERO.
  std::string strText;
  ipp_tag_t group = IPP_TAG_ZERO;
  for (ipp_attribute_t* attr = ippFirstAttribute(response); attr != nullptr;
       attr = ippNextAttribute(response)) {
    if (ippGetGroupTag(attr) != group || ippGetName(attr) == nullptr) strText += "|";
    group = ippGetGroupTag(attr);
    if (ippGetName(attr) != nullptr) strText += std::string(ippGetName(attr)) + " ";
  }
  return strText;
}

// Writes one job group. my-own-note is an attribute no filter could know by name, so its removal
// from another's job shows that unknown attributes are dropped as well.
void AddJob(ipp_t* response, int nJob, const char* pszName) {
  ippAddInteger(response, IPP_TAG_JOB, IPP_TAG_INTEGER, "job-id", nJob);
  ippAddString(response, IPP_TAG_JOB, IPP_TAG_NAME, "job-name", nullptr, pszName);
  ippAddString(response, IPP_TAG_JOB, IPP_TAG_NAME, "job-originating-user-name", nullptr, "u");
  ippAddString(response, IPP_TAG_JOB, IPP_TAG_NAME, "document-name-supplied", nullptr, "d.pdf");
  ippAddString(response, IPP_TAG_JOB, IPP_TAG_TEXT, "my-own-note", nullptr, "secret");
  ippAddInteger(response, IPP_TAG_JOB, IPP_TAG_ENUM, "job-state", IPP_JSTATE_HELD);
  ippAddString(response, IPP_TAG_JOB, IPP_TAG_URI, "job-uri", nullptr, "ipp://localhost/1");
}

// Get-Jobs as a user sees it: the own job whole, the other's state only.
// A response to an empty request of the operation.
ipp_t* NewResponse(ipp_op_t op) {
  // ippNewResponse copies attributes-charset and attributes-natural-language from the request,
  // which is why every expected string starts with those two. After that the request is no longer
  // needed.
  ipp_t* request = ippNewRequest(op);
  ipp_t* response = ippNewResponse(request);
  ippDelete(request);
  return response;
}

// The lambda says which job ids the client owns (only 1). The last argument is the job taken for a
// group with no job-id; 0 is not owned. Job 2 keeps only job-id, job-state and job-uri. The
// id-less group loses its only attribute, leaving "||". The event group is judged by notify-job-id
// 2 and keeps notify-job-id and job-state.
TEST(PublicJobView, OthersJobsLoseWhatIsPrivate) {
  ipp_t* response = NewResponse(IPP_OP_GET_JOBS);
  AddJob(response, 1, "mine");
  ippAddSeparator(response);
  AddJob(response, 2, "theirs");
  ippAddSeparator(response);
  ippAddString(response, IPP_TAG_JOB, IPP_TAG_NAME, "job-name", nullptr, "no id");
  ippAddInteger(response, IPP_TAG_EVENT_NOTIFICATION, IPP_TAG_INTEGER, "notify-job-id", 2);
  ippAddString(response, IPP_TAG_EVENT_NOTIFICATION, IPP_TAG_NAME, "job-name", nullptr, "x");
  ippAddInteger(response, IPP_TAG_EVENT_NOTIFICATION, IPP_TAG_ENUM, "job-state", 4);
  HideOthersJobDetails(
      response, [](int nJob) { return nJob == 1; }, 0);
  EXPECT_EQ(GroupNames(response),
            "|attributes-charset attributes-natural-language "
            "|job-id job-name job-originating-user-name document-name-supplied my-own-note "
            "job-state job-uri "
            "||job-id job-state job-uri "
            "||notify-job-id job-state ");
  ippDelete(response);
}

// Get-Job-Attributes: a group without job-id is the request's job.
TEST(PublicJobView, GroupWithoutIdIsTheRequestsJob) {
  // With nDefault 1 the id-less group counts as the client's own and keeps job-name. With 2 it is
  // treated as another's, so job-name goes and job-state stays.
  for (int nDefault : {1, 2}) {
    ipp_t* response = NewResponse(IPP_OP_GET_JOB_ATTRIBUTES);
    ippAddString(response, IPP_TAG_JOB, IPP_TAG_NAME, "job-name", nullptr, "n");
    ippAddInteger(response, IPP_TAG_JOB, IPP_TAG_ENUM, "job-state", IPP_JSTATE_HELD);
    HideOthersJobDetails(
        response, [](int nJob) { return nJob == 1; }, nDefault);
    EXPECT_EQ(ippFindAttribute(response, "job-name", IPP_TAG_ZERO) != nullptr, nDefault == 1);
    EXPECT_NE(ippFindAttribute(response, "job-state", IPP_TAG_ZERO), nullptr);
    ippDelete(response);
  }
}

// IsAdministrator is true for uid 0 whatever group is named, even an unknown or empty one. Other
// accounts need membership in the named group, here through the primary group of nobody. The test
// relies on a nobody account and a nogroup group existing.
TEST(Account, AdministratorsAreRootAndTheGroup) {
  const Account root = AccountOfUid(0);
  EXPECT_EQ(root.strName, "root");
  const std::optional<Account> nobody = AccountOfName("nobody");
  ASSERT_TRUE(nobody);
  EXPECT_TRUE(IsAdministrator(root, "no-such-group-here"));
  EXPECT_TRUE(IsAdministrator(root, ""));
  EXPECT_FALSE(IsAdministrator(*nobody, "no-such-group-here"));
  EXPECT_FALSE(IsAdministrator(*nobody, "root"));
  // Its primary group makes nobody a member.
  EXPECT_TRUE(IsAdministrator(*nobody, "nogroup"));
  EXPECT_FALSE(AccountOfName("no-such-user-here"));
  // A uid with no passwd entry still yields an Account, named by the decimal uid, and it is not an
  // administrator.
  const Account stranger = AccountOfUid(4040404);
  EXPECT_EQ(stranger.strName, "4040404");
  EXPECT_FALSE(IsAdministrator(stranger, "nogroup"));
}

// The scheme is matched without regard to case, and extra spaces before the token are skipped. The
// decoded text is split at its first colon, so the password may contain colons or be empty, but
// the user may not be empty. A token with a space or surplus padding, another scheme, or no token
// at all is refused.
TEST(PamLogin, BasicCredentials) {
  const struct {
    const char* pszHeader;
    const char* pszUser;  // nullptr: refused
    const char* pszPassword;
  } cases[] = {
      {"Basic YWxpY2U6czNjcjN0", "alice", "s3cr3t"},
      {"basic  YWxpY2U6czNjcjN0", "alice", "s3cr3t"},
      {"Basic YWxpY2U6YTpi", "alice", "a:b"},  // the first colon ends the user
      {"Basic YWxpY2U6", "alice", ""},
      {"Basic Ym9iOnB3PQ==", "bob", "pw="},
      {"Basic OnB3", nullptr, nullptr},           // no user
      {"Basic YWxpY2U=", nullptr, nullptr},       // no colon
      {"Basic YWxp Y2U6eA==", nullptr, nullptr},  // not base64
      {"Basic YWxpY2U6eA===", nullptr, nullptr},
      {"Digest username=alice", nullptr, nullptr},
      {"Basic", nullptr, nullptr},
  };
  // The outputs start as "-" and are compared only when parsing is expected to succeed.
  for (const auto& c : cases) {
    std::string strUser = "-";
    std::string strPassword = "-";
    EXPECT_EQ(ParseBasicCredentials(c.pszHeader, &strUser, &strPassword), c.pszUser != nullptr)
        << c.pszHeader;
    if (c.pszUser != nullptr) {
      EXPECT_EQ(strUser, c.pszUser);
      EXPECT_EQ(strPassword, c.pszPassword);
    }
  }
}

// PAM services of a private configuration directory: one that takes the
// password "open-sesame" (pam_exec reads it from the conversation), one
// whose account check fails, one that takes nothing.
TEST(PamLogin, PamDecides) {
  // The last argument of CheckPamLogin is the PAM configuration directory, so these three services
  // are read from the temporary directory, not the system's.
  pwgtest::TempDir dir;
  // pam_exec with expose_authtok passes the password on standard input. grep -qxzF succeeds only
  // when a whole record equals open-sesame, so "open-sesame!" and the empty password fail.
  const std::map<std::string, std::string> services = {
      {"vx-password",
       "auth required pam_exec.so expose_authtok quiet /usr/bin/grep -qxzF open-sesame\n"
       "account required pam_permit.so\n"},
      {"vx-locked", "auth required pam_permit.so\naccount required pam_deny.so\n"},
      {"vx-closed", "auth required pam_deny.so\naccount required pam_permit.so\n"},
  };
  // Each temporary ofstream is flushed and closed at the end of its statement, before any PAM call
  // reads the file.
  for (const auto& [strName, strText] : services) std::ofstream(dir.File(strName)) << strText;
  const char* pszDir = dir.Path().c_str();
  EXPECT_TRUE(CheckPamLogin("vx-password", "root", "open-sesame", "192.0.2.1", pszDir));
  EXPECT_FALSE(CheckPamLogin("vx-password", "root", "open-sesame!", "192.0.2.1", pszDir));
  EXPECT_FALSE(CheckPamLogin("vx-password", "root", "", "192.0.2.1", pszDir));
  // A login passes only when both stages pass: vx-locked accepts any password but fails the
  // account stage, and vx-closed fails the auth stage.
  EXPECT_FALSE(CheckPamLogin("vx-locked", "root", "x", "192.0.2.1", pszDir));
  EXPECT_FALSE(CheckPamLogin("vx-closed", "root", "x", "192.0.2.1", pszDir));
}

// A job cannot claim an owner or a state; the same names outside the job
// group (Cancel-Job's job-id) stay.
TEST(SecretAttributes, ServerSetJobAttributesDropped) {
  // job-id, job-originating-user-name and job-state are removed from the job group, while copies
  // and job-name stay. The operation group's job-id also stays, so the filter looks at the group
  // as well as the name.
  ipp_t* request = ippNewRequest(IPP_OP_PRINT_JOB);
  ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", 7);
  ippAddInteger(request, IPP_TAG_JOB, IPP_TAG_INTEGER, "copies", 2);
  ippAddString(request, IPP_TAG_JOB, IPP_TAG_NAME, "job-originating-user-name", nullptr, "root");
  ippAddInteger(request, IPP_TAG_JOB, IPP_TAG_INTEGER, "job-id", 1);
  ippAddInteger(request, IPP_TAG_JOB, IPP_TAG_ENUM, "job-state", IPP_JSTATE_COMPLETED);
  ippAddString(request, IPP_TAG_JOB, IPP_TAG_NAME, "job-name", nullptr, "report");
  DropServerSetJobAttributes(request);
  EXPECT_EQ(GroupNames(request),
            "|attributes-charset attributes-natural-language job-id |copies job-name ");
  ippDelete(request);
}

}  // namespace
