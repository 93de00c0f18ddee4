// The server a client sub-command reaches (see server_target.h).
#include "server_target.h"

#include <cups/cups.h>
#include <dlfcn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <string_view>

#include "descriptor.h"
#include "local_socket.h"

namespace {

using ConnectFunction = http_t* (*)(const char*, int, http_addrlist_t*, int, http_encryption_t, int,
                                    int, int*);
using CloseFunction = void (*)(http_t*);

// Options of papplMainloop that take the next argument as their value.
constexpr std::string_view kOptionsWithValue = "dhjmnotuv";
// This is the path prefix of a printer URI's resource; the printer's name is what follows it.
constexpr std::string_view kPrinterPath = "/ipp/print/";
// This is how long Answers waits for a network server to accept a connection.
constexpr int kCheckMillis = 10000;

// Guards the three values below. The replacements copy or update them under the lock and never
// connect while holding it.
std::mutex g_mutex;
std::optional<ServerTarget> g_target;  // guarded by g_mutex; nullopt: the default server
bool g_bClient = false;                // guarded by g_mutex: ChooseServer ran
std::set<http_t*> g_open;              // guarded by g_mutex: this client's open connections

// dlsym with RTLD_NEXT finds the next definition after this program's own, libcups' httpConnect2.
// The lookup is done once, and a null result makes every connect fail.
ConnectFunction OriginalConnect() {
  static const ConnectFunction original =
      reinterpret_cast<ConnectFunction>(dlsym(RTLD_NEXT, "httpConnect2"));
  return original;
}

CloseFunction OriginalClose() {
  static const CloseFunction original =
      reinterpret_cast<CloseFunction>(dlsym(RTLD_NEXT, "httpClose"));
  return original;
}

// Closes the connections PAPPL's sub-commands leave open (several of
// PAPPL 1.3.1's never close theirs) when the program ends.
void CloseLeftConnections() {
  // The set is emptied under the lock and closed outside it. Closing through libcups' own
  // httpClose skips the replacement, which would take the lock again.
  std::set<http_t*> open;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    open.swap(g_open);
  }
  if (OriginalClose() == nullptr) return;
  for (http_t* http : open) OriginalClose()(http);
}

// The default server's socket for a path PAPPL asks for: its per-user
// path ("...vxprinterUID.sock") becomes this user's, any other root's.
std::string DefaultSocketFor(const char* pszPappl) {
  // Example: for uid 1000, a PAPPL path ending in "1000.sock" maps to this user's socket on
  // kDefaultServerPort. Any other path, and every path for root, maps to root's.
  const std::string strUserName = std::to_string(getuid()) + ".sock";
  const std::string_view svPath = pszPappl;
  const bool bUser = getuid() != 0 && svPath.size() >= strUserName.size() &&
                     svPath.substr(svPath.size() - strUserName.size()) == strUserName;
  return LocalSocketPath(bUser ? getuid() : 0, kDefaultServerPort);
}

bool SocketAnswers(const std::string& strPath) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // The path and its terminating NUL must fit in sun_path, so a path as long as sun_path or longer
  // is refused.
  if (strPath.size() >= sizeof addr.sun_path) return false;
  std::memcpy(addr.sun_path, strPath.c_str(), strPath.size() + 1);
  Descriptor fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  // Only a connect that succeeds counts; a path with no listener, or a refused connect, gives
  // false.
  return fd.Valid() &&
         connect(fd.Get(), reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0;
}

bool Answers(const ServerTarget& target) {
  // Port 0 marks a local socket, which is checked with a plain connect.
  if (target.nPort == 0) return SocketAnswers(target.strHost);
  if (OriginalConnect() == nullptr) return false;
  // The check goes through libcups' own httpConnect2, blocking for at most kCheckMillis; a
  // connection that is made is closed at once.
  http_t* http =
      OriginalConnect()(target.strHost.c_str(), target.nPort, nullptr, AF_UNSPEC,
                        target.bTls ? HTTP_ENCRYPTION_ALWAYS : HTTP_ENCRYPTION_IF_REQUESTED, 1,
                        kCheckMillis, nullptr);
  if (http == nullptr) return false;
  httpClose(http);
  return true;
}

std::string TargetText(const ServerTarget& target) {
  // Example: "/run/p.sock" stays as it is, and host "localhost" with port 8631 gives
  // "localhost:8631".
  return target.nPort == 0 ? target.strHost : target.strHost + ":" + std::to_string(target.nPort);
}

}  // namespace

// These are declared here so ChooseServer can compare their addresses with what the dynamic linker
// resolves.
extern "C" http_t* httpConnect2(const char* host, int port, http_addrlist_t* addrlist, int family,
                                http_encryption_t encryption, int blocking, int msec, int* cancel);
extern "C" void httpClose(http_t* http);

std::optional<ServerTarget> ParseServerTarget(const std::string& strValue, std::string* pstrWhy) {
  ServerTarget target;
  // A value starting with '/' is taken as a local socket path as it stands, with port 0 and no
  // TLS.
  if (!strValue.empty() && strValue[0] == '/') {
    target.strHost = strValue;
    return target;
  }
  char acScheme[32], acUser[256], acHost[256], acResource[1024];
  int nPort = 0;
  if (httpSeparateURI(HTTP_URI_CODING_ALL, strValue.c_str(), acScheme, sizeof acScheme, acUser,
                      sizeof acUser, acHost, sizeof acHost, &nPort, acResource,
                      sizeof acResource) < HTTP_URI_STATUS_OK ||
      (std::strcmp(acScheme, "ipp") != 0 && std::strcmp(acScheme, "ipps") != 0) ||
      acHost[0] == '\0') {
    *pstrWhy = "-u \"" + strValue + "\" is neither a local socket nor an ipp: or ipps: URI";
    return std::nullopt;
  }
  // Example: "/ipp/print/office" names the printer office. "/ipp/print/" and "/ipp/print/a/b" are
  // refused, as is any resource other than "/", empty or "/ipp/system".
  const std::string_view svResource = acResource;
  if (svResource.rfind(kPrinterPath, 0) == 0 && svResource.size() > kPrinterPath.size() &&
      svResource.find('/', kPrinterPath.size()) == std::string_view::npos) {
    target.strPrinter = svResource.substr(kPrinterPath.size());
  } else if (svResource != "/" && !svResource.empty() && svResource != "/ipp/system") {
    *pstrWhy = "-u \"" + strValue + "\" names neither a server nor a printer";
    return std::nullopt;
  }
  // The port is whatever httpSeparateURI returned for the URI.
  target.strHost = acHost;
  target.nPort = nPort;
  target.bTls = std::strcmp(acScheme, "ipps") == 0;
  return target;
}

