// The start after a crash: the plan (pure) and its execution around
// PAPPL's loading of the state file.
#include "crash_recovery.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>

#include "file_device.h"
#include "job_directory.h"
#include "job_id_mark.h"

namespace {

// Appended to the spool path, so job directories live in "<spool>/jobs", which RecoverAndLoadState
// creates with mode 0700 when missing.
constexpr char kJobDirectories[] = "/jobs";
// Patched copy of the state file that PAPPL loads instead of the state file when recovery changed
// the text; it is unlinked before it is written and again after the load and save.
constexpr char kRecoveredState[] = "/recovered.state";

// Reads a positive decimal number at *pnPos, moving past it.
bool ReadNumber(const std::string& strText, size_t* pnPos, int* pnValue) {
  size_t nPos = *pnPos;
  long nValue = 0;
  // At most nine digits are read, so the value stays below 10^9 and fits an int. A tenth digit
  // makes the check below fail instead of overflowing.
  while (nPos < strText.size() && nPos - *pnPos < 9 && strText[nPos] >= '0' &&
         strText[nPos] <= '9') {
    nValue = nValue * 10 + (strText[nPos++] - '0');
  }
  // Fails when no digit was read, when the value is zero (e.g. "p0-"), or when a digit follows the
  // nine read. *pnPos and *pnValue change only on success.
  if (nPos == *pnPos || nValue <= 0 ||
      (nPos < strText.size() && std::isdigit(static_cast<unsigned char>(strText[nPos])))) {
    return false;
  }
  *pnPos = nPos;
  *pnValue = static_cast<int>(nValue);
  return true;
}

// "<a><printer><b><job>-": the key.
bool ParseKeyName(const std::string& strName, char cFirst, const char* pszBetween, JobKey* pKey) {
  // Reading starts after the first character, which the condition below checks against cFirst.
  size_t nPos = 1;
  const size_t nBetween = std::strlen(pszBetween);
  // Example: "p3-j17-ab" with 'p' and "-j" reads 3 and stops at '-', matches "-j", reads 17 and
  // then requires the '-' after it, giving {3, 17}. "p3-j17" fails for lack of that dash. With
  // "j", "p00001j000000012-name.pdf" gives {1, 12}.
  if (strName.empty() || strName[0] != cFirst || !ReadNumber(strName, &nPos, &pKey->first) ||
      strName.compare(nPos, nBetween, pszBetween) != 0) {
    return false;
  }
  nPos += nBetween;
  return ReadNumber(strName, &nPos, &pKey->second) && nPos < strName.size() && strName[nPos] == '-';
}

// Returns the entry names other than "." and "..", in readdir order. A directory that cannot be
// opened gives an empty list, so a missing jobs directory reads as no leftovers. The unique_ptr
// closes the directory on every path.
std::vector<std::string> Names(const std::string& strDirectory) {
  std::vector<std::string> names;
  std::unique_ptr<DIR, int (*)(DIR*)> pDir(opendir(strDirectory.c_str()), closedir);
  if (!pDir) return names;
  while (const dirent* pEntry = readdir(pDir.get())) {
    const std::string strName = pEntry->d_name;
    if (strName != "." && strName != "..") names.push_back(strName);
  }
  return names;
}

// operator[] creates a printer's entry at 0, so its first key sets job + 1 and later keys only
// raise it. Example: {1,5} then {1,3} leave 6.
void NoteHighest(std::map<int, int>* pNext, const JobKey& key) {
  int& nNext = (*pNext)[key.first];
  nNext = std::max(nNext, key.second + 1);
}

// Carries the file-device directory into the per-printer callback and sums the part files removed
// over all printers.
struct FileOutputSweep {
  std::string strFileDirectory;
  int nRemoved = 0;
};

}  // namespace

std::string JobDirectoriesOf(const std::string& strSpool) {
  return strSpool + kJobDirectories;
}

std::string JobDirectoryPrefix(int nPrinter, int nJob) {
  char szPrefix[32];
  // Example: printer 2, job 15 gives "p2-j15-". ParseJobDirectoryName reads this back as {2, 15}
  // once mkdtemp has added its suffix after the dash.
  std::snprintf(szPrefix, sizeof szPrefix, "p%d-j%d-", nPrinter, nJob);
  return szPrefix;
}

bool ParseJobDirectoryName(const std::string& strName, JobKey* pKey) {
  return ParseKeyName(strName, 'p', "-j", pKey);
}

