// The record of the job being run.
#include "job_run.h"

#include "input_stream.h"

namespace {

JobRun g_stJobRun;

}  // namespace

JobRun& CurrentJobRun() {
  return g_stJobRun;
}

void NoteMakeError(int nError) {
  if (g_stJobRun.nMakeError == 0) g_stJobRun.nMakeError = nError;
}

void StartJobRun() {
  g_stJobRun = JobRun{};
  // Bytes an earlier job read ahead belong to its input, even when the new
  // job's stream is the same FILE object (reopened).
  InputReset();
}
