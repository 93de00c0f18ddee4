// A printer model's folder of files ("<model>/inf/": settings, function
// list, paper files) written for a test.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace pwgtest {

// A model's files: name, text.
using ModelFileList = std::vector<std::pair<std::string, std::string>>;

// Writes the files into sDir, which is made (with its parents) when missing.
// Directories it makes get mode 0755 and the files mode 0644, whatever the
// umask, so that a program a test runs as another user reads them (the
// scratch directory above decides who gets in). Throws std::runtime_error
// when it cannot.
void WriteModelFiles(const std::string& sDir, const ModelFileList& vFiles);

// The text of a paperinfij2 whose one entry is A4 at nWidth x nHeight
// pixels (300 dpi).
std::string A4PaperInfo(int nWidth, int nHeight);

}  // namespace pwgtest
