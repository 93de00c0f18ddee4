// A preload library that makes file operations fail or crawl, for the fault
// injection tests. Built without sanitizers and loaded with LD_PRELOAD; all
// behaviour is chosen through the environment, read on every call:
//
//   FAULT_WRITE_DIR    write(), fwrite(), fputs(), fprintf(), fflush(), fsync()
//                      and fclose() on files whose path starts with this text fail
//                      with FAULT_ERRNO (default ENOSPC); fclose still closes.
//   FAULT_WRITE_AFTER  that many matching write calls succeed before the failures
//                      start (default 0).
//   FAULT_READ_DIR     read() on files whose path starts with this text fails with EIO.
//   FAULT_DELAY_US     every call that opens, writes, flushes, closes, renames,
//                      removes or changes the mode of a file first sleeps this long.
//   FAULT_SIGTERM_AT   the program sends itself SIGTERM, once, at a known point:
//                      "first-read"  the first read() of standard input;
//                      "input-end"   the read() of standard input that meets its end;
//                      "rewind"      an lseek() back to the start of a file;
//                      "output:N"    the fwrite() to standard output that takes it
//                                    past N bytes;
//                      "input:N"     the read() of standard input that takes it past
//                                    N bytes.
//   FAULT_NEW_SIZE     every operator new[] (nothrow) of exactly this many bytes
//                      returns nullptr, as when the memory has run out.
#include <dlfcn.h>
#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

std::atomic<long> g_nMatchingWrites{0};
std::atomic<bool> g_bSigtermSent{false};
std::atomic<long long> g_nOutputBytes{0};
std::atomic<long long> g_nInputBytes{0};

// Sends SIGTERM to the program when FAULT_SIGTERM_AT names this point (and
// it has not been sent yet).
void SigtermAt(const char* pszPoint) {
  const char* pszWanted = getenv("FAULT_SIGTERM_AT");
  if (pszWanted == nullptr || strcmp(pszWanted, pszPoint) != 0) return;
  if (!g_bSigtermSent.exchange(true)) kill(getpid(), SIGTERM);
}

// For "<pszPoint>N" (pszPoint "output:" or "input:"): counts nBytes more on
// *pnCount and sends SIGTERM once the count passes N.
void CountBytes(const char* pszPoint, std::atomic<long long>* pnCount, size_t nBytes) {
  const char* pszWanted = getenv("FAULT_SIGTERM_AT");
  const size_t nPointLength = strlen(pszPoint);
  if (pszWanted == nullptr || strncmp(pszWanted, pszPoint, nPointLength) != 0) return;
  const long long nLimit = atoll(pszWanted + nPointLength);
  const long long nAdded = static_cast<long long>(nBytes);
  if (pnCount->fetch_add(nAdded) + nAdded > nLimit && !g_bSigtermSent.exchange(true)) {
    kill(getpid(), SIGTERM);
  }
}

template <typename Fn>
Fn Next(const char* pszName) {
  return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, pszName));
}

void MaybeDelay() {
  const char* psz = getenv("FAULT_DELAY_US");
  if (psz != nullptr && *psz != '\0') usleep(static_cast<useconds_t>(atol(psz)));
}

bool FdUnder(int nFd, const char* pszVar) {
  const char* pszDir = getenv(pszVar);
  if (pszDir == nullptr || *pszDir == '\0' || nFd < 0) return false;
  char szLink[64];
  char szPath[4096];
  snprintf(szLink, sizeof szLink, "/proc/self/fd/%d", nFd);
  ssize_t n = readlink(szLink, szPath, sizeof szPath - 1);
  if (n <= 0) return false;
  szPath[n] = '\0';
  return strncmp(szPath, pszDir, strlen(pszDir)) == 0;
}

// True when this write to nFd is to fail; sets errno then.
bool WriteFails(int nFd) {
  if (!FdUnder(nFd, "FAULT_WRITE_DIR")) return false;
  const char* pszAfter = getenv("FAULT_WRITE_AFTER");
  long nAllowed = pszAfter != nullptr ? atol(pszAfter) : 0;
  if (g_nMatchingWrites.fetch_add(1) < nAllowed) return false;
  const char* pszErrno = getenv("FAULT_ERRNO");
  errno = pszErrno != nullptr ? atoi(pszErrno) : ENOSPC;
  return true;
}

bool StreamWriteFails(FILE* pFile) {
  return pFile != nullptr && WriteFails(fileno(pFile));
}

// True when FAULT_NEW_SIZE names nSize.
bool AllocationFails(size_t nSize) {
  const char* pszSize = getenv("FAULT_NEW_SIZE");
  return pszSize != nullptr && *pszSize != '\0' && strtoull(pszSize, nullptr, 10) == nSize;
}

}  // namespace

// The program's nothrow array allocation; the next one in the lookup order
// (the sanitizer's or the C++ library's) does the real work.
void* operator new[](size_t nSize, const std::nothrow_t& stTag) noexcept {
  if (AllocationFails(nSize)) return nullptr;
  using NewFn = void* (*)(size_t, const std::nothrow_t&);
  static const NewFn pfnNext = Next<NewFn>("_ZnamRKSt9nothrow_t");
  return pfnNext(nSize, stTag);
}

