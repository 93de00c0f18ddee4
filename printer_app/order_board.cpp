// The threads that print, kept in each printer's order.
#include "order_board.h"

// Every change is counted under the lock before the waiters are woken; a
// waiter remembers the count from before its look at the printer and waits
// only while it stands, so a change between the look and the wait is never
// missed.
void OrderBoard::NoteChangeLocked() {
  ++m_nChanges;
  m_changed.notify_all();
}

void OrderBoard::RunThread(int nPrinter, Printer& printer) {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    const bool bWorker = m_orders[nPrinter].ThreadStarted();
    // A worker waiting for a stream looks again.
    NoteChangeLocked();
    if (!bWorker) return;
  }
  for (;;) {
    uint64_t nSeen = 0;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_orders[nPrinter].ScanStarts();
      nSeen = m_nChanges;
    }
    const std::vector<int> pending = printer.PendingDocuments();
    const bool bMayPrint = printer.MayPrint();
    std::unique_lock<std::mutex> lock(m_mutex);
    const PrintOrder::Decision decision = m_orders[nPrinter].Next(pending, bMayPrint);
    if (decision.step == PrintOrder::Step::kRetire) return;
    if (decision.step == PrintOrder::Step::kWait) {
      m_changed.wait_for(lock, m_lookInterval, [&] { return m_nChanges != nSeen; });
    }
    if (decision.step != PrintOrder::Step::kPrint) continue;
    lock.unlock();
    const bool bPrinterStays = printer.Print(decision.nJob);
    lock.lock();
    m_orders[nPrinter].Printed(decision.nJob);
    NoteChangeLocked();
    if (!bPrinterStays) {
      m_orders.erase(nPrinter);
      return;
    }
  }
}

bool OrderBoard::AwaitStream(int nPrinter, int nJob, Printer& printer,
                             const std::function<bool()>& bGiveUp) {
  for (;;) {
    uint64_t nSeen = 0;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      nSeen = m_nChanges;
    }
    const std::vector<int> pending = printer.PendingDocuments();
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_orders[nPrinter].StreamMayStart(nJob, pending)) return true;
    lock.unlock();
    if (bGiveUp()) return false;
    lock.lock();
    m_changed.wait_for(lock, m_lookInterval, [&] { return m_nChanges != nSeen; });
  }
}

void OrderBoard::StreamEnded(int nPrinter, int nJob) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_orders[nPrinter].StreamEnded(nJob);
  NoteChangeLocked();
}

bool OrderBoard::Busy(int nPrinter) {
  std::lock_guard<std::mutex> lock(m_mutex);
  auto it = m_orders.find(nPrinter);
  return it != m_orders.end() && it->second.Busy();
}

void OrderBoard::Wake() {
  std::lock_guard<std::mutex> lock(m_mutex);
  NoteChangeLocked();
}
