// PAPPL's events ring one bell for the cancel watches and wake the job
// order's waiting threads.
#include "job_events.h"

#include "job_order.h"

void NoteJobEvent() {
  JobEvents().Ring();
  WakeJobOrder();
}

JobEventBell& JobEvents() {
  // Job threads may still wait while the process ends: never destroyed.
  static JobEventBell* pBell = new JobEventBell();
  return *pBell;
}

void JobEventBell::Ring() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_nCount;
  }
  m_rung.notify_all();
}

uint64_t JobEventBell::Count() {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_nCount;
}

uint64_t JobEventBell::WaitPast(uint64_t nSeen, std::chrono::milliseconds limit,
                                const std::function<bool()>& bStop) {
  std::unique_lock<std::mutex> lock(m_mutex);
  m_rung.wait_for(lock, limit, [&] { return m_nCount != nSeen || bStop(); });
  return m_nCount;
}
