// The socket: device: a non-blocking connection whose writes wait in
// poll() for room, for the device timeout at most, and wake at a cancel.
#include "socket_device.h"

#include <cups/cups.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <utility>

#include "device_uri.h"

namespace {

// This port is used when a socket: URI gives none.
constexpr int kDefaultPort = 9100;
// This caps the whole connect attempt, across all of a host's addresses.
constexpr int kConnectLimitMillis = 30000;

// The steady clock keeps deadlines unaffected by changes to the wall clock.
int64_t NowMillis() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Connects to one address within the limit; the connected socket, or an
// invalid one with the reason in *pstrError.
Descriptor ConnectTo(const http_addr_t& address, int64_t nDeadlineMillis, std::string* pstrError) {
  Descriptor socketFd(socket(httpAddrFamily(const_cast<http_addr_t*>(&address)),
                             SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  // The connect is non-blocking, so EINPROGRESS is the usual answer; completion is learned from
  // poll and SO_ERROR.
  if (!socketFd.Valid() || (connect(socketFd.Get(), &address.addr,
                                    static_cast<socklen_t>(httpAddrLength(&address))) != 0 &&
                            errno != EINPROGRESS)) {
    *pstrError = std::strerror(errno);
    return Descriptor();
  }
  pollfd stFd = {socketFd.Get(), POLLOUT, 0};
  int nReady = 0;
  do {
    // The wait is recomputed after each EINTR so the deadline still holds; past the deadline, poll
    // gets 0 and returns at once.
    const int64_t nLeft = std::max<int64_t>(0, nDeadlineMillis - NowMillis());
    nReady = poll(&stFd, 1, static_cast<int>(nLeft));
  } while (nReady < 0 && errno == EINTR);
  int nError = 0;
  socklen_t nLength = sizeof nError;
  // A poll result of 0 means the deadline passed before the connection completed.
  if (nReady <= 0) {
    *pstrError = "no answer";
  } else if (getsockopt(socketFd.Get(), SOL_SOCKET, SO_ERROR, &nError, &nLength) != 0 ||
             nError != 0) {
    *pstrError = std::strerror(nError != 0 ? nError : errno);
  } else {
    return socketFd;
  }
  return Descriptor();
}

}  // namespace

bool ParseSocketUri(const std::string& strUri, std::string* pstrHost, int* pnPort,
                    std::string* pstrWhy) {
  DeviceUriParts parts;
  if (!SplitDeviceUri(strUri, &parts, pstrWhy)) return false;
  if (parts.strHost.empty()) {
    *pstrWhy = "a socket: URI names the printer's host";
    return false;
  }
  *pstrHost = parts.strHost;
  *pnPort = parts.nPort > 0 ? parts.nPort : kDefaultPort;
  return true;
}

SocketDevice::SocketDevice(std::string strHost, int nPort, int nTimeoutSeconds)
    : m_strHost(std::move(strHost)), m_nPort(nPort), m_nTimeoutSeconds(nTimeoutSeconds) {}

bool SocketDevice::Connect(std::string* pstrWhy) {
  // Any earlier connection is dropped first, so a failure leaves no socket open.
  m_socket.Reset();
  const std::string strWhere = m_strHost + ":" + std::to_string(m_nPort);
  http_addrlist_t* pList =
      httpAddrGetList(m_strHost.c_str(), AF_UNSPEC, std::to_string(m_nPort).c_str());
  if (pList == nullptr) {
    *pstrWhy = "Cannot find the printer " + strWhere + ": " + cupsLastErrorString();
    return false;
  }
  // Example: a device timeout of 10 s gives 10000 ms, while one of 300 s is capped at 30000 ms.
  // All addresses share this one deadline.
  const int64_t nDeadline = NowMillis() + std::min(m_nTimeoutSeconds * 1000, kConnectLimitMillis);
  // Holds the last tried address's reason; it stays "no address" when no address was tried.
  std::string strError = "no address";
  for (const http_addrlist_t* pAddress = pList;
       pAddress != nullptr && !m_socket.Valid() && NowMillis() < nDeadline;
       pAddress = pAddress->next) {
    m_socket = ConnectTo(pAddress->addr, nDeadline, &strError);
  }
  httpAddrFreeList(pList);
  if (!m_socket.Valid()) {
    *pstrWhy = "Cannot connect to the printer " + strWhere + ": " + strError;
    return false;
  }
  return true;
}

// A connection the printer closed (or that failed) since the last job is
// made again.
bool SocketDevice::Begin(int, std::string* pstrWhy) {
  if (m_socket.Valid()) {
    // A zero-timeout poll checks whether the printer hung up or the socket failed; when nothing is
    // reported, the connection is kept.
    pollfd stFd = {m_socket.Get(), POLLRDHUP, 0};
    if (poll(&stFd, 1, 0) == 0 || (stFd.revents & (POLLRDHUP | POLLHUP | POLLERR)) == 0) {
      return true;
    }
  }
  return Connect(pstrWhy);
}

void SocketDevice::GiveUp(const std::string& strWhy) {
  // An empty reason drops the connection without logging or recording a failure.
  if (!strWhy.empty()) {
    papplDeviceError(Handle(), "%s:%d: %s", m_strHost.c_str(), m_nPort, strWhy.c_str());
    SetFailure(strWhy);
  }
  m_socket.Reset();
}

bool SocketDevice::WaitForRoom(int64_t nLastProgressMillis) {
  for (;;) {
    const bool bCancelled = Cancelled();
    // The limit counts from the last progress, not from this call: with a 300 s timeout and
    // progress 299 s ago, 1000 ms remain. After a cancel, kCancelGraceMillis applies instead.
    const int64_t nLimit = bCancelled ? kCancelGraceMillis : int64_t{m_nTimeoutSeconds} * 1000;
    const int64_t nLeft = nLastProgressMillis + nLimit - NowMillis();
    if (nLeft <= 0) {
      GiveUp(bCancelled ? "The printer took no more data after the job was cancelled"
                        : "The printer accepted no data for " + std::to_string(m_nTimeoutSeconds) +
                              " seconds");
      return false;
    }
    // Once the cancel is seen, the wake descriptor stays readable: it is
    // left out.
    pollfd aFds[2] = {{m_socket.Get(), POLLOUT, 0}, {bCancelled ? -1 : WakeFd(), POLLIN, 0}};
    // A descriptor of -1 is ignored by poll. The timeout is capped at INT_MAX to fit poll's int. A
    // timeout, a wake or EINTR loops back to check the cancel and the time left again.
    const int nReady = poll(aFds, 2, static_cast<int>(std::min<int64_t>(nLeft, INT_MAX)));
    if (nReady < 0 && errno != EINTR) {
      GiveUp(std::string("Cannot write to the printer: ") + std::strerror(errno));
      return false;
    }
    // An error or hang-up shows in the next send().
    if (nReady > 0 && (aFds[0].revents & (POLLOUT | POLLERR | POLLHUP)) != 0) return true;
  }
}

ssize_t SocketDevice::Write(const void* pData, size_t nBytes) {
  const char* pNext = static_cast<const char*>(pData);
  size_t nLeft = nBytes;
  int64_t nLastProgress = NowMillis();
  while (nLeft > 0) {
    // Once GiveUp has dropped the socket, this and every later write fails.
    if (!m_socket.Valid()) return -1;
    // MSG_NOSIGNAL makes a write to a closed connection fail with EPIPE rather than raise SIGPIPE.
    const ssize_t nSent = send(m_socket.Get(), pNext, nLeft, MSG_NOSIGNAL);
    if (nSent > 0) {
      pNext += nSent;
      nLeft -= static_cast<size_t>(nSent);
      // Each partial send restarts the timeout, so only a stall fails the job, not a long write.
      nLastProgress = NowMillis();
    } else if (nSent < 0 && errno == EINTR) {
      continue;
    } else if (nSent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!WaitForRoom(nLastProgress)) return -1;
    } else {
      // GiveUp logs it and keeps it as the job's reason.
      GiveUp(std::string("Cannot write to the printer: ") +
             (nSent < 0 ? std::strerror(errno) : "nothing written"));
      return -1;
    }
  }
  // Only a complete write returns its size; partial progress is never reported.
  return static_cast<ssize_t>(nBytes);
}
