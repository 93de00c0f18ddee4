// ghostscript as the tests run it to make and render reference documents.
#pragma once

#include <string>
#include <vector>

#include "process_runner.h"

namespace pwgtest {

// A run of the ghostscript program sProgram, quiet, safe and in batch mode
// ("-q -dSAFER -dBATCH -dNOPAUSE"), with vArgs (device, options, files)
// after those; standard input is /dev/null.
RunRequest GhostscriptRun(const std::string& sProgram, const std::vector<std::string>& vArgs);

}  // namespace pwgtest
