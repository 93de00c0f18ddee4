// The state file: created private, replaced whole on each save, its job
// lines mended, read and rewritten for the jobs a start after a crash
// aborts. The format is PAPPL's (system-loadsave.c): a line per directive,
// "<Printer ...>" to "</Printer>" around a printer's lines, and a job as
// "Job" followed by name="value" pairs, '"' and '\' escaped with '\'.
#include "state_file.h"

#include <cups/cups.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "descriptor.h"
#include "write_all.h"

namespace {

using Options = std::vector<std::pair<std::string, std::string>>;

// The file's lines as cupsFileGets reads them: CR, LF and CR LF end one.
std::vector<std::string> PhysicalLines(const std::string& strText) {
  // Example: "a\r\nb\rc\n" gives "a", "b", "c". Empty lines in the middle are kept, a last line
  // without an end is kept, and an empty text gives no lines.
  std::vector<std::string> lines;
  std::string strLine;
  for (size_t i = 0; i < strText.size(); ++i) {
    const char c = strText[i];
    if (c != '\r' && c != '\n') {
      strLine += c;
      continue;
    }
    // A CR LF pair ends only one line, so no empty line appears between the CR and the LF.
    if (c == '\r' && i + 1 < strText.size() && strText[i + 1] == '\n') ++i;
    lines.push_back(std::move(strLine));
    strLine.clear();
  }
  if (!strLine.empty()) lines.push_back(std::move(strLine));
  return lines;
}

bool IsJobLine(const std::string& strLine) {
  // Case-insensitive, and the space is part of the match.
  return strncasecmp(strLine.c_str(), "Job ", 4) == 0;
}

// Follows the quoting of name="value" pairs through a line, piece by piece.
class QuoteScanner {
 public:
  // The state carries over from one call to the next, so a value opened on one line stays open for
  // the next piece; JoinBrokenJobLines relies on this.
  void Scan(const std::string& strPiece) {
    for (char c : strPiece) {
      // The character after a '\' is taken as it is, so \" neither opens nor closes a value.
      if (m_bEscaped) {
        m_bEscaped = false;
      } else if (c == '\\') {
        m_bEscaped = true;
      } else if (c == '"') {
        m_bQuoted = !m_bQuoted;
      }
    }
  }
  // Inside a quoted value, or right after an escaping '\'.
  bool Open() const { return m_bQuoted || m_bEscaped; }

