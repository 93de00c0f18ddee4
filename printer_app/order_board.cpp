// The threads that print, kept in each printer's order.
#include "order_board.h"

void OrderBoard::RunThread(int nPrinter, Printer& printer) {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    const bool bWorker = m_orders[nPrinter].ThreadStarted();
    // A worker waiting for a stream looks again.
    m_changed.notify_all();
    if (!bWorker) return;
  }
  for (;;) {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_orders[nPrinter].ScanStarts();
    }
    const std::vector<int> pending = printer.PendingDocuments();
    const bool bMayPrint = printer.MayPrint();
    std::unique_lock<std::mutex> lock(m_mutex);
    const PrintOrder::Decision decision = m_orders[nPrinter].Next(pending, bMayPrint);
    if (decision.step == PrintOrder::Step::kRetire) return;
    if (decision.step == PrintOrder::Step::kWait) m_changed.wait_for(lock, m_lookInterval);
    if (decision.step != PrintOrder::Step::kPrint) continue;
    lock.unlock();
    const bool bPrinterStays = printer.Print(decision.nJob);
    lock.lock();
    m_orders[nPrinter].Printed(decision.nJob);
    m_changed.notify_all();
    if (!bPrinterStays) {
      m_orders.erase(nPrinter);
      return;
    }
  }
}

bool OrderBoard::AwaitStream(int nPrinter, int nJob, Printer& printer,
                             const std::function<bool()>& bGiveUp) {
  for (;;) {
    const std::vector<int> pending = printer.PendingDocuments();
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_orders[nPrinter].StreamMayStart(nJob, pending)) return true;
    lock.unlock();
    if (bGiveUp()) return false;
    lock.lock();
    m_changed.wait_for(lock, m_lookInterval);
  }
}

void OrderBoard::StreamEnded(int nPrinter, int nJob) {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_orders[nPrinter].StreamEnded(nJob);
  }
  m_changed.notify_all();
}

bool OrderBoard::Busy(int nPrinter) {
  std::lock_guard<std::mutex> lock(m_mutex);
  auto it = m_orders.find(nPrinter);
  return it != m_orders.end() && it->second.Busy();
}
