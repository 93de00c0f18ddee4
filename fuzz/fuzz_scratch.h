// Scratch files for the fuzz targets: one private directory per fuzzing
// process, created on first use and removed when the process ends, where a
// target writes the fuzzed bytes into the files that the code under test
// opens by name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fuzz {

// The process's scratch directory (created on first call).
const std::string& ScratchDir();

// Path of a name inside the scratch directory.
std::string ScratchPath(const std::string& sName);

// Writes bytes to a file (created or truncated); aborts when that fails,
// since a target that cannot set up its input would fuzz nothing.
void WriteScratchFile(const std::string& sPath, const uint8_t* pData, size_t nSize);
void WriteScratchFile(const std::string& sPath, const std::string& sData);

// Names of the entries of a subdirectory of the scratch directory.
std::vector<std::string> ListScratch(const std::string& sSubdir);

// Reads a file of the sample model (examples/VX100/inf); aborts when missing.
std::string ReadSampleFile(const std::string& sName);

}  // namespace fuzz
