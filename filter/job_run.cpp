// The record of the job being run.
#include "job_run.h"

namespace {

JobRun g_stJobRun;

}  // namespace

JobRun& CurrentJobRun() {
  return g_stJobRun;
}

void StartJobRun() {
  g_stJobRun = JobRun{};
}
