/*
 * Turns FilterRunOptions into a request for the shared process runner and wraps the running child
 * in FilterProcess. ModelFiles writes a model directory whose settings and paper files the filter
 * reads through the -pi and -rc arguments that Args gives.
 */
#include "filter_runner.h"

#include <algorithm>

#include "model_dir.h"

namespace filter_test {

namespace {

// The run as the shared runner takes it: the filter's argument vector, and
// PASSWORD, OWNER, TITLE and TMPDIR removed unless the options give them.
pwgtest::RunRequest FilterRequest(const FilterRunOptions& stOptions) {
  pwgtest::RunRequest stRequest;
  stRequest.sExecPath = PWGFILTER_PATH;
  // The program path is also argv[0], so the options' arguments follow it.
  stRequest.vArgs = {PWGFILTER_PATH};
  stRequest.vArgs.insert(stRequest.vArgs.end(), stOptions.vArgs.begin(), stOptions.vArgs.end());
  stRequest.vEnvUnset = {"PASSWORD", "OWNER", "TITLE", "TMPDIR"};
  // Each name is first dropped from both lists, so it ends up in exactly one of them.
  for (const auto& [strName, optValue] : stOptions.vEnv) {
    // A later change of the same name wins.
    std::erase(stRequest.vEnvUnset, strName);
    std::erase_if(stRequest.vEnvSet, [&](const auto& stSet) { return stSet.first == strName; });
    if (optValue) {
      stRequest.vEnvSet.emplace_back(strName, *optValue);
    } else {
      stRequest.vEnvUnset.push_back(strName);
    }
  }
  if (stOptions.nInputFd >= 0) {
    stRequest.eInput = pwgtest::InputMode::kDescriptor;
    stRequest.nInputFd = stOptions.nInputFd;
  } else {
    stRequest.sInput = stOptions.strInput;
  }
  stRequest.sWorkDir = stOptions.strWorkDir;
  // Only a finite limit is passed. SIGXFSZ is then flagged as ignored; under POSIX a write past
  // the limit then fails with EFBIG instead of ending the process.
  if (stOptions.nFileSizeLimit != RLIM_INFINITY) {
    stRequest.nFileSizeLimit = static_cast<long>(stOptions.nFileSizeLimit);
    stRequest.bIgnoreSigxfsz = true;
  }
  return stRequest;
}

}  // namespace

FilterProcess::FilterProcess(const FilterRunOptions& stOptions)
    : m_program(FilterRequest(stOptions)) {}

RunResult RunFilter(const FilterRunOptions& stOptions) {
  return FilterProcess(stOptions).Finish();
}

ModelFiles::ModelFiles(int nWidth, int nHeight, const std::string& strSettings) {
  SetSettings(strSettings);
  pwgtest::WriteModelFiles(Dir(), {{"paperinfij2", pwgtest::A4PaperInfo(nWidth, nHeight)},
                                   {"ImagingArea", "A4:\t9\t9\t586\t833\n"},
                                   {"PaperDimension", "A4:\t595\t842\n"}});
}

void ModelFiles::SetSettings(const std::string& strLines) const {
  // The file always starts with the [TEST] section and PageSize=A4, so strLines adds settings
  // after them.
  pwgtest::WriteModelFiles(Dir(), {{"vxTESTrc", "[TEST]\nPageSize=A4\n" + strLines}});
}

std::vector<std::string> ModelFiles::Args() const {
  return {"-pi", PaperInfoPath(), "-rc", RcPath()};
}

}  // namespace filter_test
