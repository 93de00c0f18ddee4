// Whether a Host header names this server.
#include "host_header.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <cctype>

namespace {

// A port is 1 to 5 decimal digits, e.g. "631" or "8000".
constexpr size_t kMaxPortDigits = 5;

bool IsPort(std::string_view svPort) {
  return !svPort.empty() && svPort.size() <= kMaxPortDigits &&
         std::all_of(svPort.begin(), svPort.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The host part of a Host value, or "" when the value is malformed.
std::string_view HostPart(std::string_view svField) {
  // "[::1]:631" gives "::1". "[::1]x", "[::1]:" and a missing ']' give "", which is refused.
  if (!svField.empty() && svField.front() == '[') {
    const size_t nClose = svField.find(']');
    if (nClose == std::string_view::npos) return {};
    const std::string_view svRest = svField.substr(nClose + 1);
    if (!svRest.empty() && (svRest.front() != ':' || !IsPort(svRest.substr(1)))) return {};
    return svField.substr(1, nClose - 1);
  }
  const size_t nColon = svField.find(':');
  if (nColon == std::string_view::npos) return svField;
  // A value with two or more colons and no brackets is taken whole as an address, so "::1" stays
  // "::1".
  if (svField.find(':', nColon + 1) != std::string_view::npos) return svField;  // bare IPv6
  // "printer.local:631" gives "printer.local". "printer.local:" and "printer.local:http" give "".
  return IsPort(svField.substr(nColon + 1)) ? svField.substr(0, nColon) : std::string_view{};
}

bool IsLoopbackAddress(const std::string& strHost) {
  in_addr v4{};
  // s_addr is in network order. After ntohl the top byte is the first octet, so any 127.x.y.z
  // counts.
  if (inet_pton(AF_INET, strHost.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  in6_addr v6{};
  return inet_pton(AF_INET6, strHost.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

// The name in lower case without a final dot.
std::string Canonical(std::string_view svName) {
  if (!svName.empty() && svName.back() == '.') svName.remove_suffix(1);
  std::string strName(svName);
  for (char& c : strName) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return strName;
}

}  // namespace

bool NamesThisServer(std::string_view hostField, const std::vector<std::string>& ownNames) {
  const std::string strHost = Canonical(HostPart(hostField));
  // A malformed value gives "", and so does a lone "." once Canonical drops the final dot.
  if (strHost.empty()) return false;
  if (strHost == "localhost" || IsLoopbackAddress(strHost)) return true;
  return std::any_of(ownNames.begin(), ownNames.end(), [&strHost](const std::string& strOwn) {
    // Empty and "*" entries are skipped. Otherwise a Host of "*" would match the listen name "*".
    return !strOwn.empty() && strOwn != "*" && Canonical(strOwn) == strHost;
  });
}
