// Unit tests of the backup copy used where a file system refuses hard links.
#include "file_replace.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "tool_sandbox.h"

namespace {

TEST(CopyFileKeepingModeTest, CopiesEveryByteAndTheMode) {
  ToolSandbox sandbox;
  const std::string strFrom = sandbox.Dir() + "/from";
  std::string strData;
  for (int n = 0; n < 20000; ++n) strData += static_cast<char>(n * 7);
  WriteFile(strFrom, strData);
  ::chmod(strFrom.c_str(), 0640);

  ASSERT_TRUE(CopyFileKeepingMode(strFrom.c_str(), (sandbox.Dir() + "/to").c_str()));
  EXPECT_EQ(ReadFileOrMissing(sandbox.Dir() + "/to"), strData);
  struct stat stInfo {};
  ::stat((sandbox.Dir() + "/to").c_str(), &stInfo);
  EXPECT_EQ(stInfo.st_mode & 07777, 0640u);
}

TEST(CopyFileKeepingModeTest, NeverOverwritesOrLeavesAPartialCopy) {
  ToolSandbox sandbox;
  const std::string strFrom = sandbox.Dir() + "/from";
  const std::string strTaken = sandbox.Dir() + "/taken";
  WriteFile(strFrom, "new");
  WriteFile(strTaken, "old");

  EXPECT_FALSE(CopyFileKeepingMode(strFrom.c_str(), strTaken.c_str()));
  EXPECT_EQ(ReadFileOrMissing(strTaken), "old");
  EXPECT_FALSE(
      CopyFileKeepingMode((sandbox.Dir() + "/missing").c_str(), (sandbox.Dir() + "/to").c_str()));
  // A directory opens for reading but cannot be read: the copy is removed.
  EXPECT_FALSE(CopyFileKeepingMode(sandbox.Dir().c_str(), (sandbox.Dir() + "/to").c_str()));
  EXPECT_EQ(ListDir(sandbox.Dir()), (std::vector<std::string>{"from", "taken"}));
}

}  // namespace
