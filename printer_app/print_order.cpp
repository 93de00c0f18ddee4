// One printer's print order: who gets the device next.
#include "print_order.h"

#include <algorithm>

namespace {

// Returns 0 when nothing is pending; Next and StreamMayStart read 0 as no document.
int Lowest(const std::vector<int>& ids) {
  return ids.empty() ? 0 : *std::min_element(ids.begin(), ids.end());
}

}  // namespace

bool PrintOrder::ThreadStarted() {
  // A later thread does not print: it marks that work may have arrived after the worker's scan, so
  // the worker's next empty Next answers kAgain instead of retiring.
  if (m_bWorker) {
    m_bLookAgain = true;
    return false;
  }
  m_bWorker = true;
  m_bLookAgain = false;
  return true;
}

void PrintOrder::ScanStarts() {
  m_bLookAgain = false;
}

PrintOrder::Decision PrintOrder::Next(const std::vector<int>& pending, bool bMayPrint) {
  const int nDocument = Lowest(pending);
  // Clearing m_bWorker on retirement lets the next thread PAPPL starts become the worker.
  if (!bMayPrint || (nDocument == 0 && !m_bLookAgain)) {
    m_bWorker = false;
    return {Step::kRetire, 0};
  }
  if (nDocument == 0) return {Step::kAgain, 0};
  // A stream that holds the device, or waits with a lower id, goes first.
  if (m_nAtDevice != 0 || (!m_streams.empty() && *m_streams.begin() < nDocument))
    return {Step::kWait, 0};
  m_nAtDevice = nDocument;
  return {Step::kPrint, nDocument};
}

void PrintOrder::Printed(int nJob) {
  if (m_nAtDevice == nJob) m_nAtDevice = 0;
}

bool PrintOrder::StreamMayStart(int nJob, const std::vector<int>& pending) {
  m_streams.insert(nJob);
  if (m_nAtDevice == nJob) return true;
  const int nDocument = Lowest(pending);
  // Example: streams {5, 8}, pending {6}, device free: job 5 starts; job 8 waits because 5 is
  // lower, and 5 would wait too if document 4 were pending.
  if (m_nAtDevice != 0 || *m_streams.begin() != nJob || (nDocument != 0 && nDocument < nJob))
    return false;
  m_nAtDevice = nJob;
  return true;
}

void PrintOrder::StreamEnded(int nJob) {
  m_streams.erase(nJob);
  if (m_nAtDevice == nJob) m_nAtDevice = 0;
}

bool PrintOrder::Busy() const {
  return m_bWorker || m_nAtDevice != 0 || !m_streams.empty();
}
