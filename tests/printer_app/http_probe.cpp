// One HTTP request to a test server, sent by whichever user runs this (the
// access tests run it as an unprivileged user), written byte for byte as
// asked (libcups would put in a Host header of its own):
//
//   http_probe ENDPOINT METHOD RESOURCE [NAME: VALUE]... < body
//
// ENDPOINT is a port on 127.0.0.1 or the path of a local socket; the body
// (standard input) is sent for POST; each further argument is a request
// header ("Host: localhost" unless one is given). Writes "HTTP <status>\n"
// and the response body (chunks joined) to standard output; exits 0 when a
// whole response came within 30 seconds, 1 otherwise.
#include <netinet/in.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>

namespace {

constexpr auto kLimit = std::chrono::seconds(30);
constexpr size_t kReadSize = 65536;

// A connected socket, or -1.
int Connect(const std::string& strEndpoint) {
  const bool bLocal = !strEndpoint.empty() && strEndpoint.front() == '/';
  sockaddr_un local{};
  sockaddr_in loopback{};
  if (bLocal) {
    if (strEndpoint.size() >= sizeof local.sun_path) return -1;
    local.sun_family = AF_LOCAL;
    std::memcpy(local.sun_path, strEndpoint.c_str(), strEndpoint.size() + 1);
  } else {
    loopback.sin_family = AF_INET;
    loopback.sin_port = htons(static_cast<uint16_t>(std::atoi(strEndpoint.c_str())));
    loopback.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  }
  const int fd = socket(bLocal ? AF_LOCAL : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int nResult = bLocal ? connect(fd, reinterpret_cast<sockaddr*>(&local), sizeof local)
                             : connect(fd, reinterpret_cast<sockaddr*>(&loopback), sizeof loopback);
  if (fd >= 0 && nResult != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

std::string BuildRequest(int argc, char* argv[], const std::string& strBody) {
  std::string strRequest = std::string(argv[2]) + " " + argv[3] + " HTTP/1.1\r\n";
  bool bHost = false;
  for (int i = 4; i < argc; ++i) {
    bHost = bHost || strncasecmp(argv[i], "Host:", 5) == 0;
    strRequest += std::string(argv[i]) + "\r\n";
  }
  if (!bHost) strRequest += "Host: localhost\r\n";
  if (std::strcmp(argv[2], "POST") == 0)
    strRequest += "Content-Length: " + std::to_string(strBody.size()) + "\r\n";
  return strRequest + "\r\n" + strBody;
}

bool WriteAll(int fd, const std::string& strData) {
  size_t nDone = 0;
  while (nDone < strData.size()) {
    const ssize_t nWritten = write(fd, strData.data() + nDone, strData.size() - nDone);
    if (nWritten <= 0) return false;
    nDone += static_cast<size_t>(nWritten);
  }
  return true;
}

// The value of a header in the response's header block (lower-case name).
std::string HeaderValue(const std::string& strHead, const std::string& strName) {
  std::string strLower = strHead;
  for (char& c : strLower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const size_t nPos = strLower.find("\r\n" + strName + ":");
  if (nPos == std::string::npos) return "";
  const size_t nStart = strHead.find_first_not_of(' ', nPos + strName.size() + 3);
  return strHead.substr(nStart, strHead.find("\r\n", nStart) - nStart);
}

// The body of a chunked response once all of it is there.
std::optional<std::string> Unchunked(const std::string& strRaw, size_t nPos) {
  std::string strBody;
  for (;;) {
    const size_t nEnd = strRaw.find("\r\n", nPos);
    if (nEnd == std::string::npos) return std::nullopt;
    const size_t nSize = std::strtoul(strRaw.c_str() + nPos, nullptr, 16);
    if (nSize == 0) return strBody;
    if (strRaw.size() < nEnd + 2 + nSize + 2) return std::nullopt;
    strBody.append(strRaw, nEnd + 2, nSize);
    nPos = nEnd + 2 + nSize + 2;
  }
}

// The body once the whole response is in strRaw (bEnded: the server closed).
std::optional<std::string> Body(const std::string& strRaw, bool bEnded) {
  const size_t nHeadEnd = strRaw.find("\r\n\r\n");
  if (nHeadEnd == std::string::npos) return std::nullopt;
  const std::string strHead = strRaw.substr(0, nHeadEnd);
  if (HeaderValue(strHead, "transfer-encoding") == "chunked")
    return Unchunked(strRaw, nHeadEnd + 4);
  const std::string strLength = HeaderValue(strHead, "content-length");
  const size_t nLength = std::strtoul(strLength.c_str(), nullptr, 10);
  if (!strLength.empty() && strRaw.size() >= nHeadEnd + 4 + nLength)
    return strRaw.substr(nHeadEnd + 4, nLength);
  if (bEnded) return strRaw.substr(nHeadEnd + 4);
  return std::nullopt;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: http_probe ENDPOINT METHOD RESOURCE [NAME: VALUE]... < body\n");
    return 2;
  }
  std::string strBody;
  if (std::strcmp(argv[2], "POST") == 0)
    strBody.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
  const int fd = Connect(argv[1]);
  if (fd < 0 || !WriteAll(fd, BuildRequest(argc, argv, strBody))) {
    std::fprintf(stderr, "http_probe: cannot send to %s\n", argv[1]);
    return 1;
  }
  const auto deadline = std::chrono::steady_clock::now() + kLimit;
  std::string strRaw;
  std::optional<std::string> body;
  bool bEnded = false;
  while (!body && !bEnded && std::chrono::steady_clock::now() < deadline) {
    pollfd wait{fd, POLLIN, 0};
    if (poll(&wait, 1, 100) <= 0) continue;
    char acBuffer[kReadSize];
    const ssize_t nRead = read(fd, acBuffer, sizeof acBuffer);
    bEnded = nRead <= 0;
    if (nRead > 0) strRaw.append(acBuffer, static_cast<size_t>(nRead));
    body = Body(strRaw, bEnded);
  }
  close(fd);
  if (!body || strRaw.compare(0, 9, "HTTP/1.1 ") != 0) {
    std::fprintf(stderr, "http_probe: no whole response (%zu bytes)\n", strRaw.size());
    return 1;
  }
  std::printf("HTTP %d\n", std::atoi(strRaw.c_str() + 9));
  std::fwrite(body->data(), 1, body->size(), stdout);
  return 0;
}
