#include "temp_dir.h"

#include <sys/stat.h>

#include <cstdlib>
#include <stdexcept>
#include <vector>

namespace pwgtest {

namespace fs = std::filesystem;

TempDir::TempDir(mode_t nMode) {
  const char* pszBase = std::getenv("TMPDIR");
  std::string sTemplate = std::string(pszBase && *pszBase ? pszBase : "/tmp") + "/pwgtest.XXXXXX";
  if (mkdtemp(sTemplate.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  m_path = sTemplate;
  if (chmod(sTemplate.c_str(), nMode) != 0) throw std::runtime_error("chmod failed");
}

TempDir::~TempDir() {
  std::error_code stError;
  fs::permissions(m_path, fs::perms::owner_all, fs::perm_options::add, stError);
  for (auto it = fs::recursive_directory_iterator(m_path, stError);
       !stError && it != fs::recursive_directory_iterator(); it.increment(stError)) {
    std::error_code stIgnored;
    if (it->is_directory(stIgnored) && !it->is_symlink(stIgnored))
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, stIgnored);
  }
  fs::remove_all(m_path, stError);
}

}  // namespace pwgtest
