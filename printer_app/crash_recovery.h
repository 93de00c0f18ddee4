// What a job leaves behind while it prints, and how the next start clears
// it after a crash (a kill -9, a power cut). A printing job has a directory
// of its own, "<spool>/jobs/p<printer>-j<job>-XXXXXX", removed when the job
// ends, so a directory found at start names a job that was printing when
// the server ended. At start, before PAPPL runs, such a job (and any job
// the state file has as processing or stopped) is ended as aborted, with a
// message on the job and in the log; its directory, its spool files, the
// part file of its file: device and PAPPL job files of jobs that no longer
// exist are removed; every printer's next job id is set above any id it
// has given (job_id_mark.h). Jobs that had not started print as before.
#pragma once

#include <pappl/pappl.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "state_file.h"

class JobIdMark;

// The message of a job aborted at the start after a crash.
inline constexpr char kInterruptedJobMessage[] =
    "Aborted at restart: vxprinter ended while this job was printing";

// The directory of the job directories in the spool directory.
std::string JobDirectoriesOf(const std::string& strSpool);
// The start of a job's directory name, which mkdtemp completes.
std::string JobDirectoryPrefix(int nPrinter, int nJob);
// The printer and job of a job directory's name; false for another name.
bool ParseJobDirectoryName(const std::string& strName, JobKey* pKey);
// The printer and job of a PAPPL job file's name in the spool
// ("p00001j000000012-name.pdf", its ".ipp" twin); false for another name.
bool ParseSpoolFileName(const std::string& strName, JobKey* pKey);

// What the start finds.
struct RecoveryInput {
  std::vector<SavedJob> saved;              // the state file's jobs
  std::vector<std::string> jobDirectories;  // the names in JobDirectoriesOf(spool)
  std::vector<std::string> spoolFiles;      // the names in the spool directory
  std::map<int, int> marks;                 // the highest job id given, by printer
};

// What the start does about it.
struct RecoveryPlan {
  std::set<JobKey> abort;                      // saved jobs ended as aborted
  std::vector<JobKey> vanished;                // were printing; the state file lacks them
  std::vector<std::string> removeDirectories;  // every job directory
  std::vector<std::string> removeSpoolFiles;   // job files of jobs that will not print
  std::map<int, int> nextJobIds;               // the lowest next job id, by printer
};

// Decides, without touching anything: a saved job that has not ended is
// aborted when a job directory of it is left or its state is processing
// or stopped; job files are kept only for the jobs that can still print;
// a printer's next job id is above every id its jobs, job directories, job
// files and mark show.
RecoveryPlan PlanRecovery(const RecoveryInput& input);

// Loads the state file into the system after clearing what a crash left
// (see the top of this file); call before PAPPL runs, after
// PrepareStateFile. strFileDirectory: the file device directory, for the
// part files of file: devices. False with the reason in *pstrWhy when the
// spool cannot be written: the state file is then loaded as it is, and
// what the crash left stays for a later start.
bool RecoverAndLoadState(pappl_system_t* system, const std::string& strStateFile,
                         const std::string& strSpool, const std::string& strFileDirectory,
                         const JobIdMark& marks, std::string* pstrWhy);

// Sets the printer's next job id above its mark, when it is not already.
void ApplyJobIdMark(pappl_printer_t* printer, const JobIdMark& marks);
