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
  FileDescriptor(int nFd, bool bOwned) : nFd_(nFd), bOwned_(bOwned) {}
  ~FileDescriptor() {
    if (bOwned_ && nFd_ >= 0) close(nFd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int Get() const { return nFd_; }

 private:
  int nFd_;
  bool bOwned_;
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
    copy_ = std::move(other.copy_);
    pMapping_ = std::exchange(other.pMapping_, nullptr);
    nSize_ = std::exchange(other.nSize_, 0);
    pData_ = pMapping_ ? static_cast<const uint8_t*>(pMapping_) : copy_.data();
    other.pData_ = nullptr;
  }
  return *this;
}

void JobBytes::Release() {
  if (pMapping_) munmap(pMapping_, nSize_);
  pMapping_ = nullptr;
  copy_.clear();
  pData_ = nullptr;
  nSize_ = 0;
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
      pMapping_ = pMap;
      pData_ = static_cast<const uint8_t*>(pMap);
      nSize_ = static_cast<size_t>(stInfo.st_size);
      return true;
    }
  }
  if (!ReadToEnd(fd.Get(), &copy_, pError)) {
    copy_.clear();
    return false;
  }
  pData_ = copy_.data();
  nSize_ = copy_.size();
  return true;
}
