// What PAPPL does to jobs, passed on to the threads that wait for it: the
// cancel watch of a printing job and the job-order worker. PAPPL reports a
// cancelled job (papplJobCancel), a new, held, released or ended job and a
// printer's state through its event callback; those threads wait for the
// next event instead of looking again every few milliseconds.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

// Called from PAPPL's event callback for every event: wakes every waiter.
void NoteJobEvent();

// The events noted so far, and the wait for the next one.
class JobEventBell {
 public:
  // Wakes every wait.
  void Ring();
  // The number of rings so far.
  uint64_t Count();
  // Waits until the count is past nSeen, bStop() is true (asked under the
  // bell's lock, so a Ring after the change that makes it true is never
  // missed) or limit passes. Returns the count.
  uint64_t WaitPast(uint64_t nSeen, std::chrono::milliseconds limit,
                    const std::function<bool()>& bStop);

 private:
  std::mutex m_mutex;
  std::condition_variable m_rung;
  uint64_t m_nCount = 0;
};

// The process's bell, rung by NoteJobEvent.
JobEventBell& JobEvents();
