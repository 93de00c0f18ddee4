// Peer credentials and the owners of loopback TCP sockets.
#include "socket_owner.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <utility>
#include <vector>

namespace {

// The kernel's socket tables, one line per TCP socket; LoopbackClientOwner reads the one that
// matches the client's address family afresh on each call.
constexpr char kTcpTable[] = "/proc/net/tcp";
constexpr char kTcp6Table[] = "/proc/net/tcp6";
// Compared as text with the st field, two hex digits as the tables write them.
constexpr std::string_view kEstablished = "01";

// The fields of a table line: "sl local remote st tx:rx tr:when retrnsmt uid timeout inode ...".
enum Field { kLocal = 1, kRemote = 2, kState = 3, kUid = 7, kInode = 9, kFieldCount = 10 };

// The first nMax whitespace-separated fields of a line.
std::vector<std::string_view> SplitFields(std::string_view svLine, size_t nMax) {
  // The fields are views into svLine, so they are valid only while the text they were cut from
  // lives. With nMax 10, the columns after the inode are never split.
  std::vector<std::string_view> fields;
  size_t nPos = 0;
  while (fields.size() < nMax) {
    nPos = svLine.find_first_not_of(" \t", nPos);
    if (nPos == std::string_view::npos) break;
    // For the last field, find_first_of gives npos, and min turns that into the line's end.
    const size_t nEnd = std::min(svLine.find_first_of(" \t", nPos), svLine.size());
    fields.push_back(svLine.substr(nPos, nEnd - nPos));
    // nEnd is a separator or the end; the next find_first_not_of skips the whole run of blanks, so
    // columns padded with several spaces yield no empty fields.
    nPos = nEnd;
  }
  return fields;
}

// memcpy reads the four bytes without any alignment demand and keeps them in the host's byte
// order: on a little-endian host the bytes 7F 00 00 01 give 0x0100007F.
uint32_t Word(const void* pBytes) {
  uint32_t nWord = 0;
  std::memcpy(&nWord, pBytes, sizeof nWord);
  return nWord;
}

// A table that cannot be opened gives an empty string, which matches no socket.
std::string ReadTable(const char* pszPath) {
  std::ifstream in(pszPath);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The IPv4 address of an IPv4-mapped IPv6 address, with its port.
sockaddr_storage Unmapped(const sockaddr_storage& addr) {
  const auto& v6 = reinterpret_cast<const sockaddr_in6&>(addr);
  sockaddr_storage result{};
  auto& v4 = reinterpret_cast<sockaddr_in&>(result);
  v4.sin_family = AF_INET;
  v4.sin_port = v6.sin6_port;
  std::memcpy(&v4.sin_addr, &v6.sin6_addr.s6_addr[12], sizeof v4.sin_addr);
  return result;
}

bool IsMapped(const sockaddr_storage& addr) {
  return addr.ss_family == AF_INET6 &&
         IN6_IS_ADDR_V4MAPPED(&reinterpret_cast<const sockaddr_in6&>(addr).sin6_addr);
}

}  // namespace

bool IsLoopbackAddress(const sockaddr_storage& addr) {
  if (addr.ss_family == AF_INET) {
    return (ntohl(reinterpret_cast<const sockaddr_in&>(addr).sin_addr.s_addr) >> 24) == 127;
  }
  if (addr.ss_family != AF_INET6) return false;
  // A mapped address is judged as its IPv4 address; the recursion stops after one step, since
  // Unmapped always returns AF_INET.
  if (IsMapped(addr)) return IsLoopbackAddress(Unmapped(addr));
  return IN6_IS_ADDR_LOOPBACK(&reinterpret_cast<const sockaddr_in6&>(addr).sin6_addr);
}

std::string ProcEndpoint(const sockaddr_storage& addr) {
  // The longest form, 32 hex digits, a colon, four port digits and the NUL, needs 38 bytes.
  char acText[64];
  if (addr.ss_family == AF_INET) {
    const auto& v4 = reinterpret_cast<const sockaddr_in&>(addr);
    // The port is converted to host order so that its hex is its number: 8080 prints as 1F90.
    std::snprintf(acText, sizeof acText, "%08X:%04X", Word(&v4.sin_addr), ntohs(v4.sin_port));
    return acText;
  }
  if (addr.ss_family != AF_INET6) return "";
  const auto& v6 = reinterpret_cast<const sockaddr_in6&>(addr);
  const uint8_t* pBytes = v6.sin6_addr.s6_addr;
  // Each of the four words is printed in the host's order, as tcp6 lists them.
  std::snprintf(acText, sizeof acText, "%08X%08X%08X%08X:%04X", Word(pBytes), Word(pBytes + 4),
                Word(pBytes + 8), Word(pBytes + 12), ntohs(v6.sin6_port));
  return acText;
}

std::optional<uid_t> FindSocketOwner(std::string_view table, std::string_view svLocal,
                                     std::string_view svRemote) {
  // An empty endpoint comes from an unknown family; it is refused here so it can never match.
  if (svLocal.empty() || svRemote.empty()) return std::nullopt;
  size_t nStart = 0;
  while (nStart < table.size()) {
    // A last line without '\n' makes find give npos; min turns that into the text's end.
    const size_t nEnd = std::min(table.find('\n', nStart), table.size());
    const std::vector<std::string_view> fields =
        SplitFields(table.substr(nStart, nEnd - nStart), kFieldCount);
    // Stepping past the newline; after the last line nStart exceeds the size and the loop ends.
    nStart = nEnd + 1;
    // A short line, or a line for another socket or for a socket that is not usable, is skipped,
    // so a later line can still match.
    if (fields.size() < kFieldCount || fields[kLocal] != svLocal || fields[kRemote] != svRemote ||
        fields[kState] != kEstablished || fields[kInode] == "0") {
      continue;
    }
    uid_t nUid = 0;
    const std::string_view svUid = fields[kUid];
    const auto [pEnd, error] = std::from_chars(svUid.data(), svUid.data() + svUid.size(), nUid);
    // The first matching line decides. A uid with a sign, trailing text or a value too big for
    // uid_t gives nullopt instead of a wrong uid, without trying later lines.
    if (error != std::errc() || pEnd != svUid.data() + svUid.size()) return std::nullopt;
    return nUid;
  }
  return std::nullopt;
}

std::optional<uid_t> LoopbackClientOwner(int fd) {
  sockaddr_storage client{};
  sockaddr_storage server{};
  socklen_t nClientSize = sizeof client;
  socklen_t nServerSize = sizeof server;
  // The client's address is looked up as a table line's local end and ours as its remote end. Only
  // a loopback client's socket is on this host, so other clients are not looked up.
  if (getpeername(fd, reinterpret_cast<sockaddr*>(&client), &nClientSize) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&server), &nServerSize) != 0 ||
      !IsLoopbackAddress(client)) {
    return std::nullopt;
  }
  // The client's socket: its local end is our peer, its remote end is us.
  std::vector<std::pair<const char*, std::pair<sockaddr_storage, sockaddr_storage>>> places = {
      {client.ss_family == AF_INET ? kTcpTable : kTcp6Table, {client, server}}};
  // When both ends are IPv4-mapped, tcp6 with the mapped form is tried first, then tcp with both
  // ends unmapped.
  if (IsMapped(client) && IsMapped(server))
    places.push_back({kTcpTable, {Unmapped(client), Unmapped(server)}});
  for (const auto& [pszTable, ends] : places) {
    const std::optional<uid_t> owner =
        FindSocketOwner(ReadTable(pszTable), ProcEndpoint(ends.first), ProcEndpoint(ends.second));
    // The first place that yields an owner wins.
    if (owner) return owner;
  }
  return std::nullopt;
}

std::optional<uid_t> LocalSocketPeerUid(int fd) {
  ucred credentials{};
  socklen_t nSize = sizeof credentials;
  // A size other than that of ucred is not read as an answer, so a short reply never becomes a
  // uid.
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &nSize) != 0 ||
      nSize != sizeof credentials) {
    return std::nullopt;
  }
  return credentials.uid;
}
