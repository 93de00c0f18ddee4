// A free loopback port, asked of the system with a socket bound to port 0.
#include "loopback_port.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include "descriptor.h"

namespace pwgtest {

int FreeLoopbackPort() {
  Descriptor socketFd(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (socketFd.Get() < 0) return 0;
  sockaddr_in stAddress = {};
  stAddress.sin_family = AF_INET;
  stAddress.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t nLength = sizeof stAddress;
  if (bind(socketFd.Get(), reinterpret_cast<sockaddr*>(&stAddress), sizeof stAddress) != 0 ||
      getsockname(socketFd.Get(), reinterpret_cast<sockaddr*>(&stAddress), &nLength) != 0) {
    return 0;
  }
  return ntohs(stAddress.sin_port);
}

}  // namespace pwgtest
