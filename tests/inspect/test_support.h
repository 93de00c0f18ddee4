// Helpers for the pwginspect tests: running the programs under test, and PNG
// images read back through libpng.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "file_io.h"
#include "process_runner.h"
#include "temp_dir.h"

using pwgtest::ReadFile;
using pwgtest::RunResult;
using pwgtest::TempDir;
using pwgtest::WriteFile;

// Runs argv[0] with argv, standard input from stdinPath (or /dev/null when
// empty), and collects its standard output and error.
RunResult RunCommandLine(const std::vector<std::string>& argv, const std::string& stdinPath = "");

struct PngImage {
  uint32_t nWidth = 0;
  uint32_t nHeight = 0;
  int nChannels = 0;            // 1 grey, 3 RGB
  std::vector<uint8_t> pixels;  // rows top to bottom
};

// Reads a PNG as written (grey or RGB, 8 bits); false when libpng cannot.
bool ReadPng(const std::string& path, PngImage* pImage);
