// The sample model's files laid out in a scratch directory, with the changes a
// hardening case needs, and page streams to print with them.
#pragma once

#include <string>
#include <vector>

#include "file_io.h"
#include "process_runner.h"
#include "temp_dir.h"

namespace hardening {

using pwgtest::DescribeEnd;
using pwgtest::HasSanitizerReport;
using pwgtest::InputMode;
using pwgtest::ListDir;
using pwgtest::OutputMode;
using pwgtest::ReadFile;
using pwgtest::RunProgram;
using pwgtest::RunRequest;
using pwgtest::RunResult;
using pwgtest::SampleFile;
using pwgtest::TempDir;
using pwgtest::WriteFile;

// Paths of the built programs and the sample model (set by CMake).
inline const std::string kFilterProgram = PWGFILTER_PROGRAM;
inline const std::string kParamsetProgram = HARDENING_PARAMSET_PROGRAM;
inline const std::string kSampleDir = PWG_SAMPLE_INF_DIR;
inline const std::string kFaultShim = FAULT_SHIM_LIBRARY;

// A model directory "<root>/VX100/inf" holding copies of the sample files,
// the settings file followed by sExtraSettings, and a "paperinfij2" whose A4
// entry has the given pixel size. Returns the directory.
std::string MakeModel(const TempDir& stRoot, const std::string& sExtraSettings, int nWidth,
                      int nHeight);

// One raw PPM page of nWidth x nHeight pixels whose bytes follow from nSeed.
std::string SeededPpmPage(int nWidth, int nHeight, int nSeed);
// The pixel bytes of SeededPpmPage without its header.
std::string PpmPixels(int nWidth, int nHeight, int nSeed);

// A RunRequest for pwgfilter on the model in sModelDir with sInput as its page
// stream, the spool directory sSpoolDir and no PJL environment values.
RunRequest FilterRun(const std::string& sModelDir, const std::string& sInput,
                     const std::string& sSpoolDir);

// Adds the fault shim to a run (the sanitizer runtime is told not to insist on
// coming first) with the given FAULT_* settings.
void AddFaultShim(RunRequest* pRequest,
                  const std::vector<std::pair<std::string, std::string>>& vFaults);

// True when a tmpfs of nBytes can be mounted at sDir (root with mount rights);
// the mount is made and must be undone with UnmountTmpfs.
bool MountTinyTmpfs(const std::string& sDir, long nBytes);
void UnmountTmpfs(const std::string& sDir);

}  // namespace hardening
