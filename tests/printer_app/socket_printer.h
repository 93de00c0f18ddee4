// A printer's raw port for the tests: a listener on 127.0.0.1 that takes
// the connections of vxprinter's socket: devices and, as told, reads all
// that comes, reads nothing (with a small receive buffer, so that the
// sender's writes soon block), or resets each connection once the first
// bytes have come.
#pragma once

#include <sys/types.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "descriptor.h"

class SocketPrinter {
 public:
  enum class Mode { kRead, kStall, kReset };

  SocketPrinter();   // listens at once; Port() is 0 when it cannot
  ~SocketPrinter();  // stops its thread and closes every connection
  SocketPrinter(const SocketPrinter&) = delete;
  SocketPrinter& operator=(const SocketPrinter&) = delete;

  int Port() const { return m_nPort; }
  std::string Uri() const { return "socket://127.0.0.1:" + std::to_string(m_nPort); }

  // How the connections accepted from now on are served (kRead at first).
  void SetMode(Mode eMode);
  // The connections accepted so far.
  size_t Connections() const;
  // Everything read, the connections' bytes one after the other in the
  // order they were accepted.
  std::string Received() const;
  // Whether every connection read from has been closed by the sender.
  bool AllClosed() const;
  // Bytes the stalled connections hold unread.
  size_t BytesWaiting() const;

 private:
  struct Connection {
    Descriptor socket;
    Mode eMode = Mode::kRead;
    std::string strData;
    bool bClosed = false;
  };

  void Run();
  void Accept();
  void ReadFrom(Connection* pConnection);

  int m_nPort = 0;
  Descriptor m_listener;
  Descriptor m_wakeRead;
  Descriptor m_wakeWrite;
  mutable std::mutex m_mutex;
  Mode m_eMode = Mode::kRead;
  std::vector<Connection> m_connections;
  std::thread m_thread;
};
