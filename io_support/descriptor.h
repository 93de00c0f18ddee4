// A file descriptor owned by one scope, and a pipe of two of them.
#pragma once

// Owns a descriptor: closes it when it goes out of scope or is replaced.
class Descriptor {
 public:
  explicit Descriptor(int nFd = -1) : m_nFd(nFd) {}
  ~Descriptor() { Close(); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  Descriptor(Descriptor&& other) noexcept : m_nFd(other.Release()) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
  }

  int Get() const { return m_nFd; }
  bool Valid() const { return m_nFd >= 0; }

  // Closes the descriptor held, if any, and takes nFd.
  void Reset(int nFd = -1);

  // Closes the descriptor. False when closing it reported an error (a
  // delayed write error, say); true when it closed or there was none.
  bool Close();

  // Gives up ownership: the descriptor is no longer closed here.
  int Release();

 private:
  int m_nFd;
};

// Makes a close-on-exec pipe into *pRead and *pWrite, with nExtraFlags
// (O_NONBLOCK, say) on both ends. False on failure.
bool MakePipe(Descriptor* pRead, Descriptor* pWrite, int nExtraFlags = 0);