 private:
  bool m_bQuoted = false;
  bool m_bEscaped = false;
};

// CUPS's parser undoes the quoting that EncodeOptions writes. Its array is copied into Options and
// freed here.
Options ParseOptions(const std::string& strValue) {
  cups_option_t* pOptions = nullptr;
  const int nOptions = cupsParseOptions(strValue.c_str(), 0, &pOptions);
  Options options;
  for (int i = 0; i < nOptions; ++i) options.emplace_back(pOptions[i].name, pOptions[i].value);
  cupsFreeOptions(nOptions, pOptions);
  return options;
}

// The first match wins. The pointer points into options and is valid only while options lives and
// is not resized.
const std::string* FindOption(const Options& options, const char* pszName) {
  for (const auto& [strName, strValue] : options) {
    if (strName == pszName) return &strValue;
  }
  return nullptr;
}

// An existing value is replaced in place; a new name is appended, and EncodeOptions sorts the
// options anyway.
void SetOption(Options* pOptions, const char* pszName, const std::string& strValue) {
  for (auto& [strName, strOld] : *pOptions) {
    if (strName == pszName) {
      strOld = strValue;
      return;
    }
  }
  pOptions->emplace_back(pszName, strValue);
}

// A directive line as PAPPL's write_options makes it (in name order, as
// cupsAddOption keeps options).
std::string EncodeOptions(const char* pszDirective, Options options) {
  // Sorting by name, then by value; options is a copy, so the caller's list is unchanged.
  std::sort(options.begin(), options.end());
  std::string strLine = pszDirective;
  for (const auto& [strName, strValue] : options) {
    strLine += " " + strName + "=\"";
    for (char c : strValue) {
      if (c == '\\' || c == '"') strLine += '\\';
      strLine += c;
    }
    strLine += '"';
  }
  return strLine;
}

// strtol turns a non-number into 0. nDefault is used only when the option is absent.
int ToInt(const std::string* pstrValue, int nDefault) {
  return pstrValue != nullptr ? static_cast<int>(std::strtol(pstrValue->c_str(), nullptr, 10))
                              : nDefault;
}

// The printer id of a "<Printer ...>" line, -1 for another line, 0 for the
// end of a printer.
int PrinterLineId(const std::string& strLine) {
  if (strcasecmp(strLine.c_str(), "</Printer>") == 0) return 0;
  if (strncasecmp(strLine.c_str(), "<Printer ", 9) != 0) return -1;
  std::string strValue = strLine.substr(9);
  // "<Printer id=3 name=\"x\">" becomes "id=3 name=\"x\"", which gives 3; a line with no id gives
  // 0.
  if (!strValue.empty() && strValue.back() == '>') strValue.pop_back();
  return ToInt(FindOption(ParseOptions(strValue), "id"), 0);
}

// Calls onJob(printer id, line, options) for each Job line of a printer;
// the text of every line, as onJob returns it for Job lines, is collected.
template <typename OnJob>
std::string WalkJobLines(const std::string& strText, OnJob onJob) {
  std::string strOut;
  // Outside a printer block nPrinter is 0, and Job lines there are copied without onJob.
  int nPrinter = 0;
  for (const std::string& strLine : PhysicalLines(strText)) {
    const int nId = PrinterLineId(strLine);
    // A "<Printer" line sets the printer, "</Printer>" sets it back to 0, and -1 leaves it
    // unchanged.
    if (nId >= 0) nPrinter = nId;
    if (nPrinter > 0 && IsJobLine(strLine)) {
      // substr(4) drops "Job "; onJob returns the line to write in its place.
      strOut += onJob(nPrinter, strLine, ParseOptions(strLine.substr(4))) + "\n";
    } else {
      // Each line gets "\n", so the text ends in a newline and CR LF endings become LF.
      strOut += strLine + "\n";
    }
  }
  return strOut;
}

bool RewriteFile(const std::string& strPath, const std::string& strText) {
  // There is no O_CREAT, so the file must already exist; O_NOFOLLOW refuses a symbolic link, and
  // the file's mode is kept.
  Descriptor file(open(strPath.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC));
  return file.Valid() && WriteAll(file.Get(), strText.data(), strText.size()) && file.Close();
}

}  // namespace

std::string JoinBrokenJobLines(const std::string& strText) {
  const std::vector<std::string> lines = PhysicalLines(strText);
  std::string strOut;
  for (size_t i = 0; i < lines.size(); ++i) {
    // A copy, because continuation lines are appended to it.
    std::string strLine = lines[i];
    if (IsJobLine(strLine)) {
      QuoteScanner scanner;
      scanner.Scan(strLine);
      // Example: "Job name=\"a" leaves a value open, the next line "b\" user=\"u\"" closes it, and
      // the result is "Job name=\"a b\" user=\"u\"". A quote that never closes takes in every line
      // up to the end of the text.
      while (scanner.Open() && i + 1 < lines.size()) {
        const std::string& strNext = lines[++i];
        scanner.Scan(strNext);
        strLine += " " + strNext;
      }
    }
    strOut += strLine + "\n";
  }
  return strOut;
}

std::vector<SavedJob> ReadSavedJobs(const std::string& strText) {
  std::vector<SavedJob> jobs;
  WalkJobLines(strText, [&jobs](int nPrinter, const std::string& strLine, const Options& options) {
    SavedJob job;
    // A job without an id gets 0 as its second key and is skipped below.
    job.key = {nPrinter, ToInt(FindOption(options, "id"), 0)};
    job.nState = ToInt(FindOption(options, "state"), IPP_JSTATE_HELD);
    if (const std::string* pstrFile = FindOption(options, "filename")) job.strFilename = *pstrFile;
    if (job.key.second > 0) jobs.push_back(job);
    // The line is returned unchanged; the text that WalkJobLines builds is discarded here.
    return strLine;
  });
  return jobs;
}

