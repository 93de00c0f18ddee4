// The server's own local socket (see local_socket.h).
//
// How: libpappl.so.1 calls papplSystemAddListeners through its procedure
// linkage table, so the definition below, exported by the program
// (CMakeLists.txt), takes its place; PAPPL's is reached with
// dlsym(RTLD_NEXT).
#include "local_socket.h"

#include <dlfcn.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "descriptor.h"

namespace {

using AddListenersFunction = bool (*)(pappl_system_t*, const char*);

constexpr char kProgramName[] = "vxprinter";
constexpr char kRootSocketDir[] = "/run";

std::mutex g_mutex;
std::string g_strSocketPath;  // guarded by g_mutex

// Connects to the socket at the path: 0 when it answers, else errno.
int ConnectError(const std::string& strPath) {
  // A path that answers is the only case that returns 0; a socket file left by a server that has
  // ended gives ECONNREFUSED, which ClaimLocalSocket reads as stale.
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // sun_path must hold the path and its terminating NUL, so a path of exactly sizeof sun_path
  // bytes is already too long; it is refused rather than cut short, which could reach a different
  // socket.
  if (strPath.size() >= sizeof addr.sun_path) return ENAMETOOLONG;
  std::memcpy(addr.sun_path, strPath.c_str(), strPath.size() + 1);
  Descriptor fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd.Valid()) return errno;
  return connect(fd.Get(), reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0 ? 0 : errno;
}

// Binds a socket of the address's family to it, as a listener would.
bool CanBind(const addrinfo& info, int* pnError) {
  Descriptor fd(socket(info.ai_family, info.ai_socktype | SOCK_CLOEXEC, info.ai_protocol));
  if (!fd.Valid()) {
    *pnError = errno;
    return false;
  }
  const int nOn = 1;
  setsockopt(fd.Get(), SOL_SOCKET, SO_REUSEADDR, &nOn, sizeof nOn);
  // Without IPV6_V6ONLY a bind to the IPv6 wildcard would also take the IPv4 port and fail when
  // only an IPv4 listener holds it; with it each family's entry is tested on its own.
  if (info.ai_family == AF_INET6) setsockopt(fd.Get(), IPPROTO_IPV6, IPV6_V6ONLY, &nOn, sizeof nOn);
  if (bind(fd.Get(), info.ai_addr, info.ai_addrlen) == 0) return true;
  *pnError = errno;
  return false;
}

std::string AddressText(const addrinfo& info) {
  char acHost[NI_MAXHOST] = "";
  char acPort[NI_MAXSERV] = "";
  getnameinfo(info.ai_addr, info.ai_addrlen, acHost, sizeof acHost, acPort, sizeof acPort,
              NI_NUMERICHOST | NI_NUMERICSERV);
  std::string strText = info.ai_family == AF_INET6 ? std::string("[").append(acHost).append("]")
                                                   : std::string(acHost);
  return strText.append(":").append(acPort);
}

}  // namespace

// For uid 1000 on port 8631 this gives papplGetTempDir() + "/vxprinter1000-8631.sock"; for root
// with SNAP_COMMON unset it gives "/run/vxprinter-8631.sock".
std::string LocalSocketPath(uid_t uid, int nPort) {
  const std::string strSuffix = std::string("-").append(std::to_string(nPort)).append(".sock");
  if (uid != 0)
    return std::string(papplGetTempDir()) + "/" + kProgramName + std::to_string(uid) + strSuffix;
  const char* pszSnapCommon = std::getenv("SNAP_COMMON");
  const std::string strDir = pszSnapCommon != nullptr ? pszSnapCommon : kRootSocketDir;
  return strDir + "/" + kProgramName + strSuffix;
}

SocketClaim ClaimLocalSocket(const std::string& strPath, std::string* pstrWhy) {
  struct stat stInfo;
  // lstat rather than stat, so a symbolic link at the path is reported as not a socket instead of
  // being followed to its target.
  if (lstat(strPath.c_str(), &stInfo) != 0) {
    if (errno == ENOENT) return SocketClaim::kFree;
    *pstrWhy = "cannot check the local socket " + strPath + ": " + std::strerror(errno);
    return SocketClaim::kError;
  }
  if (!S_ISSOCK(stInfo.st_mode)) {
    *pstrWhy = strPath + " is there and is not a socket";
    return SocketClaim::kNotASocket;
  }
  const int nError = ConnectError(strPath);
  if (nError == 0) {
    *pstrWhy = "another server is running on the local socket " + strPath;
    return SocketClaim::kLive;
  }
  // Any failure other than a refusal (a permission error, for one) is not taken as proof that the
  // socket is stale, so the path is left alone.
  if (nError != ECONNREFUSED) {
    *pstrWhy = "cannot check the local socket " + strPath + ": " + std::strerror(nError);
    return SocketClaim::kError;
  }
  // ENOENT here means the file went away between the checks; the path is then free all the same.
  if (unlink(strPath.c_str()) != 0 && errno != ENOENT) {
    *pstrWhy = "cannot remove the stale local socket " + strPath + ": " + std::strerror(errno);
    return SocketClaim::kError;
  }
  return SocketClaim::kFree;
}

