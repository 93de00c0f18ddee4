// A TCP port on the loopback address for a server under test.
#pragma once

namespace pwgtest {

// A port on 127.0.0.1 that was free a moment ago (the system's choice for
// a socket bound to port 0), or 0 when none could be had.
int FreeLoopbackPort();

}  // namespace pwgtest