extern "C" {

ssize_t write(int nFd, const void* pData, size_t nSize) {
  MaybeDelay();
  if (WriteFails(nFd)) return -1;
  return Next<ssize_t (*)(int, const void*, size_t)>("write")(nFd, pData, nSize);
}

ssize_t read(int nFd, void* pData, size_t nSize) {
  if (FdUnder(nFd, "FAULT_READ_DIR")) {
    errno = EIO;
    return -1;
  }
  if (nFd == 0) SigtermAt("first-read");
  const ssize_t nRead = Next<ssize_t (*)(int, void*, size_t)>("read")(nFd, pData, nSize);
  if (nFd == 0 && nRead == 0) SigtermAt("input-end");
  if (nFd == 0 && nRead > 0) CountBytes("input:", &g_nInputBytes, static_cast<size_t>(nRead));
  return nRead;
}

off_t lseek(int nFd, off_t nOffset, int nWhence) {
  if (nOffset == 0 && nWhence == SEEK_SET) SigtermAt("rewind");
  return Next<off_t (*)(int, off_t, int)>("lseek")(nFd, nOffset, nWhence);
}

off64_t lseek64(int nFd, off64_t nOffset, int nWhence) {
  if (nOffset == 0 && nWhence == SEEK_SET) SigtermAt("rewind");
  return Next<off64_t (*)(int, off64_t, int)>("lseek64")(nFd, nOffset, nWhence);
}

size_t fwrite(const void* pData, size_t nSize, size_t nCount, FILE* pFile) {
  MaybeDelay();
  if (StreamWriteFails(pFile)) return 0;
  if (pFile == stdout) CountBytes("output:", &g_nOutputBytes, nSize * nCount);
  return Next<size_t (*)(const void*, size_t, size_t, FILE*)>("fwrite")(pData, nSize, nCount,
                                                                        pFile);
}

int fputs(const char* psz, FILE* pFile) {
  MaybeDelay();
  if (StreamWriteFails(pFile)) return EOF;
  return Next<int (*)(const char*, FILE*)>("fputs")(psz, pFile);
}

namespace {

// The work of both fprintf entry points: the delay, the injected failure,
// then the write.
int FormattedWrite(FILE* pFile, const char* pszFormat, va_list ap) {
  MaybeDelay();
  if (StreamWriteFails(pFile)) return -1;
  return vfprintf(pFile, pszFormat, ap);
}

}  // namespace

int fprintf(FILE* pFile, const char* pszFormat, ...) {
  va_list ap;
  va_start(ap, pszFormat);
  int n = FormattedWrite(pFile, pszFormat, ap);
  va_end(ap);
  return n;
}

int __fprintf_chk(FILE* pFile, int, const char* pszFormat, ...) {
  va_list ap;
  va_start(ap, pszFormat);
  int n = FormattedWrite(pFile, pszFormat, ap);
  va_end(ap);
  return n;
}

int fflush(FILE* pFile) {
  MaybeDelay();
  if (StreamWriteFails(pFile)) return EOF;
  return Next<int (*)(FILE*)>("fflush")(pFile);
}

int fclose(FILE* pFile) {
  MaybeDelay();
  bool bFail = StreamWriteFails(pFile);
  int nSavedErrno = errno;
  int nResult = Next<int (*)(FILE*)>("fclose")(pFile);
  if (bFail) {
    errno = nSavedErrno;
    return EOF;
  }
  return nResult;
}

int fsync(int nFd) {
  MaybeDelay();
  if (WriteFails(nFd)) return -1;
  return Next<int (*)(int)>("fsync")(nFd);
}

int fdatasync(int nFd) {
  MaybeDelay();
  if (WriteFails(nFd)) return -1;
  return Next<int (*)(int)>("fdatasync")(nFd);
}

FILE* fopen(const char* pszPath, const char* pszMode) {
  MaybeDelay();
  return Next<FILE* (*)(const char*, const char*)>("fopen")(pszPath, pszMode);
}

int close(int nFd) {
  MaybeDelay();
  return Next<int (*)(int)>("close")(nFd);
}

int rename(const char* pszFrom, const char* pszTo) {
  MaybeDelay();
  return Next<int (*)(const char*, const char*)>("rename")(pszFrom, pszTo);
}

int unlink(const char* pszPath) {
  MaybeDelay();
  return Next<int (*)(const char*)>("unlink")(pszPath);
}

int remove(const char* pszPath) {
  MaybeDelay();
  return Next<int (*)(const char*)>("remove")(pszPath);
}

int chmod(const char* pszPath, mode_t nMode) {
  MaybeDelay();
  return Next<int (*)(const char*, mode_t)>("chmod")(pszPath, nMode);
}

int fchmod(int nFd, mode_t nMode) {
  MaybeDelay();
  return Next<int (*)(int, mode_t)>("fchmod")(nFd, nMode);
}

int mkstemp(char* pszTemplate) {
  MaybeDelay();
  return Next<int (*)(char*)>("mkstemp")(pszTemplate);
}

}  // extern "C"
