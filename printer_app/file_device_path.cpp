// The path check of file: devices: lexical first (inside the file device
// directory, no "." or ".."), then a walk down from that directory that
// opens each component with O_NOFOLLOW, so that no symbolic link, planted
// before or during the walk, can lead the device elsewhere.
#include "file_device_path.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace {

// Every directory of the walk is opened read-only, must be a directory, and is closed on exec.
// O_NOFOLLOW is added only for the components below strAllowed.
constexpr int kDirectoryFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

// {"srv","out"} gives "/srv/out". No components gives "/".
std::string Joined(const std::vector<std::string>& components) {
  std::string strPath;
  for (const std::string& strComponent : components) strPath += "/" + strComponent;
  return strPath.empty() ? "/" : strPath;
}

}  // namespace

bool SplitAbsolutePath(const std::string& strPath, std::vector<std::string>* pComponents,
                       std::string* pstrWhy) {
  pComponents->clear();
  if (strPath.empty() || strPath[0] != '/') {
    *pstrWhy = "\"" + strPath + "\" is not an absolute path";
    return false;
  }
  // Splits at each '/'. For "//srv//out/", the empty pieces between slashes are skipped, giving
  // {"srv","out"}. "/srv/./out" is refused outright.
  size_t nStart = 0;
  while (nStart < strPath.size()) {
    size_t nEnd = strPath.find('/', nStart);
    if (nEnd == std::string::npos) nEnd = strPath.size();
    const std::string strComponent = strPath.substr(nStart, nEnd - nStart);
    if (strComponent == "." || strComponent == "..") {
      *pstrWhy = "\"" + strPath + "\" holds a \"" + strComponent + "\" component";
      return false;
    }
    if (!strComponent.empty()) pComponents->push_back(strComponent);
    nStart = nEnd + 1;
  }
  return true;
}

bool SplitFileDevicePath(const std::string& strAllowed, const std::string& strPath,
                         std::vector<std::string>* pBelow, std::string* pstrWhy) {
  std::vector<std::string> allowed;
  std::vector<std::string> path;
  if (!SplitAbsolutePath(strAllowed, &allowed, pstrWhy) ||
      !SplitAbsolutePath(strPath, &path, pstrWhy)) {
    return false;
  }
  // Compares whole components. With allowed "/srv/out", the path "/srv/outside" is outside even
  // though the text starts the same. "/srv/out/a/b" gives below {"a","b"}.
  if (path.size() < allowed.size() || !std::equal(allowed.begin(), allowed.end(), path.begin())) {
    *pstrWhy = "\"" + strPath + "\" is outside the file device directory " + Joined(allowed);
    return false;
  }
  pBelow->assign(path.begin() + static_cast<std::ptrdiff_t>(allowed.size()), path.end());
  return true;
}

bool OpenFileDeviceDirectory(const std::string& strAllowed, const std::string& strPath,
                             Descriptor* pDirectory, std::string* pstrWhy) {
  std::vector<std::string> below;
  if (!SplitFileDevicePath(strAllowed, strPath, &below, pstrWhy)) return false;
  // strAllowed itself is opened by its text, without O_NOFOLLOW.
  Descriptor directory(open(strAllowed.c_str(), kDirectoryFlags));
  if (!directory.Valid()) {
    *pstrWhy = "cannot open the file device directory " + strAllowed + ": " + std::strerror(errno);
    return false;
  }
  std::string strReached = strAllowed;
  while (strReached.size() > 1 && strReached.back() == '/') strReached.pop_back();
  for (const std::string& strComponent : below) {
    strReached += (strReached.back() == '/' ? "" : "/") + strComponent;
    // Each component is opened relative to the descriptor of the one before it, not by full path.
    // A component replaced by a link between steps therefore meets O_NOFOLLOW.
    Descriptor next(openat(directory.Get(), strComponent.c_str(), kDirectoryFlags | O_NOFOLLOW));
    if (!next.Valid()) {
      // errno is saved before fstatat can change it. The lstat-like fstatat tells a symbolic link
      // apart for the message.
      const int nError = errno;
      struct stat stInfo;
      const bool bLink =
          fstatat(directory.Get(), strComponent.c_str(), &stInfo, AT_SYMLINK_NOFOLLOW) == 0 &&
          S_ISLNK(stInfo.st_mode);
      *pstrWhy = strReached + (bLink               ? " is a symbolic link"
                               : nError == ENOTDIR ? " is not a directory"
                                                   : ": " + std::string(std::strerror(nError)));
      return false;
    }
    directory = std::move(next);
  }
  *pDirectory = std::move(directory);
  return true;
}
