// The descriptor owner and the close-on-exec pipe.
#include "descriptor.h"

#include <fcntl.h>
#include <unistd.h>

void Descriptor::Reset(int nFd) {
  Close();
  m_nFd = nFd;
}

bool Descriptor::Close() {
  if (m_nFd < 0) return true;
  // The member is cleared before close() runs, so even a failed close leaves nothing behind to be
  // closed a second time.
  const int nFd = m_nFd;
  m_nFd = -1;
  return close(nFd) == 0;
}

int Descriptor::Release() {
  const int nFd = m_nFd;
  m_nFd = -1;
  return nFd;
}

bool MakePipe(Descriptor* pRead, Descriptor* pWrite, int nExtraFlags) {
  int anPipe[2];
  // Both ends are always close-on-exec, whatever nExtraFlags holds; on failure the two Descriptors
  // keep what they held.
  if (pipe2(anPipe, O_CLOEXEC | nExtraFlags) != 0) return false;
  pRead->Reset(anPipe[0]);
  pWrite->Reset(anPipe[1]);
  return true;
}
