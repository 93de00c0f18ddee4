// A printer's raw port for the tests (see socket_printer.h).
#include "socket_printer.h"

#include <fcntl.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace {

// Small enough that a sender's writes block soon after the printer stops
// reading.
constexpr int kReceiveBuffer = 4096;

}  // namespace

// On any failure the constructor returns early, leaving Port() at 0 and starting no thread; the
// port is 0 at bind, so the kernel picks one and getsockname reads it back.
SocketPrinter::SocketPrinter() {
  m_listener.Reset(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!m_listener.Valid() || !MakePipe(&m_wakeRead, &m_wakeWrite)) return;
  const int nBuffer = kReceiveBuffer;
  // Set on the listener before listen() so that the connections it accepts start with this small
  // buffer.
  setsockopt(m_listener.Get(), SOL_SOCKET, SO_RCVBUF, &nBuffer, sizeof nBuffer);
  sockaddr_in stAddress = {};
  stAddress.sin_family = AF_INET;
  stAddress.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t nLength = sizeof stAddress;
  if (bind(m_listener.Get(), reinterpret_cast<sockaddr*>(&stAddress), sizeof stAddress) != 0 ||
      listen(m_listener.Get(), 8) != 0 ||
      getsockname(m_listener.Get(), reinterpret_cast<sockaddr*>(&stAddress), &nLength) != 0) {
    return;
  }
  m_nPort = ntohs(stAddress.sin_port);
  m_thread = std::thread(&SocketPrinter::Run, this);
}

SocketPrinter::~SocketPrinter() {
  // Closing the pipe's write end makes its read end readable, which wakes Run's poll and ends the
  // thread; without this, join would wait forever.
  m_wakeWrite.Close();
  if (m_thread.joinable()) m_thread.join();
}

void SocketPrinter::SetMode(Mode eMode) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_eMode = eMode;
}

size_t SocketPrinter::Connections() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_connections.size();
}

std::string SocketPrinter::Received() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  std::string strAll;
  for (const Connection& connection : m_connections) strAll += connection.strData;
  return strAll;
}

bool SocketPrinter::AllClosed() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  for (const Connection& connection : m_connections) {
    // Stalled connections are never read, so their closing goes unseen and they are skipped here.
    if (connection.eMode != Mode::kStall && !connection.bClosed) return false;
  }
  return true;
}

size_t SocketPrinter::BytesWaiting() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  size_t nWaiting = 0;
  for (const Connection& connection : m_connections) {
    int nBytes = 0;
    // SIOCINQ gives the bytes queued in the socket's receive buffer that no read has taken yet.
    if (connection.eMode == Mode::kStall && ioctl(connection.socket.Get(), SIOCINQ, &nBytes) == 0) {
      nWaiting += static_cast<size_t>(nBytes);
    }
  }
  return nWaiting;
}

void SocketPrinter::Accept() {
  Descriptor connection(accept4(m_listener.Get(), nullptr, nullptr, SOCK_CLOEXEC));
  if (!connection.Valid()) return;
  std::lock_guard<std::mutex> lock(m_mutex);
  // Each connection keeps the mode in force when it was accepted, so a later SetMode leaves it
  // unchanged.
  m_connections.push_back({std::move(connection), m_eMode, "", false});
}

void SocketPrinter::ReadFrom(Connection* pConnection) {
  char aBuffer[65536];
  const ssize_t nRead = read(pConnection->socket.Get(), aBuffer, sizeof aBuffer);
  if (nRead > 0) {
    pConnection->strData.append(aBuffer, static_cast<size_t>(nRead));
  } else if (nRead == 0 || errno != EINTR) {
    pConnection->bClosed = true;
  }
  // A zero-second linger makes close() send a reset instead of an orderly end, right after the
  // first bytes arrive.
  if (pConnection->eMode == Mode::kReset && !pConnection->strData.empty()) {
    const linger stLinger = {1, 0};  // close() sends a reset
    setsockopt(pConnection->socket.Get(), SOL_SOCKET, SO_LINGER, &stLinger, sizeof stLinger);
    pConnection->socket.Close();
    pConnection->bClosed = true;
  }
}

// Serves the listener and the reading connections until the wake pipe
// closes.
void SocketPrinter::Run() {
  for (;;) {
    // The poll set is rebuilt on every pass; slot 0 is the wake pipe, slot 1 the listener, and
    // connection slots follow from 2.
    std::vector<pollfd> fds = {{m_wakeRead.Get(), POLLIN, 0}, {m_listener.Get(), POLLIN, 0}};
    // These are vector positions, not pointers, because Accept may append and reallocate
    // m_connections while poll waits.
    std::vector<size_t> indexes;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      for (size_t i = 0; i < m_connections.size(); ++i) {
        if (m_connections[i].eMode == Mode::kStall || m_connections[i].bClosed) continue;
        fds.push_back({m_connections[i].socket.Get(), POLLIN, 0});
        indexes.push_back(i);
      }
    }
    // The lock is not held during poll, so SetMode and the queries never wait for traffic.
    if (poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR) return;
    if (fds[0].revents != 0) return;
    if (fds[1].revents & POLLIN) Accept();
    std::lock_guard<std::mutex> lock(m_mutex);
    // fds[i + 2] corresponds to m_connections[indexes[i]]; a connection accepted during this pass
    // is polled only from the next one.
    for (size_t i = 0; i < indexes.size(); ++i) {
      if (fds[i + 2].revents != 0) ReadFrom(&m_connections[indexes[i]]);
    }
  }
}
