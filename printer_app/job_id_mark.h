// The highest job id each printer has given, kept in a file of the spool
// directory as soon as it is given. PAPPL keeps a printer's next job id
// only in the state file, which it writes some time after a job is made;
// after a crash before that write it would give the same ids again. At the
// next start, every printer's next id is set above its mark.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <utility>

class JobIdMark {
 public:
  // The marks kept in the file at strPath ("" = none kept).
  explicit JobIdMark(std::string strPath) : m_strPath(std::move(strPath)) {}

  // Reads the marks an earlier run left (none when there is no file; lines
  // that are not two positive numbers are skipped).
  void Load();
  // A job of that id was made on the printer: a new highest id is written
  // to the file before this returns (a new file of mode 0600 renamed over
  // the old one). False when that write failed. Any thread.
  bool Note(int nPrinter, int nJob);
  // The printer's highest job id given, 0 when none is known. Any thread.
  int Highest(int nPrinter) const;
  // Every printer's mark.
  std::map<int, int> All() const;

 private:
  bool Write() const;  // needs m_mutex

  std::string m_strPath;
  mutable std::mutex m_mutex;
  std::map<int, int> m_marks;  // by printer id
};
