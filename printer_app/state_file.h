// PAPPL's state file as vxprinter keeps it. PAPPL 1.3.1 writes it with
// cupsFileOpen(path, "w"): an open with O_CREAT | O_TRUNC and mode 0666
// less the umask that rewrites an existing file in place, keeping its
// mode. It lists every job's name and user, so vxprinter creates it itself
// with mode 0600 before PAPPL writes a byte, and replaces it whole on every
// save. PAPPL also writes a job's name and user as they came: a line break
// in them would start a line of its own (a printer, an admin group) when
// the file is read back, so vxprinter joins such lines again, on every
// save and before every load.
#pragma once

#include <pappl/pappl.h>

#include <ctime>
#include <set>
#include <string>
#include <utility>
#include <vector>

// A printer's id and a job's id.
using JobKey = std::pair<int, int>;

// A job as the state file keeps it.
struct SavedJob {
  JobKey key;
  int nState = IPP_JSTATE_HELD;  // PAPPL's default for a job without a state
  std::string strFilename;       // its document in the spool, "" when none
};

// Makes sure the state file is a regular file of mode 0600 and no symbolic
// link: created empty when missing, an existing file's mode changed. False
// with the reason in *pstrWhy.
bool PrepareStateFile(const std::string& strPath, std::string* pstrWhy);

// Saves the system's state to strPath: PAPPL writes it into a new file of
// mode 0600 beside it, its Job lines are mended (JoinBrokenJobLines), and
// that file takes the place of the old one. False after a log line.
bool SaveStateFile(pappl_system_t* system, const std::string& strPath);

// The state file's text with every line break inside a quoted value of a
// Job line (a job's name or user) made a space; other lines as they are.
// Lines end in "\n".
std::string JoinBrokenJobLines(const std::string& strText);

// The jobs of a (mended) state file's text, with their printers' ids.
std::vector<SavedJob> ReadSavedJobs(const std::string& strText);

// The text with the jobs of abort ended as aborted at tNow: state aborted,
// the completion time set and no document. Other lines as they are.
std::string AbortSavedJobs(const std::string& strText, const std::set<JobKey>& abort, time_t tNow);

// Reads a whole file; false when it cannot be read.
bool ReadWholeFile(const std::string& strPath, std::string* pstrText);

// Writes a new file of mode 0600 (O_EXCL: an existing file is an error).
// False with the reason in *pstrWhy.
bool WritePrivateFile(const std::string& strPath, const std::string& strText, std::string* pstrWhy);
