// The server's local socket, one per server: named after the server's
// port (or given by "-o local-socket=PATH"), never taken from a server
// that still answers on it, and where the command line finds it.
//
// PAPPL 1.3.1 names the socket after the program and user alone, and
// replaces whatever is at that path when it listens: a second server, or a
// test run as root, took the socket of the server already running, and the
// command line then reached the wrong server. vxprinter names the socket
// itself and puts its name in place of PAPPL's by defining
// papplSystemAddListeners (see local_socket.cpp).
#pragma once

#include <pappl/pappl.h>
#include <sys/types.h>

#include <string>

// The port the command line reaches when it is given no "-u", and the
// server's when it is given no "server-port".
constexpr int kDefaultServerPort = 8631;

// The local socket of the server of that user on that port: for root
// "$SNAP_COMMON/vxprinter-PORT.sock", else "/run/vxprinter-PORT.sock"; for
// another user "TMPDIR/vxprinterUID-PORT.sock" (TMPDIR as PAPPL finds it),
// the directories PAPPL uses for its own socket.
std::string LocalSocketPath(uid_t uid, int nPort);

// What is at a socket path before a server listens there.
enum class SocketClaim {
  kFree,        // nothing there, or a stale socket (removed)
  kLive,        // a server answers there: another server must not start
  kNotASocket,  // something else is there: it is left alone
  kError,       // it cannot be checked or removed
};

// Checks the path, removing a socket nobody answers on (a server that
// ended without removing it). *pstrWhy says why for anything but kFree.
SocketClaim ClaimLocalSocket(const std::string& strPath, std::string* pstrWhy);

// Makes strPath the local socket the server listens on: PAPPL's main loop
// asks papplSystemAddListeners for its own path, which is replaced by this
// one. Call from the system callback after ClaimLocalSocket.
void UseLocalSocket(const std::string& strPath);

// True when the replacement of papplSystemAddListeners is the one the
// process uses; false with the reason in *pstrWhy.
bool LocalSocketActive(std::string* pstrWhy);

// Checks that every address of strHost (PAPPL's listen-hostname: a name,
// an address, "*" for any) can take a listener on nPort now. False with
// the reason ("127.0.0.1:8631: Address already in use") in *pstrWhy.
bool PortIsFree(const std::string& strHost, int nPort, std::string* pstrWhy);

// Removes the local socket UseLocalSocket gave, once the server has
// stopped listening (PAPPL leaves it behind).
void ReleaseLocalSocket();
