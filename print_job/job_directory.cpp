// The job's private directory (mode 0700, under TMPDIR unless the caller
// names a parent) and its removal with everything in it at the end of the
// run.
#include "job_directory.h"

#include <ftw.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// nftw callback: removes each entry after its contents (FTW_DEPTH).
int RemoveEntry(const char* pszPath, const struct stat*, int, struct FTW*) {
  std::remove(pszPath);
  return 0;
}

}  // namespace

void RemoveDirectoryTree(const std::string& strPath) {
  nftw(strPath.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
}

JobDirectory::~JobDirectory() {
  if (m_strPath.empty()) return;
  RemoveDirectoryTree(m_strPath);
}

bool JobDirectory::Create() {
  const char* pszBase = std::getenv("TMPDIR");
  return Create((pszBase != nullptr && pszBase[0] != '\0') ? pszBase : "/tmp", "vxjob-");
}

bool JobDirectory::Create(const std::string& strParent, const std::string& strPrefix) {
  const std::string strTemplate = strParent + "/" + strPrefix + "XXXXXX";
  std::vector<char> buffer(strTemplate.begin(), strTemplate.end());
  buffer.push_back('\0');
  if (mkdtemp(buffer.data()) == nullptr) return false;
  m_strPath = buffer.data();
  return true;
}