std::string AbortSavedJobs(const std::string& strText, const std::set<JobKey>& abort, time_t tNow) {
  return WalkJobLines(strText, [&](int nPrinter, const std::string& strLine, Options options) {
    const JobKey key{nPrinter, ToInt(FindOption(options, "id"), 0)};
    // The line of a job not in abort is kept byte for byte.
    if (abort.count(key) == 0) return strLine;
    SetOption(&options, "state", std::to_string(IPP_JSTATE_ABORTED));
    // A completion time that is already there is kept.
    if (FindOption(options, "completed") == nullptr) {
      SetOption(&options, "completed", std::to_string(static_cast<long>(tNow)));
    }
    // Dropping the filename leaves the job with no document.
    std::erase_if(options, [](const auto& option) { return option.first == "filename"; });
    return EncodeOptions("Job", options);
  });
}

bool PrepareStateFile(const std::string& strPath, std::string* pstrWhy) {
  // Without O_EXCL an existing file is opened and a missing one is created with mode 0600; a
  // symbolic link fails with ELOOP, reported below.
  Descriptor file(open(strPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
  struct stat stInfo;
  if (!file.Valid() || fstat(file.Get(), &stInfo) != 0) {
    *pstrWhy = "cannot open the state file " + strPath + ": " +
               (errno == ELOOP ? "it is a symbolic link" : std::strerror(errno));
    return false;
  }
  // Refuses a directory, a FIFO or a file owned by another user.
  if (!S_ISREG(stInfo.st_mode) || stInfo.st_uid != geteuid()) {
    *pstrWhy = "the state file " + strPath + " is not a regular file of this user";
    return false;
  }
  // The 07777 mask also counts setuid, setgid and sticky bits, so a mode such as 0644 or 04600 is
  // set to 0600.
  if ((stInfo.st_mode & 07777) != 0600 && fchmod(file.Get(), 0600) != 0) {
    *pstrWhy = "cannot make the state file " + strPath + " private: " + std::strerror(errno);
    return false;
  }
  return true;
}

bool SaveStateFile(pappl_system_t* system, const std::string& strPath) {
  // The new file sits in the same directory, so rename stays within one file system.
  std::string strTemplate = strPath + ".XXXXXX";
  // mkostemp fills in XXXXXX in strTemplate and creates the file exclusively.
  const int nFd = mkostemp(strTemplate.data(), O_CLOEXEC);  // mode 0600
  if (nFd < 0) {
    papplLog(system, PAPPL_LOGLEVEL_ERROR, "Cannot create a file beside the state file %s: %s",
             strPath.c_str(), std::strerror(errno));
    return false;
  }
  // Closed at once: papplSystemSaveState opens the file by its path.
  close(nFd);
  std::string strText;
  bool bSaved =
      papplSystemSaveState(system, strTemplate.c_str()) && ReadWholeFile(strTemplate, &strText);
  if (bSaved) {
    const std::string strMended = JoinBrokenJobLines(strText);
    // The file is rewritten only when mending changed something.
    if (strMended != strText) bSaved = RewriteFile(strTemplate, strMended);
  }
  // rename replaces the old file in one step, so a reader sees either the old state or the new
  // one.
  if (bSaved && rename(strTemplate.c_str(), strPath.c_str()) == 0) return true;
  papplLog(system, PAPPL_LOGLEVEL_ERROR, "Cannot save the state file %s: %s", strPath.c_str(),
           std::strerror(errno));
  // On any failure the new file is removed and the old state file stays as it was.
  unlink(strTemplate.c_str());
  return false;
}

bool ReadWholeFile(const std::string& strPath, std::string* pstrText) {
  std::ifstream file(strPath, std::ios::binary);
  if (!file) return false;
  std::ostringstream text;
  text << file.rdbuf();
  // Only a read error fails; an empty file gives "" and true.
  if (file.bad()) return false;
  *pstrText = text.str();
  return true;
}

bool WritePrivateFile(const std::string& strPath, const std::string& strText,
                      std::string* pstrWhy) {
  Descriptor file(
      open(strPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!file.Valid() || !WriteAll(file.Get(), strText.data(), strText.size()) || !file.Close()) {
    *pstrWhy = "cannot write " + strPath + ": " + std::strerror(errno);
    return false;
  }
  return true;
}
