// Helpers shared by the settings module's tests: a fixture that starts every
// case from the default table, and a temporary directory for settings files.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "vxfiletool.h"

// A directory under TMPDIR (or /tmp) that lives as long as the object.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vxsettings.XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~TempDir() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }

  // Writes contents (bytes as given) to a file of the directory; returns its path.
  std::string Write(const std::string& name, const std::string& contents) const {
    std::filesystem::path file = path_ / name;
    std::ofstream(file, std::ios::binary) << contents;
    return file.string();
  }

 private:
  std::filesystem::path path_;
};

// Every case starts from (and leaves) the program's table at its defaults.
class TableTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetRcInfo(table_); }
  void TearDown() override { ResetRcInfo(table_); }

  Param& param(int index) { return table_->pParams[index]; }

  RcInfo* table_ = GetProgramRcInfo();
};
