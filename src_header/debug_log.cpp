// The optional diagnostic log file. No program calls it; a developer may route
// DebugTrace here while chasing a fault.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "file_handle.h"
#include "vxfiletool.h"

namespace {

constexpr const char kDebugLogPath[] = "/tmp/vx_lprng_debuglog.txt";

[[noreturn]] void FailDebugLog(const char* pszFormat) {
  std::printf(pszFormat, kDebugLogPath);
  std::fflush(stdout);
  std::exit(1);
}

// Opens the log for appending. /tmp is shared with other local users, so the
// file is never reached through a link, is created readable by its owner only,
// and must be a regular file of ours.
FILE* OpenDebugLog() {
  int nFd = open(kDebugLogPath, O_RDWR | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK,
                 S_IRUSR | S_IWUSR);
  if (nFd < 0) return nullptr;
  struct stat stInfo;
  if (fstat(nFd, &stInfo) != 0 || !S_ISREG(stInfo.st_mode) || stInfo.st_uid != geteuid()) {
    close(nFd);
    return nullptr;
  }
  FILE* pFile = fdopen(nFd, "a+");
  if (pFile == nullptr) close(nFd);
  return pFile;
}

}  // namespace

int WriteDebugLog(const char* pszFormat, ...) {
  static FileHandle pLog;
  if (!pLog) {
    pLog.reset(OpenDebugLog());
    if (!pLog) FailDebugLog("\n!!! log file open error.!!! [%s]\n");
  }
  va_list args;
  va_start(args, pszFormat);
  int nWritten = std::vfprintf(pLog.get(), pszFormat, args);
  va_end(args);
  if (nWritten < 0 || std::fflush(pLog.get()) != 0) {
    FailDebugLog("\n!!! log file write error.!!! [%s]\n");
  }
  return nWritten;
}
