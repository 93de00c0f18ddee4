// Helpers for the pwginspect tests: temporary directories, running the
// programs under test, files, and PNG images read back through libpng.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// A fresh directory under $TMPDIR (or /tmp), removed with its content.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& Path() const { return path_; }
  std::string File(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

struct RunResult {
  int nStatus = -1;  // exit status, or 128 + signal
  std::string out;
  std::string err;
};

// Runs argv[0] with argv, standard input from stdinPath (or /dev/null when
// empty); collects standard output and error through files in scratch.
RunResult RunProgram(const std::vector<std::string>& argv, const std::string& stdinPath,
                     const TempDir& scratch);

void WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);

struct PngImage {
  uint32_t nWidth = 0;
  uint32_t nHeight = 0;
  int nChannels = 0;            // 1 grey, 3 RGB
  std::vector<uint8_t> pixels;  // rows top to bottom
};

// Reads a PNG as written (grey or RGB, 8 bits); false when libpng cannot.
bool ReadPng(const std::string& path, PngImage* pImage);