bool ParseSpoolFileName(const std::string& strName, JobKey* pKey) {
  return ParseKeyName(strName, 'p', "j", pKey);
}

RecoveryPlan PlanRecovery(const RecoveryInput& input) {
  RecoveryPlan plan;
  // Keys of jobs whose job directory is still present.
  std::set<JobKey> printing;
  for (const std::string& strName : input.jobDirectories) {
    JobKey key;
    // Names that do not parse are neither removed nor counted toward next ids.
    if (!ParseJobDirectoryName(strName, &key)) continue;
    printing.insert(key);
    plan.removeDirectories.push_back(strName);
    NoteHighest(&plan.nextJobIds, key);
  }
  std::set<JobKey> saved;
  std::set<JobKey> kept;
  for (const SavedJob& job : input.saved) {
    saved.insert(job.key);
    NoteHighest(&plan.nextJobIds, job.key);
    // Canceled, aborted and completed jobs have already ended, so they are neither aborted nor
    // kept, and their spool files are removed below.
    if (job.nState >= IPP_JSTATE_CANCELED) continue;
    const bool bStarted = job.nState == IPP_JSTATE_PROCESSING || job.nState == IPP_JSTATE_STOPPED;
    // A pending or held job is also aborted when a directory of it remains. Otherwise it is kept
    // and can still print.
    if (bStarted || printing.count(job.key) != 0) {
      plan.abort.insert(job.key);
    } else {
      kept.insert(job.key);
    }
  }
  // Example: directory "p1-j7-x" with no saved job {1,7} puts {1,7} in vanished, which is only
  // logged.
  for (const JobKey& key : printing) {
    if (saved.count(key) == 0) plan.vanished.push_back(key);
  }
  for (const std::string& strName : input.spoolFiles) {
    JobKey key;
    if (!ParseSpoolFileName(strName, &key)) continue;
    NoteHighest(&plan.nextJobIds, key);
    // Spool files survive only for kept jobs. Those of aborted, ended or unknown jobs are listed
    // for removal.
    if (kept.count(key) == 0) plan.removeSpoolFiles.push_back(strName);
  }
  // Marks count as well, so an id given to a job that left no other trace is not handed out again.
  for (const auto& [nPrinter, nJob] : input.marks) NoteHighest(&plan.nextJobIds, {nPrinter, nJob});
  return plan;
}

void ApplyJobIdMark(pappl_printer_t* printer, const JobIdMark& marks) {
  const int nHighest = marks.Highest(papplPrinterGetID(printer));
  // Example: highest 41 with next 40 sets 42; with next 42 nothing changes.
  if (nHighest >= papplPrinterGetNextJobID(printer))
    papplPrinterSetNextJobID(printer, nHighest + 1);
}

namespace {

// Ends the aborted jobs with their message; reports the vanished ones.
void ReportInterrupted(pappl_system_t* system, const RecoveryPlan& plan) {
  for (const JobKey& key : plan.abort) {
    // Keys whose printer or job PAPPL did not load are skipped without a message.
    pappl_printer_t* printer = papplSystemFindPrinter(system, nullptr, key.first, nullptr);
    pappl_job_t* job = printer != nullptr ? papplPrinterFindJob(printer, key.second) : nullptr;
    if (job == nullptr) continue;
    papplJobSetMessage(job, "%s", kInterruptedJobMessage);
    papplLogJob(job, PAPPL_LOGLEVEL_ERROR, "%s", kInterruptedJobMessage);
  }
  for (const JobKey& key : plan.vanished) {
    papplLog(system, PAPPL_LOGLEVEL_WARN,
             "Job %d of printer %d was printing when vxprinter ended and is not in the state "
             "file; what it left is removed",
             key.second, key.first);
  }
}

// Raises each printer's next job id to the plan's.
void ApplyNextJobIds(pappl_system_t* system, const RecoveryPlan& plan) {
  // Only raises. A printer whose next id is already higher keeps it, and printers not loaded are
  // skipped.
  for (const auto& [nPrinter, nNext] : plan.nextJobIds) {
    pappl_printer_t* printer = papplSystemFindPrinter(system, nullptr, nPrinter, nullptr);
    if (printer != nullptr && papplPrinterGetNextJobID(printer) < nNext) {
      papplPrinterSetNextJobID(printer, nNext);
    }
  }
}

void SweepFileOutput(pappl_printer_t* printer, void* data) {
  auto* pSweep = static_cast<FileOutputSweep*>(data);
  const char* pszUri = papplPrinterGetDeviceURI(printer);
  // Only file: device URIs, matched without regard to case, can have part files to sweep.
  if (pszUri != nullptr && strncasecmp(pszUri, "file:", 5) == 0) {
    pSweep->nRemoved += RemoveAbandonedOutput(pSweep->strFileDirectory, pszUri);
  }
}

// Removes what the plan lists and the part files of file: devices.
void RemoveLeftovers(pappl_system_t* system, const RecoveryPlan& plan, const std::string& strSpool,
                     const std::string& strFileDirectory) {
  // Job directories are under "<spool>/jobs"; spool files sit directly in the spool directory.
  for (const std::string& strName : plan.removeDirectories) {
    RemoveDirectoryTree(JobDirectoriesOf(strSpool) + "/" + strName);
  }
  for (const std::string& strName : plan.removeSpoolFiles) {
    unlink((strSpool + "/" + strName).c_str());
  }
  FileOutputSweep sweep{strFileDirectory};
  papplSystemIteratePrinters(system, SweepFileOutput, &sweep);
  // Logs only when something was listed or swept.
  if (!plan.removeDirectories.empty() || !plan.removeSpoolFiles.empty() || sweep.nRemoved > 0) {
    papplLog(system, PAPPL_LOGLEVEL_INFO,
             "Removed what jobs left: %d job directories, %d spool files, %d unfinished "
             "device files",
             static_cast<int>(plan.removeDirectories.size()),
             static_cast<int>(plan.removeSpoolFiles.size()), sweep.nRemoved);
  }
}

}  // namespace

