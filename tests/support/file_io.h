// Whole-file reads and writes and directory listings for test fixtures.
#pragma once

#include <string>
#include <vector>

namespace pwgtest {

// Writes a whole file (created or truncated); throws std::runtime_error when
// it cannot be written.
void WriteFile(const std::string& sPath, const std::string& sData);

// Reads a whole file; false (and *pData untouched) when it cannot be read.
bool ReadFile(const std::string& sPath, std::string* pData);

// Reads a whole file; empty when it cannot be read.
std::string ReadFile(const std::string& sPath);

// Reads a whole file; "<missing>" when it cannot be read (for comparisons
// in which a file that should be there is not).
std::string ReadFileOrMissing(const std::string& sPath);

// The sample model's file sName as shipped (PWG_SAMPLE_INF_DIR); empty when
// it cannot be read.
std::string SampleFile(const std::string& sName);

// Names of the entries of a directory (without "." and ".."), sorted; empty
// when it cannot be read.
std::vector<std::string> ListDir(const std::string& sPath);

// Paths of everything below a directory, relative to it, in walk order.
std::vector<std::string> ListTree(const std::string& sPath);

}  // namespace pwgtest
