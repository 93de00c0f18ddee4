// vxprinter's socket: device (a printer's raw port, 9100 unless the URI
// names another). Every write has a time limit: a printer that takes no
// data for the device timeout fails the job with a message saying so, and
// after a cancel a write gives up once the printer has taken nothing for a
// short grace. A connection that failed is closed; the next job connects
// again. (No SNMP: status, supplies and the device ID are not asked.)
#pragma once

#include <cstdint>
#include <string>

#include "descriptor.h"
#include "guarded_device.h"

class SocketDevice : public GuardedDevice {
 public:
  // The printer at strHost, nPort; nTimeoutSeconds: the device timeout.
  SocketDevice(std::string strHost, int nPort, int nTimeoutSeconds);

  // Connects (within the connect limit: the device timeout, at most 30
  // seconds). False with the reason in *pstrWhy.
  bool Connect(std::string* pstrWhy);

  void EndJob() override {}
  ssize_t Write(const void* pData, size_t nBytes) override;

 protected:
  // Connects again when the last job's connection failed.
  bool Begin(int nJob, std::string* pstrWhy) override;

 private:
  // Waits until the socket takes data again; false (the socket closed, the
  // failure noted) once the printer has taken nothing for too long.
  bool WaitForRoom(int64_t nLastProgressMillis);
  void GiveUp(const std::string& strWhy);

  std::string m_strHost;
  int m_nPort;
  int m_nTimeoutSeconds;
  Descriptor m_socket;  // non-blocking; invalid after a failure
};

// Reads the host and port of a socket: URI (port 9100 when it names none).
// False with the reason in *pstrWhy.
bool ParseSocketUri(const std::string& strUri, std::string* pstrHost, int* pnPort,
                    std::string* pstrWhy);