bool RecoverAndLoadState(pappl_system_t* system, const std::string& strStateFile,
                         const std::string& strSpool, const std::string& strFileDirectory,
                         const JobIdMark& marks, std::string* pstrWhy) {
  const std::string strJobDirectories = JobDirectoriesOf(strSpool);
  std::string strText;
  // When strText stays empty, bChanged below is false and the state file is loaded by its own
  // path.
  ReadWholeFile(strStateFile, &strText);
  const std::string strMended = JoinBrokenJobLines(strText);
  // The whole plan is computed from the mended text, both directory listings and the marks before
  // anything on disk changes.
  const RecoveryPlan plan = PlanRecovery(
      {ReadSavedJobs(strMended), Names(strJobDirectories), Names(strSpool), marks.All()});
  // The text is rewritten only when some job must be aborted, stamped with the current time.
  const std::string strRecovered =
      plan.abort.empty() ? strMended : AbortSavedJobs(strMended, plan.abort, std::time(nullptr));
  // Changes reach PAPPL through a private copy in the spool, and the state
  // file only through PAPPL's save afterwards, so that a crash on the way
  // leaves the old state file and the job directories for the next start.
  // Without the copy the state file is loaded as it is (the printers must
  // not be lost) and the leftovers wait for the next start.
  const std::string strCopy = strSpool + kRecoveredState;
  // Drops a copy left by an earlier start, so the only copy loaded is the one written below.
  unlink(strCopy.c_str());
  // The comparison is with the raw text, so mended lines alone also count as a change.
  const bool bChanged = !strText.empty() && strRecovered != strText;
  bool bReady = true;
  // The jobs directory must exist for later jobs; an existing one (EEXIST) is fine.
  if (mkdir(strJobDirectories.c_str(), 0700) != 0 && errno != EEXIST) {
    *pstrWhy = "cannot create " + strJobDirectories + ": " + std::strerror(errno);
    bReady = false;
  } else if (bChanged) {
    bReady = WritePrivateFile(strCopy, strRecovered, pstrWhy);
  }
  // On failure no job is reported aborted and nothing is removed, but next ids are still raised
  // from the plan.
  if (!bReady) {
    *pstrWhy += " (what a crash left is cleared at a later start)";
    papplSystemLoadState(system, strStateFile.c_str());
    ApplyNextJobIds(system, plan);
    return false;
  }
  // Only the copy holds the aborted states, so it is loaded whenever the text changed.
  papplSystemLoadState(system, (bChanged ? strCopy : strStateFile).c_str());
  ReportInterrupted(system, plan);
  ApplyNextJobIds(system, plan);
  // The save matters only when the copy was loaded; an unchanged text needs no save.
  const bool bSaved = !bChanged || SaveStateFile(system, strStateFile);
  unlink(strCopy.c_str());
  // Without the save the next start has to find the jobs' directories.
  if (bSaved) RemoveLeftovers(system, plan, strSpool, strFileDirectory);
  return true;
}
