// Messages and results of PrintErrorMessage, the silent trace hook and the
// debug log's protection against planted links.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "file_io.h"
#include "settings_test_support.h"
#include "temp_dir.h"
#include "vxfiletool.h"

namespace {

struct MessageCase {
  int code;
  const char* name;
  const char* expected;
};

const MessageCase kMessageCases[] = {
    {0, nullptr, ""},
    {0, "x", ""},
    {13, nullptr, ""},
    {14, "A4", ""},
    {15, "x", ""},
    {-1, nullptr, ""},
    {1, "/tmp/x", "Error: /tmp/x :cannot open file !!\n"},
    {1, nullptr, "Error: cannot open file !!\n"},
    {2, "-md plain", "Error: -md plain :invalid option !!\n"},
    {2, nullptr, "Error: invalid option !!\n"},
    {3, "x", "Error: exception handling !!\n"},
    {4, "x", "Error: section not found !!\n"},
    {5, "x", "Error: invalid printer name at rc-file !!\n"},
    {5, nullptr, "Error: invalid printer name at rc-file !!\n"},
    {6, "A4", "Error: A4 :invalid format found in paperinf !!\n"},
    {7, "A4", "Error: A4: paper info not found in paperinf !!\n"},
    {8, "VX9", "Error: VX9: this model is not supported !!\n"},
    {9, nullptr, "Error: memory allocation failed !!\n"},
    {10, "x", "Error: error occurred at print phase !!\n"},
    {11, "-md Thin", "Error: -md Thin :prohibited item is selected !!\n"},
    {11, nullptr, "Error: prohibited item is selected !!\n"},
    {12, "-copies 0", "Error: -copies 0 :out of setting range !!\n"},
    {12, nullptr, "Error: out of setting range !!\n"},
    // A name with conversion characters is printed as text, never interpreted.
    {1, "%s%n%d", "Error: %s%n%d :cannot open file !!\n"},
};

TEST(PrintErrorMessage, WritesFixedMessageAndReturnsCode) {
  for (const MessageCase& c : kMessageCases) {
    SCOPED_TRACE(testing::Message()
                 << "code " << c.code << " name " << (c.name ? c.name : "(none)"));
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    int result = PrintErrorMessage(c.code, c.name);
    std::string err = testing::internal::GetCapturedStderr();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(result, c.code);
    EXPECT_EQ(err, c.expected);
    EXPECT_EQ(out, "");
  }
}

TEST(DebugTrace, WritesNothingAndReturnsZero) {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  EXPECT_EQ(DebugTrace("ID(%d) index(%d)\n", 3, -1), 0);
  EXPECT_EQ(DebugTrace("The constraint is already Added: %s\n", "x"), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

// The log has one fixed name in /tmp, shared by every user of the machine.
// Runs in a child process so that the log's exit on failure ends only it.
constexpr const char kLogPath[] = "/tmp/vx_lprng_debuglog.txt";

struct ChildResult {
  int status;
  int written;
  std::string out;  // the child's standard output
};

ChildResult WriteLogInChild(const std::filesystem::path& report) {
  std::filesystem::path outPath = report.string() + ".out";
  pid_t pid = fork();
  if (pid == 0) {
    if (std::freopen(outPath.c_str(), "w", stdout) == nullptr) _exit(3);
    int written = WriteDebugLog("line %d of %s\n", 1, "test");
    std::ofstream(report) << written;
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  int written = -1;
  std::ifstream(report) >> written;
  return {status, written, pwgtest::ReadFile(outPath)};
}

TEST(WriteDebugLog, AppendsPrivatelyAndRefusesPlantedLink) {
  std::error_code ec;
  if (std::filesystem::exists(std::filesystem::symlink_status(kLogPath, ec))) {
    GTEST_SKIP() << kLogPath << " already exists; it belongs to someone else";
  }
  pwgtest::TempDir dir;

  // A link planted at the log's name: the log refuses it, exits with status 1,
  // and the file behind the link is untouched.
  std::string target = dir.File("victim");
  pwgtest::WriteFile(target, "keep\n");
  ASSERT_EQ(symlink(target.c_str(), kLogPath), 0);
  ChildResult linked = WriteLogInChild(dir.Path() / "report1");
  unlink(kLogPath);
  EXPECT_TRUE(WIFEXITED(linked.status) && WEXITSTATUS(linked.status) == 1);
  EXPECT_EQ(linked.out, "\n!!! log file open error.!!! [/tmp/vx_lprng_debuglog.txt]\n");
  EXPECT_EQ(pwgtest::ReadFile(target), "keep\n");

  // No file yet: created with mode 0600, the line appended, its length returned.
  ChildResult created = WriteLogInChild(dir.Path() / "report2");
  ChildResult appended = WriteLogInChild(dir.Path() / "report3");
  struct stat info {};
  int statResult = stat(kLogPath, &info);
  const std::string log = pwgtest::ReadFile(kLogPath);
  unlink(kLogPath);
  EXPECT_TRUE(WIFEXITED(created.status) && WEXITSTATUS(created.status) == 0);
  EXPECT_EQ(created.written, 15);
  EXPECT_EQ(appended.written, 15);
  ASSERT_EQ(statResult, 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(log, "line 1 of test\nline 1 of test\n");
}

}  // namespace
