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

#include "descriptor.h"

namespace {

// Grows the buffer by 1 MiB before each read and trims it back to the bytes actually read, so the
// vector never holds unread space afterwards.
bool ReadToEnd(int nFd, std::vector<uint8_t>* pOut, std::string* pError) {
  constexpr size_t kChunk = 1 << 20;
  for (;;) {
    size_t nOld = pOut->size();
    pOut->resize(nOld + kChunk);
    ssize_t nRead = read(nFd, pOut->data() + nOld, kChunk);
    // An interrupted or not-ready read adds nothing and is retried.
    if (nRead < 0 && (errno == EINTR || errno == EAGAIN)) {
      pOut->resize(nOld);
      continue;
    }
    if (nRead < 0) {
      *pError = std::string("cannot read the job: ") + std::strerror(errno);
      return false;
    }
    pOut->resize(nOld + static_cast<size_t>(nRead));
    // A read of zero bytes is the end of input.
    if (nRead == 0) return true;
  }
}

}  // namespace

JobBytes::~JobBytes() {
  Release();
}

// The members start empty, so the Release inside the assignment has nothing to undo.
JobBytes::JobBytes(JobBytes&& other) noexcept {
  *this = std::move(other);
}

// Release first unmaps or clears what this object holds; the moved-from object is left empty with
// a null data pointer.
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
  // The mapping was made with m_nSize bytes, so munmap needs that same length.
  if (m_pMapping) munmap(m_pMapping, m_nSize);
  m_pMapping = nullptr;
  m_vCopy.clear();
  m_pData = nullptr;
  m_nSize = 0;
}

bool JobBytes::Load(const char* pszPath, std::string* pError) {
  Release();
  bool bStdin = std::strcmp(pszPath, "-") == 0;
  // A file it opens is closed again; standard input stays open.
  const Descriptor opened(bStdin ? -1 : open(pszPath, O_RDONLY | O_CLOEXEC));
  const int nFd = bStdin ? STDIN_FILENO : opened.Get();
  if (nFd < 0) {
    *pError = std::string("cannot open ") + pszPath + ": " + std::strerror(errno);
    return false;
  }
  struct stat stInfo {};
  // Only non-empty regular files are mapped; an empty file goes to the read path and yields zero
  // bytes.
  if (fstat(nFd, &stInfo) == 0 && S_ISREG(stInfo.st_mode) && stInfo.st_size > 0) {
    void* pMap = mmap(nullptr, static_cast<size_t>(stInfo.st_size), PROT_READ, MAP_PRIVATE, nFd, 0);
    // A failed mapping falls back to reading. A mapping stays valid after the Descriptor closes
    // the file.
    if (pMap != MAP_FAILED) {
      m_pMapping = pMap;
      m_pData = static_cast<const uint8_t*>(pMap);
      m_nSize = static_cast<size_t>(stInfo.st_size);
      return true;
    }
  }
  if (!ReadToEnd(nFd, &m_vCopy, pError)) {
    // A read error discards any partial copy.
    m_vCopy.clear();
    return false;
  }
  m_pData = m_vCopy.data();
  m_nSize = m_vCopy.size();
  return true;
}
