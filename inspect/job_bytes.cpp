// Loading a job: regular files are mapped read-only, so even very large jobs
// cost no copy; anything else (a pipe, a terminal) is read to its end.
#include "job_bytes.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace {

// Closes a descriptor that it opened when it goes out of scope; standard
// input stays open.
class FileDescriptor {
 public:
  FileDescriptor(int nFd, bool bOwned) : m_nFd(nFd), m_bOwned(bOwned) {}
  ~FileDescriptor() {
    if (m_bOwned && m_nFd >= 0) close(m_nFd);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int Get() const { return m_nFd; }

 private:
  int m_nFd;
  bool m_bOwned;
};

bool ReadToEnd(int nFd, std::vector<uint8_t>* pOut, std::string* pError) {
  constexpr size_t kChunk = 1 << 20;
  for (;;) {
    size_t nOld = pOut->size();
    pOut->resize(nOld + kChunk);
    ssize_t nRead = read(nFd, pOut->data() + nOld, kChunk);
    if (nRead < 0 && (errno == EINTR || errno == EAGAIN)) {
      pOut->resize(nOld);
      continue;
    }
    if (nRead < 0) {
      *pError = std::string("cannot read the job: ") + std::strerror(errno);
      return false;
    }
    pOut->resize(nOld + static_cast<size_t>(nRead));
    if (nRead == 0) return true;
  }
}

}  // namespace

JobBytes::~JobBytes() {
  Release();
}

JobBytes::JobBytes(JobBytes&& other) noexcept {
  *this = std::move(other);
}

JobBytes& JobBytes::operator=(JobBytes&& other) noexcept {
  if (this != &other) {
    Release();
    m_vCopy = std::move(other.m_vCopy);
    m_pMapping = std::exchange(other.m_pMapping, nullptr);
    m_nSize = std::exchange(other.m_nSize, 0);
    m_pData = m_pMapping ? static_cast<const uint8_t*>(m_pMapping) : m_vCopy.data();
    other.m_pData = nullptr;
  }
  return *this;
}

void JobBytes::Release() {
  if (m_pMapping) munmap(m_pMapping, m_nSize);
  m_pMapping = nullptr;
  m_vCopy.clear();
  m_pData = nullptr;
  m_nSize = 0;
}

bool JobBytes::Load(const char* pszPath, std::string* pError) {
  Release();
  bool bStdin = std::strcmp(pszPath, "-") == 0;
  FileDescriptor fd(bStdin ? STDIN_FILENO : open(pszPath, O_RDONLY | O_CLOEXEC), !bStdin);
  if (fd.Get() < 0) {
    *pError = std::string("cannot open ") + pszPath + ": " + std::strerror(errno);
    return false;
  }
  struct stat stInfo {};
  if (fstat(fd.Get(), &stInfo) == 0 && S_ISREG(stInfo.st_mode) && stInfo.st_size > 0) {
    void* pMap =
        mmap(nullptr, static_cast<size_t>(stInfo.st_size), PROT_READ, MAP_PRIVATE, fd.Get(), 0);
    if (pMap != MAP_FAILED) {
      m_pMapping = pMap;
      m_pData = static_cast<const uint8_t*>(pMap);
      m_nSize = static_cast<size_t>(stInfo.st_size);
      return true;
    }
  }
  if (!ReadToEnd(fd.Get(), &m_vCopy, pError)) {
    m_vCopy.clear();
    return false;
  }
  m_pData = m_vCopy.data();
  m_nSize = m_vCopy.size();
  return true;
}