bool ChooseServer(int argc, char* argv[], std::vector<std::string>* pArgs, std::string* pstrWhy) {
  std::optional<ServerTarget> target;
  bool bPrinterGiven = false;
  pArgs->clear();
  for (int i = 0; i < argc; ++i) {
    const std::string strArg = argv[i];
    // Only two-character arguments after argv[0] count as options; "-dfoo" is copied as a plain
    // argument.
    const bool bOption = i > 0 && strArg.size() == 2 && strArg[0] == '-';
    // Each -u that has a value is removed and replaces any earlier one. A -u with no following
    // argument stays in the arguments.
    if (bOption && strArg[1] == 'u' && i + 1 < argc) {
      target = ParseServerTarget(argv[++i], pstrWhy);
      if (!target) return false;
      continue;
    }
    pArgs->push_back(strArg);
    // An option that takes a value carries the next argument with it, so a value that reads "-u"
    // is never taken as an option. A -d marks the printer as given.
    if (bOption && kOptionsWithValue.find(strArg[1]) != std::string_view::npos && i + 1 < argc) {
      bPrinterGiven = bPrinterGiven || strArg[1] == 'd';
      pArgs->push_back(argv[++i]);
    }
  }
  // A printer named by the URI is added as -d only when no -d was given, so an explicit -d wins.
  if (target && !target->strPrinter.empty() && !bPrinterGiven) {
    pArgs->push_back("-d");
    pArgs->push_back(target->strPrinter);
  }
  // Unless the dynamic linker resolves both names to the definitions in this program, libpappl's
  // calls would reach libcups directly and skip the redirection.
  if (dlsym(RTLD_DEFAULT, "httpConnect2") != reinterpret_cast<void*>(&httpConnect2) ||
      dlsym(RTLD_DEFAULT, "httpClose") != reinterpret_cast<void*>(&httpClose)) {
    *pstrWhy = "httpConnect2 and httpClose are not vxprinter's (are they exported?)";
    return false;
  }
  // Only a server named by -u is checked; the default server is not.
  if (target && !Answers(*target)) {
    *pstrWhy = "no server answers at " + TargetText(*target);
    return false;
  }
  // From here on, every connection this process makes takes the client branch of httpConnect2, and
  // CloseLeftConnections runs at exit.
  std::lock_guard<std::mutex> lock(g_mutex);
  g_target = target;
  g_bClient = true;
  std::atexit(CloseLeftConnections);
  return true;
}

// Replaces libcups' httpConnect2 for this process: PAPPL's sub-commands
// connect to their fixed local socket (a host name that is a path); such a
// connection goes to the server ChooseServer chose. Every other connection,
// and every connection of the server itself, goes where it was meant to.
extern "C" http_t* httpConnect2(const char* host, int port, http_addrlist_t* addrlist, int family,
                                http_encryption_t encryption, int blocking, int msec, int* cancel) {
  const ConnectFunction original = OriginalConnect();
  if (original == nullptr) return nullptr;
  std::optional<ServerTarget> target;
  bool bClient = false;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    target = g_target;
    bClient = g_bClient;
  }
  // Before ChooseServer has run, as in the server process, connections pass through unchanged.
  if (!bClient) return original(host, port, addrlist, family, encryption, blocking, msec, cancel);
  http_t* http = nullptr;
  // Only a host that is an absolute path is redirected; network hosts and a null host go where
  // they were asked to.
  if (host == nullptr || host[0] != '/') {
    http = original(host, port, addrlist, family, encryption, blocking, msec, cancel);
  } else if (!target) {
    const std::string strSocket = DefaultSocketFor(host);
    http = original(strSocket.c_str(), 0, nullptr, AF_LOCAL, encryption, blocking, msec, cancel);
  } else {
    // An ipps: target always uses TLS, whatever the caller asked. The caller's port and address
    // list give way to the target's.
    if (target->bTls) encryption = HTTP_ENCRYPTION_ALWAYS;
    http = original(target->strHost.c_str(), target->nPort, nullptr,
                    target->nPort == 0 ? AF_LOCAL : AF_UNSPEC, encryption, blocking, msec, cancel);
  }
  if (http != nullptr) {
    std::lock_guard<std::mutex> lock(g_mutex);
    // The connection is recorded so CloseLeftConnections can close it at exit if it is never
    // closed before.
    g_open.insert(http);
  }
  return http;
}

// Replaces libcups' httpClose for this process: a connection closed is no
// longer one to close at the end.
extern "C" void httpClose(http_t* http) {
  if (http != nullptr) {
    // The connection is removed before it is closed, so the exit handler never closes one that is
    // already freed.
    std::lock_guard<std::mutex> lock(g_mutex);
    g_open.erase(http);
  }
  if (OriginalClose() != nullptr) OriginalClose()(http);
}
