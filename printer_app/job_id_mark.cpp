// The job-id marks: "<printer id> <highest job id>" per line.
#include "job_id_mark.h"

#include <stdio.h>
#include <unistd.h>

#include <cstdint>
#include <sstream>

#include "state_file.h"

// An empty path or an unreadable file leaves the marks as they are. The file is read before the
// lock is taken.
void JobIdMark::Load() {
  std::string strText;
  if (m_strPath.empty() || !ReadWholeFile(m_strPath, &strText)) return;
  std::istringstream lines(strText);
  std::string strLine;
  std::lock_guard<std::mutex> lock(m_mutex);
  while (std::getline(lines, strLine)) {
    std::istringstream fields(strLine);
    long nPrinter = 0;
    long nJob = 0;
    std::string strRest;
    // A line must hold exactly two numbers, both positive and within int. For example, "2 15" is
    // kept, while "2 15 x", "0 4" and "2" are skipped.
    if (!(fields >> nPrinter >> nJob) || (fields >> strRest) || nPrinter <= 0 || nJob <= 0 ||
        nPrinter > INT32_MAX || nJob > INT32_MAX) {
      continue;
    }
    // Repeated lines for one printer keep the highest: "1 5" then "1 3" leaves 5.
    int& nMark = m_marks[static_cast<int>(nPrinter)];
    if (nJob > nMark) nMark = static_cast<int>(nJob);
  }
}

bool JobIdMark::Note(int nPrinter, int nJob) {
  // Ids that are zero or negative are ignored and count as success.
  if (nPrinter <= 0 || nJob <= 0) return true;
  std::lock_guard<std::mutex> lock(m_mutex);
  int& nMark = m_marks[nPrinter];
  // An id at or below the mark needs no write, so only a new highest id touches the file.
  if (nJob <= nMark) return true;
  nMark = nJob;
  // The mark stays raised in memory even when the write fails and false is returned.
  return Write();
}

int JobIdMark::Highest(int nPrinter) const {
  std::lock_guard<std::mutex> lock(m_mutex);
  auto it = m_marks.find(nPrinter);
  return it == m_marks.end() ? 0 : it->second;
}

std::map<int, int> JobIdMark::All() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_marks;
}

// Reads m_marks without locking, so the caller must hold m_mutex, as Note does.
bool JobIdMark::Write() const {
  if (m_strPath.empty()) return true;
  std::string strText;
  for (const auto& [nPrinter, nJob] : m_marks) {
    strText += std::to_string(nPrinter) + " " + std::to_string(nJob) + "\n";
  }
  const std::string strNew = m_strPath + ".new";
  std::string strWhy;
  // A leftover ".new" file is removed before writing. The rename then swaps the whole file in one
  // step, so the file holds either the old marks or the new ones.
  unlink(strNew.c_str());
  return WritePrivateFile(strNew, strText, &strWhy) &&
         rename(strNew.c_str(), m_strPath.c_str()) == 0;
}
