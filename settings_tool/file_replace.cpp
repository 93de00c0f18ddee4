// Replaces a file through a backup name and a temporary file in the same
// directory, every write checked and synced, so that the path always names a
// complete file (the old one or the new one).
#include "file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <utility>

#include "descriptor.h"
#include "write_all.h"

namespace {

// Removes a file on scope exit unless Keep() was called.
class RemoveUnlessKept {
 public:
  explicit RemoveUnlessKept(std::string strPath) : m_strPath(std::move(strPath)) {}
  RemoveUnlessKept(const RemoveUnlessKept&) = delete;
  RemoveUnlessKept& operator=(const RemoveUnlessKept&) = delete;
  ~RemoveUnlessKept() {
    if (!m_bKept) ::unlink(m_strPath.c_str());
  }
  void Keep() { m_bKept = true; }

 private:
  std::string m_strPath;
  bool m_bKept = false;
};

// Creates "<path>.XXXXXX" exclusively (mode 0600 until the caller sets it).
Descriptor CreateTempBeside(const std::string& strPath, std::string* pstrTemp) {
  std::string strTemplate = strPath + ".XXXXXX";
  const int nFd = ::mkostemp(strTemplate.data(), O_CLOEXEC);
  if (nFd >= 0) *pstrTemp = std::move(strTemplate);
  return Descriptor(nFd);
}

std::string DirectoryOf(const std::string& strPath) {
  const size_t nSlash = strPath.rfind('/');
  if (nSlash == std::string::npos) return ".";
  if (nSlash == 0) return "/";
  return strPath.substr(0, nSlash);
}

// Makes a finished rename durable; a directory that cannot be flushed (some
// file systems refuse) does not undo the replacement.
void SyncDirectory(const std::string& strDir) {
  Descriptor fdDir(::open(strDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fdDir.Valid()) ::fsync(fdDir.Get());
}

}  // namespace

bool CopyFileKeepingMode(const char* pszFrom, const char* pszTo) {
  Descriptor fdFrom(::open(pszFrom, O_RDONLY | O_CLOEXEC));
  struct stat stInfo;
  if (!fdFrom.Valid() || ::fstat(fdFrom.Get(), &stInfo) != 0) return false;
  Descriptor fdTo(::open(pszTo, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!fdTo.Valid()) return false;
  RemoveUnlessKept removeCopy(pszTo);
  if (!CopyAll(fdFrom.Get(), fdTo.Get())) return false;
  if (::fchmod(fdTo.Get(), stInfo.st_mode & 07777) != 0 || !fdTo.Close()) return false;
  removeCopy.Keep();
  return true;
}

bool MakeBackup(const char* pszPath, const char* pszBackup) {
  if (::unlink(pszBackup) != 0 && errno != ENOENT) return false;
  if (::link(pszPath, pszBackup) == 0) return true;
  return CopyFileKeepingMode(pszPath, pszBackup);
}

bool ReplaceFileContents(const char* pszPath, const std::string& strContents, mode_t nMode) {
  std::string strTemp;
  Descriptor fdTemp = CreateTempBeside(pszPath, &strTemp);
  if (!fdTemp.Valid()) return false;
  RemoveUnlessKept removeTemp(strTemp);

  if (!WriteAll(fdTemp.Get(), strContents.data(), strContents.size())) return false;
  // A file left at its creation mode 0600 would lock other readers out.
  if (::fchmod(fdTemp.Get(), nMode) != 0) return false;
  if (::fsync(fdTemp.Get()) != 0 || !fdTemp.Close()) return false;
  if (::rename(strTemp.c_str(), pszPath) != 0) return false;
  removeTemp.Keep();
  SyncDirectory(DirectoryOf(pszPath));
  return true;
}
