// The page input reader. Reads go through read() on the stream's descriptor
// (streams without one, such as memory streams, fall back to fread), after a
// poll() that also watches the termination handler's wake-up pipe: a request
// that arrives while the filter waits for its renderer ends the wait at once,
// and one that arrives just before the wait is not missed. An input pipe
// gets a larger buffer, so that a renderer writing into it is woken less
// often.
#include "input_stream.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstring>

#include "job_driver.h"

namespace {

constexpr size_t kBufferSize = 65536;
// Buffer of an input pipe: the most an unprivileged process may ask for by
// default (/proc/sys/fs/pipe-max-size). With the kernel's 64 KiB a writer
// that is ahead of the filter blocks, and is woken, 16 times as often.
constexpr int kInputPipeBytes = 1 << 20;
// Largest request handed to one read() call.
constexpr int64_t kMaxReadSize = 1 << 30;

struct InputBuffer {
  FILE* pFile = nullptr;
  std::array<unsigned char, kBufferSize> abData;
  size_t nPos = 0;
  size_t nLength = 0;
};

InputBuffer g_stInput;

// Raises the buffer of an input pipe to kInputPipeBytes; a pipe with a
// larger buffer keeps it. Silent when the descriptor is no pipe or the
// system refuses (the pipe then works as it is).
void WidenInputPipe(int nFd) {
  struct stat stInfo;
  if (nFd < 0 || fstat(nFd, &stInfo) != 0 || !S_ISFIFO(stInfo.st_mode)) return;
  const int nSize = fcntl(nFd, F_GETPIPE_SZ);
  if (nSize >= 0 && nSize < kInputPipeBytes) fcntl(nFd, F_SETPIPE_SZ, kInputPipeBytes);
}

void Attach(FILE* pInput) {
  if (g_stInput.pFile == pInput) return;
  WidenInputPipe(fileno(pInput));
  g_stInput.pFile = pInput;
  g_stInput.nPos = 0;
  g_stInput.nLength = 0;
}

// Waits until the descriptor can be read (data, end or error). False when a
// termination request is pending. Before the first page copy there is no
// wake-up pipe yet; poll() skips its negative descriptor.
bool WaitReadable(int nFd) {
  for (;;) {
    if (g_nCancelRequested) return false;
    std::array<pollfd, 2> astFds = {{{nFd, POLLIN, 0}, {GetCancelWakeFd(), POLLIN, 0}}};
    const int nReady = poll(astFds.data(), astFds.size(), -1);
    if (nReady < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return true;  // let read() report the problem
    }
    if (astFds[1].revents != 0) return false;
    if (astFds[0].revents != 0) return true;
  }
}

// One read of at most nSize bytes: the count, or 0 at the end of the input, on
// an error, or when a termination request is pending.
int64_t ReadSome(FILE* pInput, void* pDest, int64_t nSize) {
  const size_t nAsk = static_cast<size_t>(std::min(nSize, kMaxReadSize));
  const int nFd = fileno(pInput);
  if (nFd < 0) return static_cast<int64_t>(std::fread(pDest, 1, nAsk, pInput));
  for (;;) {
    if (!WaitReadable(nFd)) return 0;
    const ssize_t nRead = read(nFd, pDest, nAsk);
    if (nRead >= 0) return nRead;
    if (errno != EINTR && errno != EAGAIN) return 0;
  }
}

}  // namespace

int InputGetByte(FILE* pInput) {
  Attach(pInput);
  if (g_stInput.nPos == g_stInput.nLength) {
    const int64_t nRead = ReadSome(pInput, g_stInput.abData.data(), kBufferSize);
    if (nRead <= 0) return kInputEnd;
    g_stInput.nPos = 0;
    g_stInput.nLength = static_cast<size_t>(nRead);
  }
  return g_stInput.abData[g_stInput.nPos++];
}

int64_t InputReadBlock(FILE* pInput, unsigned char* pDest, int64_t nSize) {
  Attach(pInput);
  if (nSize <= 0) return 0;
  const size_t nBuffered = g_stInput.nLength - g_stInput.nPos;
  const int64_t nTaken = std::min<int64_t>(nSize, static_cast<int64_t>(nBuffered));
  std::memcpy(pDest, g_stInput.abData.data() + g_stInput.nPos, static_cast<size_t>(nTaken));
  g_stInput.nPos += static_cast<size_t>(nTaken);

  int64_t nDone = nTaken;
  while (nDone < nSize && !g_nCancelRequested) {
    const int64_t nRead = ReadSome(pInput, pDest + nDone, nSize - nDone);
    if (nRead <= 0) break;
    nDone += nRead;
  }
  return nDone;
}

int64_t InputSkip(FILE* pInput, int64_t nSize) {
  Attach(pInput);
  int64_t nDone = 0;
  while (nDone < nSize && !g_nCancelRequested) {
    if (g_stInput.nPos == g_stInput.nLength) {
      const int64_t nRead = ReadSome(pInput, g_stInput.abData.data(), kBufferSize);
      if (nRead <= 0) break;
      g_stInput.nPos = 0;
      g_stInput.nLength = static_cast<size_t>(nRead);
    }
    const int64_t nTaken =
        std::min<int64_t>(nSize - nDone, static_cast<int64_t>(g_stInput.nLength - g_stInput.nPos));
    g_stInput.nPos += static_cast<size_t>(nTaken);
    nDone += nTaken;
  }
  return nDone;
}

void InputReset() {
  g_stInput.pFile = nullptr;
  g_stInput.nPos = 0;
  g_stInput.nLength = 0;
}
