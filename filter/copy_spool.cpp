// The copy spool file: creation in TMPDIR, band writes and reads, removal.
#include "copy_spool.h"

#include <fcntl.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "job_driver.h"
#include "write_all.h"

namespace {

constexpr int kCreateAttempts = 1000;
constexpr char kDefaultTempDir[] = "/tmp";
// Largest request handed to one read() or write() call.
constexpr int64_t kMaxTransfer = 1 << 30;

// The spool directory: TMPDIR when it is set (even when empty), else /tmp.
const char* SpoolDirectory() {
  const char* pszDir = std::getenv("TMPDIR");
  return pszDir != nullptr ? pszDir : kDefaultTempDir;
}

}  // namespace

int CreateTempFile(char* pszPath, int nSize) {
  if (pszPath == nullptr || nSize < 2) return -1;
  const char* pszDir = SpoolDirectory();

  for (int nAttempt = 0; nAttempt < kCreateAttempts; ++nAttempt) {
    timeval stNow{};
    gettimeofday(&stNow, nullptr);
    // A path that does not fit is refused rather than cut: a cut path could
    // name a file in another directory.
    const int nLength = std::snprintf(pszPath, static_cast<size_t>(nSize - 1), "%s/%08lx%05lx",
                                      pszDir, static_cast<unsigned long>(stNow.tv_sec),
                                      static_cast<unsigned long>(stNow.tv_usec));
    if (nLength < 0 || nLength >= nSize - 1) {
      pszPath[0] = '\0';
      return -1;
    }
    const int nFd = open(pszPath, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (nFd >= 0) return nFd;
    if (errno != EEXIST) return -1;
  }
  return -1;
}

bool WriteSpoolBand(const unsigned char* pBand, int64_t nSize) {
  return nSize <= 0 || WriteAll(nTempFd, pBand, static_cast<size_t>(nSize), &g_nCancelRequested);
}

int ReadSpoolBand(unsigned char* pBand, int64_t nSize) {
  int64_t nDone = 0;
  while (nDone < nSize) {
    const size_t nAsk = static_cast<size_t>(std::min(nSize - nDone, kMaxTransfer));
    const ssize_t nRead = read(nTempFd, pBand + nDone, nAsk);
    if (nRead > 0) {
      nDone += nRead;
    } else if (nRead < 0 && (errno == EINTR || errno == EAGAIN) && !g_nCancelRequested) {
      continue;
    } else {
      return 1;
    }
  }
  return 0;
}

int OpenUnnamedSpool() {
  szTempPath[0] = '\0';
  const char* pszDir = SpoolDirectory();
  // An empty TMPDIR puts the spool's name at the root ("/" + name).
  const int nFd = open(pszDir[0] != '\0' ? pszDir : "/", O_RDWR | O_TMPFILE | O_CLOEXEC, 0600);
  if (nFd >= 0) return nFd;
  const int nNamedFd = CreateTempFile(szTempPath, static_cast<int>(sizeof(szTempPath)));
  // The name is forgotten too, so that no later removal can hit another
  // job's file that took the same name meanwhile.
  if (nNamedFd >= 0) unlink(szTempPath);
  szTempPath[0] = '\0';
  return nNamedFd;
}

void DropSpoolFile() {
  if (nTempFd < 0) return;
  // The spool has no name (OpenUnnamedSpool): closing it is its end.
  close(nTempFd);
  nTempFd = -1;
}
