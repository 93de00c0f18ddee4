// Maps the log-level option onto PAPPL's levels (never its debug level) and
// writes this program's detail lines.
#include "log_detail.h"

pappl_loglevel_t PapplLogLevel(const std::string& strLevel) {
  if (strLevel == "fatal") return PAPPL_LOGLEVEL_FATAL;
  if (strLevel == "error") return PAPPL_LOGLEVEL_ERROR;
  if (strLevel == "info" || strLevel == "debug") return PAPPL_LOGLEVEL_INFO;
  return PAPPL_LOGLEVEL_WARN;
}

bool WantsDetailLines(const std::string& strLevel) {
  return strLevel == "debug";
}

void LogJobDetail(pappl_job_t* job, bool bDetail, const std::string& strText) {
  if (bDetail) papplLogJob(job, PAPPL_LOGLEVEL_INFO, "debug: %s", strText.c_str());
}
