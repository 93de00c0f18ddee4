// A file descriptor owned by one scope.
#pragma once

#include <unistd.h>

class Descriptor {
 public:
  explicit Descriptor(int nFd = -1) : m_nFd(nFd) {}
  ~Descriptor() { Close(); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;

  int Get() const { return m_nFd; }
  void Reset(int nFd) {
    Close();
    m_nFd = nFd;
  }
  void Close() {
    if (m_nFd >= 0) close(m_nFd);
    m_nFd = -1;
  }

 private:
  int m_nFd;
};

// Makes a close-on-exec pipe into *pRead and *pWrite. False on failure.
bool MakePipe(Descriptor* pRead, Descriptor* pWrite);
