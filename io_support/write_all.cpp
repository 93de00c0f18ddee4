// The write-everything loop and the copy loop built on it.
#include "write_all.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace {

// Largest request handed to one write() call.
constexpr size_t kMaxWrite = size_t{1} << 30;

}  // namespace

bool WriteAll(int nFd, const void* pData, size_t nLength, const volatile sig_atomic_t* pnStop) {
  const char* p = static_cast<const char*>(pData);
  while (nLength > 0) {
    // The stop flag is checked before every write, so a raised flag ends the loop even after part
    // of the data went out.
    if (pnStop != nullptr && *pnStop) {
      errno = EINTR;
      return false;
    }
    // A short write only advances p: 3000 of 5000 bytes written leaves 2000 for the next turn,
    // each request capped at kMaxWrite.
    const ssize_t nWritten = write(nFd, p, std::min(nLength, kMaxWrite));
    if (nWritten < 0 && errno == EINTR) continue;
    if (nWritten <= 0) return false;
    p += nWritten;
    nLength -= static_cast<size_t>(nWritten);
  }
  return true;
}

bool CopyAll(int nFrom, int nTo) {
  char aBuffer[1 << 16];
  for (;;) {
    const ssize_t nRead = read(nFrom, aBuffer, sizeof aBuffer);
    if (nRead == 0) return true;
    if (nRead < 0 && errno == EINTR) continue;
    if (nRead < 0) return false;
    // Each chunk read is written whole before the next read, with no stop flag.
    if (!WriteAll(nTo, aBuffer, static_cast<size_t>(nRead))) return false;
  }
}
