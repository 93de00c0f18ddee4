// The documented uninstall: `cmake --install` of this build into a scratch
// DESTDIR, then scripts/uninstall, leaves no file and no directory the
// install made, and every directory that was there before.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sstream>

#include "print_check.h"

namespace {

// A file of the build directory that the install rewrites, put back as it
// was (or removed) when the test ends.
class KeptFile {
 public:
  explicit KeptFile(std::string strPath)
      : m_strPath(std::move(strPath)), m_bExisted(access(m_strPath.c_str(), F_OK) == 0),
        m_strText(m_bExisted ? ReadFile(m_strPath) : "") {}
  ~KeptFile() {
    if (m_bExisted) {
      WriteFile(m_strPath, m_strText);
    } else {
      unlink(m_strPath.c_str());
    }
  }
  KeptFile(const KeptFile&) = delete;
  KeptFile& operator=(const KeptFile&) = delete;

 private:
  std::string m_strPath;
  bool m_bExisted;
  std::string m_strText;
};

std::vector<std::string> Lines(const std::string& strText) {
  std::vector<std::string> lines;
  std::istringstream in(strText);
  for (std::string strLine; std::getline(in, strLine);) {
    if (!strLine.empty()) lines.push_back(strLine);
  }
  return lines;
}

TEST(UninstallTest, RemovesWhatTheInstallMadeAndNothingElse) {
  const KeptFile manifest(BUILD_DIR "/install_manifest.txt");
  const KeptFile directories(BUILD_DIR "/install_directories.txt");
  struct Case {
    const char* pszName;
    std::vector<std::string> before;  // directories made before the install
  };
  const Case kCases[] = {
      {"into an empty root", {}},
      {"beside an existing bin", {"usr", "usr/local", "usr/local/bin"}},
  };
  for (const Case& test : kCases) {
    SCOPED_TRACE(test.pszName);
    SharedTempDir root;
    for (const std::string& strDir : test.before) {
      ASSERT_EQ(mkdir(root.File(strDir).c_str(), 0755), 0) << strDir;
    }
    const std::string strDestDir = "DESTDIR=" + root.Path().string();
    RunResult install = RunWithEnvironment(CMAKE_PATH, {"cmake", "--install", BUILD_DIR}, {strDestDir});
    ASSERT_EQ(install.Status(), 0) << install.sOut << install.sErr;
    const std::vector<std::string> files = Lines(ReadFile(BUILD_DIR "/install_manifest.txt"));
    ASSERT_FALSE(files.empty());
    for (const std::string& strFile : files) {
      struct stat st;
      EXPECT_EQ(lstat((root.Path().string() + strFile).c_str(), &st), 0) << strFile;
    }
    RunResult uninstall =
        RunWithEnvironment("/bin/sh", {"sh", SOURCE_DIR "/scripts/uninstall", BUILD_DIR}, {strDestDir});
    EXPECT_EQ(uninstall.Status(), 0) << uninstall.sOut << uninstall.sErr;
    EXPECT_EQ(uninstall.sErr, "");
    EXPECT_EQ(ListTree(root.Path().string()), test.before);
  }
}

}  // namespace
