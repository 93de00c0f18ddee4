// A scratch directory for one test, removed with everything in it.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>

namespace pwgtest {

// A fresh directory under TMPDIR (or /tmp) with the given permissions; it is
// removed with its contents when the object goes away (write access a test
// took away from a directory inside is given back first). A directory whose
// mode lets other users in (for programs a test runs as another user) is put
// under /tmp when some directory on the way to TMPDIR keeps them out. Throws
// std::runtime_error when it cannot be created.
class TempDir {
 public:
  explicit TempDir(mode_t nMode = 0700);
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& Path() const { return m_path; }
  // Path of a name inside the directory.
  std::string File(const std::string& sName) const { return (m_path / sName).string(); }

 private:
  std::filesystem::path m_path;
};

// A scratch directory every user may enter and read (mode 0755), for
// programs a test runs as another user (a scheduler's filter user, "nobody");
// see TempDir.
class SharedTempDir : public TempDir {
 public:
  SharedTempDir() : TempDir(0755) {}
};

}  // namespace pwgtest