// Only records the path; it takes effect when papplSystemAddListeners is next called, so it must
// come before PAPPL adds its listeners.
void UseLocalSocket(const std::string& strPath) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_strSocketPath = strPath;
}

// Replaces PAPPL's papplSystemAddListeners: a local socket path becomes the
// one UseLocalSocket gave (when it gave one); other names go to PAPPL as
// they are.
extern "C" bool papplSystemAddListeners(pappl_system_t* system, const char* name) {
  // Resolved once, with thread-safe static initialization; RTLD_NEXT finds the next definition
  // after this object in lookup order, the library's. If there is none, no listener is added and
  // false is returned.
  static const AddListenersFunction original =
      reinterpret_cast<AddListenersFunction>(dlsym(RTLD_NEXT, "papplSystemAddListeners"));
  if (original == nullptr) return false;
  std::string strPath;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    // The path is copied under the lock, so the library's function runs without g_mutex held.
    strPath = g_strSocketPath;
  }
  // Only a name beginning with '/' is taken as a socket path; host names and addresses pass
  // unchanged, and so does any path while no socket path is recorded.
  if (name != nullptr && name[0] == '/' && !strPath.empty())
    return original(system, strPath.c_str());
  return original(system, name);
}

bool LocalSocketActive(std::string* pstrWhy) {
  // RTLD_DEFAULT returns the first definition in the global lookup order; if it is not this one,
  // the library's own calls would skip the replacement and listen on its own path.
  if (dlsym(RTLD_DEFAULT, "papplSystemAddListeners") !=
      reinterpret_cast<void*>(&papplSystemAddListeners)) {
    *pstrWhy = "refusing to start: papplSystemAddListeners is not vxprinter's (is it exported?)";
    return false;
  }
  return true;
}

bool PortIsFree(const std::string& strHost, int nPort, std::string* pstrWhy) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  // An empty host or "*" passes nullptr, and with AI_PASSIVE getaddrinfo returns the wildcard
  // address of each family.
  const bool bAny = strHost.empty() || strHost == "*";
  std::string strName = strHost;
  // "[::1]" becomes "::1" for getaddrinfo; the size test leaves "[]" as it is.
  if (strName.size() > 2 && strName.front() == '[' && strName.back() == ']')
    strName = strName.substr(1, strName.size() - 2);
  addrinfo* pList = nullptr;
  const std::string strPort = std::to_string(nPort);
  if (getaddrinfo(bAny ? nullptr : strName.c_str(), strPort.c_str(), &hints, &pList) != 0 ||
      pList == nullptr) {
    *pstrWhy = "cannot find the addresses of " + strHost;
    return false;
  }
  bool bFree = true;
  // The loop stops at the first address that cannot be bound, so *pstrWhy names that address
  // alone.
  for (const addrinfo* pInfo = pList; pInfo != nullptr && bFree; pInfo = pInfo->ai_next) {
    int nError = 0;
    if (!CanBind(*pInfo, &nError) && nError != EAFNOSUPPORT && nError != EADDRNOTAVAIL) {
      *pstrWhy = AddressText(*pInfo) + ": " + std::strerror(nError);
      bFree = false;
    }
  }
  freeaddrinfo(pList);
  return bFree;
}

void ReleaseLocalSocket() {
  std::lock_guard<std::mutex> lock(g_mutex);
  struct stat stInfo;
  // The path is unlinked only while it is still a socket, so a file of another kind placed there
  // since is kept.
  if (!g_strSocketPath.empty() && lstat(g_strSocketPath.c_str(), &stInfo) == 0 &&
      S_ISSOCK(stInfo.st_mode)) {
    unlink(g_strSocketPath.c_str());
  }
  // Cleared so that a later listener call passes PAPPL's own name through unchanged.
  g_strSocketPath.clear();
}
