// What reaches the log. PAPPL 1.3.1 at its debug level writes every IPP
// request's attributes with their values, a job's password included, before
// any callback of this program runs; so PAPPL never runs at that level here.
// log-level=debug means PAPPL's info level plus this program's own detail
// lines, which are written at PAPPL's info level marked "debug: ".
#pragma once

#include <pappl/pappl.h>

#include <string>

// PAPPL's level for a log-level value (fatal, error, warn, info, debug):
// "debug" gives PAPPL's info level; anything unknown gives warn.
pappl_loglevel_t PapplLogLevel(const std::string& strLevel);

// True when the log-level value asks for this program's detail lines.
bool WantsDetailLines(const std::string& strLevel);

// Writes a detail line on the job's log when bDetail.
void LogJobDetail(pappl_job_t* job, bool bDetail, const std::string& strText);
