// Unit tests of the spool file creation.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <regex>
#include <string>

#include "filter_runner.h"
#include "copy_spool.h"
#include "page_input.h"

namespace {

// Sets or removes TMPDIR for one scope and puts the old value back.
class TmpDirEnv {
 public:
  explicit TmpDirEnv(const std::optional<std::string>& strValue) {
    if (const char* pszOld = std::getenv("TMPDIR")) m_strOld = pszOld;
    if (strValue) {
      setenv("TMPDIR", strValue->c_str(), 1);
    } else {
      unsetenv("TMPDIR");
    }
  }
  ~TmpDirEnv() {
    if (m_strOld) {
      setenv("TMPDIR", m_strOld->c_str(), 1);
    } else {
      unsetenv("TMPDIR");
    }
  }

 private:
  std::optional<std::string> m_strOld;
};

// Creates a spool file, checks its mode and removes it; returns its path.
std::string CreateAndRemove() {
  char szPath[1024];
  const int nFd = CreateTempFile(szPath, sizeof(szPath));
  EXPECT_GE(nFd, 0);
  if (nFd < 0) return "";
  struct stat stInfo = {};
  EXPECT_EQ(fstat(nFd, &stInfo), 0);
  EXPECT_EQ(stInfo.st_mode & 07777, 0600u);
  EXPECT_TRUE(S_ISREG(stInfo.st_mode));
  close(nFd);
  EXPECT_EQ(unlink(szPath), 0);
  return szPath;
}

TEST(CreateTempFile, InTmpWhenTmpdirIsUnset) {
  TmpDirEnv env(std::nullopt);
  const std::string strPath = CreateAndRemove();
  EXPECT_TRUE(std::regex_match(strPath, std::regex("/tmp/[0-9a-f]{13,}"))) << strPath;
}

TEST(CreateTempFile, InTmpdirWhenSet) {
  filter_test::TempDir dir;
  TmpDirEnv env(dir.Path().string());
  const std::string strPath = CreateAndRemove();
  EXPECT_TRUE(std::regex_match(strPath, std::regex(dir.Path().string() + "/[0-9a-f]{13,}")))
      << strPath;
}

TEST(CreateTempFile, EmptyTmpdirGivesAPathFromTheRoot) {
  // The file lands in "/": a child process does it inside a chroot of a
  // temporary directory, so the real root stays untouched.
  if (geteuid() != 0) GTEST_SKIP() << "needs root for chroot";
  filter_test::TempDir dir;
  TmpDirEnv env(std::string(""));
  pid_t nPid = fork();
  if (nPid == 0) {
    if (chroot(dir.Path().c_str()) != 0 || chdir("/") != 0) _exit(2);
    char szPath[1024];
    const int nFd = CreateTempFile(szPath, sizeof(szPath));
    const bool bGood = nFd >= 0 && std::regex_match(szPath, std::regex("/[0-9a-f]{13,}"));
    _exit(bGood ? 0 : 1);
  }
  int nStatus = -1;
  waitpid(nPid, &nStatus, 0);
  EXPECT_TRUE(WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 0);
  EXPECT_EQ(filter_test::ListDir(dir.Path().string()).size(), 1u);
}

TEST(CreateTempFile, PathThatDoesNotFitIsRefused) {
  filter_test::TempDir dir;
  TmpDirEnv env(dir.Path().string());
  char szPath[32];
  EXPECT_EQ(CreateTempFile(szPath, sizeof(szPath)), -1);
  EXPECT_TRUE(filter_test::ListDir(dir.Path().string()).empty());
}

TEST(CreateTempFile, MissingDirectoryFails) {
  filter_test::TempDir dir;
  TmpDirEnv env(dir.File("missing"));
  char szPath[1024];
  EXPECT_EQ(CreateTempFile(szPath, sizeof(szPath)), -1);
}

}  // namespace

namespace {

// The job's spool has no name at any moment: its directory stays empty while
// it is open and holds data; a directory that does not exist gives none.
TEST(OpenUnnamedSpool, LeavesNoNameInTheSpoolDirectory) {
  filter_test::TempDir dir;
  TmpDirEnv env(dir.Path().string());
  const int nFd = OpenUnnamedSpool();
  ASSERT_GE(nFd, 0);
  EXPECT_EQ(write(nFd, "band", 4), 4);
  struct stat stInfo = {};
  EXPECT_EQ(fstat(nFd, &stInfo), 0);
  EXPECT_EQ(stInfo.st_mode & 07777, 0600u);
  EXPECT_EQ(stInfo.st_nlink, 0u);
  EXPECT_TRUE(filter_test::ListDir(dir.Path().string()).empty());
  close(nFd);

  TmpDirEnv missing(dir.File("missing"));
  EXPECT_EQ(OpenUnnamedSpool(), -1);
}

}  // namespace
