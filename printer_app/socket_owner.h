// Who is at the other end of a client connection, as the kernel knows it:
// the peer's credentials on the local socket, the owner of the client's
// socket for a loopback TCP connection.
#pragma once

#include <sys/socket.h>
#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

// True for a loopback address: 127.0.0.0/8, ::1 and ::ffff:127.0.0.0/104.
bool IsLoopbackAddress(const sockaddr_storage& addr);

// An endpoint as /proc/net/tcp and /proc/net/tcp6 write it: the address as
// the kernel's 32-bit words in upper-case hex (in the host's byte order), a
// colon and the port in hex ("0100007F:1F90" for 127.0.0.1:8080 here). ""
// for a family that is neither IPv4 nor IPv6.
std::string ProcEndpoint(const sockaddr_storage& addr);

// The uid that owns the established socket whose local end is svLocal and
// whose remote end is svRemote (ProcEndpoint's form) in table, the text of
// /proc/net/tcp or /proc/net/tcp6. nullopt when no line matches, or the
// matching socket is no longer established or no longer open (a closed
// socket's line carries uid 0, whoever owned it).
std::optional<uid_t> FindSocketOwner(std::string_view table, std::string_view svLocal,
                                     std::string_view svRemote);

// The uid that owns the client's end of the loopback TCP connection
// accepted as fd, from /proc/net/tcp and /proc/net/tcp6 (an IPv4 client of
// an IPv6 listener shows there with its IPv4 addresses); nullopt when it
// cannot be found.
std::optional<uid_t> LoopbackClientOwner(int fd);

// The uid of the process at the other end of the local socket fd
// (SO_PEERCRED); nullopt when the kernel does not say.
std::optional<uid_t> LocalSocketPeerUid(int fd);
