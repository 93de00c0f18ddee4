/*
 * Makes a close-on-exec pipe and hands both its ends to owning Descriptors.
 */
#include "descriptor.h"

#include <fcntl.h>

bool MakePipe(Descriptor* pRead, Descriptor* pWrite) {
  int anPipe[2];
  if (pipe2(anPipe, O_CLOEXEC) != 0) return false;
  pRead->Reset(anPipe[0]);
  pWrite->Reset(anPipe[1]);
  return true;
}
