// The print orders of all printers, shared by the threads that print: PAPPL's
// job threads (one becomes a printer's worker) and the clients' threads of
// raster streams. It locks, waits and wakes around PrintOrder
// (print_order.h); what it knows of a printer it asks through
// OrderBoard::Printer, never with its lock held. No PAPPL here: job_order.cpp
// connects it to PAPPL.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

#include "print_order.h"

class OrderBoard {
 public:
  // One printer as the board sees it.
  class Printer {
   public:
    virtual ~Printer() = default;
    // The ids of its documents waiting to print (spooled, not held).
    virtual std::vector<int> PendingDocuments() = 0;
    // False when it must not start a job (stopped, shutting down, gone).
    virtual bool MayPrint() = 0;
    // Prints one document to its end. False when the printer is gone after
    // it.
    virtual bool Print(int nJob) = 0;
  };

  // lookInterval: how long a waiting thread sleeps when nothing wakes it,
  // a safety net for what is never reported (Wake).
  explicit OrderBoard(std::chrono::milliseconds lookInterval) : m_lookInterval(lookInterval) {}
  OrderBoard(const OrderBoard&) = delete;
  OrderBoard& operator=(const OrderBoard&) = delete;

  // A thread started to print for printer nPrinter. Either it becomes the
  // printer's worker and prints its pending documents one by one in job-id
  // order until none is left, or another thread already is and this one
  // returns at once (the worker looks again).
  void RunThread(int nPrinter, Printer& printer);

  // Waits until stream nJob may use the printer's device. False when
  // bGiveUp() says so first (asked after every look); either way call
  // StreamEnded after.
  bool AwaitStream(int nPrinter, int nJob, Printer& printer, const std::function<bool()>& bGiveUp);
  void StreamEnded(int nPrinter, int nJob);

  // True while the printer's worker runs or a stream prints or waits.
  bool Busy(int nPrinter);

  // Something outside the board changed (a job cancelled, held or
  // released, a printer stopped or resumed): every waiting thread looks
  // again now.
  void Wake();

 private:
  void NoteChangeLocked();  // counts a change and wakes the waiters (lock held)

  std::chrono::milliseconds m_lookInterval;
  std::mutex m_mutex;                  // guards m_orders
  std::condition_variable m_changed;   // a job or stream ended, a thread started, Wake
  std::map<int, PrintOrder> m_orders;  // by printer id
  uint64_t m_nChanges = 0;             // changes so far, for the waits
};
