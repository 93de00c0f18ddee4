/*
 * Creates a uniquely named scratch directory and removes it on destruction. The base is TMPDIR,
 * except that /tmp is used when TMPDIR is unset or empty. /tmp is also used when the requested
 * mode lets others in but some directory on the way to TMPDIR denies them search permission.
 */
#include "temp_dir.h"

#include <sys/stat.h>

#include <cstdlib>
#include <stdexcept>
#include <vector>

namespace pwgtest {

namespace fs = std::filesystem;

namespace {

// True when every user may pass through each directory from the root to sDir.
bool EveryUserReaches(const std::string& sDir) {
  std::error_code stError;
  fs::path dir = fs::absolute(sDir, stError);
  for (; !stError; dir = dir.parent_path()) {
    struct stat stInfo {};
    if (stat(dir.c_str(), &stInfo) != 0 || (stInfo.st_mode & S_IXOTH) == 0) return false;
    // Reaching the root with every directory on the way searchable by others means success.
    if (dir == dir.root_path()) return true;
  }
  return false;
}

// The directory a new scratch directory with mode nMode goes into.
std::string ScratchBase(mode_t nMode) {
  const char* pszTmpDir = std::getenv("TMPDIR");
  if (pszTmpDir == nullptr || *pszTmpDir == '\0') return "/tmp";
  if ((nMode & S_IXOTH) != 0 && !EveryUserReaches(pszTmpDir)) return "/tmp";
  return pszTmpDir;
}

}  // namespace

TempDir::TempDir(mode_t nMode) {
  std::string sTemplate = ScratchBase(nMode) + "/pwgtest.XXXXXX";
  if (mkdtemp(sTemplate.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  m_path = sTemplate;
  // mkdtemp creates the directory with mode 0700, so the requested mode has to be applied
  // afterwards.
  if (chmod(sTemplate.c_str(), nMode) != 0) throw std::runtime_error("chmod failed");
}

TempDir::~TempDir() {
  std::error_code stError;
  fs::permissions(m_path, fs::perms::owner_all, fs::perm_options::add, stError);
  for (auto it = fs::recursive_directory_iterator(m_path, stError);
       !stError && it != fs::recursive_directory_iterator(); it.increment(stError)) {
    std::error_code stIgnored;
    // Each directory gets owner access while it is the current entry, before the iterator descends
    // into it. Symbolic links are skipped so nothing outside the tree changes, and errors are
    // ignored so the destructor never throws.
    if (it->is_directory(stIgnored) && !it->is_symlink(stIgnored))
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, stIgnored);
  }
  fs::remove_all(m_path, stError);
}

}  // namespace pwgtest
