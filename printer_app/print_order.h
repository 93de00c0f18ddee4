// The order in which one printer's jobs reach its device: one at a time, in
// job-id order. A pure state machine: the job-order hooks (job_order.h) feed
// it what PAPPL does and act on its decisions; it knows nothing of PAPPL and
// is not thread-safe (its owner locks).
//
// Two kinds of job print:
//  - documents (spooled files), printed by one worker thread per printer.
//    PAPPL starts a thread for a pending job whenever it looks for work; the
//    first such thread becomes the printer's worker and prints every pending
//    document in turn, the others leave at once (after telling the worker to
//    look again). So jobs never print side by side, whichever job PAPPL
//    hands a thread and however many threads it starts;
//  - raster streams, printed on their client's thread while they arrive.
//    A stream takes its turn like a document.
// The device goes to the lowest job id among the pending documents and the
// waiting streams, once the job before has wholly ended.
#pragma once

#include <set>
#include <vector>

class PrintOrder {
 public:
  // What the worker does next.
  enum class Step {
    kPrint,   // print the job Next gave, then call Printed
    kWait,    // a stream goes first: wait for a change, then call Next again
    kAgain,   // look for pending documents again, then call Next
    kRetire,  // nothing to do: the thread is no longer the worker
  };
  struct Decision {
    Step step = Step::kRetire;
    int nJob = 0;
  };

  // A thread PAPPL started for the printer. True: it is the worker now;
  // false: a worker exists and will look for pending documents again.
  bool ThreadStarted();
  // The worker is about to list the pending documents: changes noticed
  // from now on make Next answer kAgain rather than kRetire.
  void ScanStarts();
  // The worker's next step, given the ids of the documents pending now
  // (any order). bMayPrint: false when the printer cannot print (stopped,
  // shutting down): the worker retires.
  Decision Next(const std::vector<int>& pending, bool bMayPrint);
  // The job Next gave (kPrint) has wholly ended.
  void Printed(int nJob);

  // A stream's job wants the device; pending: the documents pending now.
  // True: it has the device until StreamEnded. False: wait for a change
  // and ask again (or give up with StreamEnded).
  bool StreamMayStart(int nJob, const std::vector<int>& pending);
  // The stream has ended, or gave up waiting.
  void StreamEnded(int nJob);

  // True while anything prints or waits to print (a worker, a stream).
  bool Busy() const;
  // The job at the device, 0 when none.
  int AtDevice() const { return m_nAtDevice; }

 private:
  bool m_bWorker = false;     // a worker thread exists
  bool m_bLookAgain = false;  // a thread started since the worker's last scan
  int m_nAtDevice = 0;        // the job printing (document or stream)
  std::set<int> m_streams;    // streams waiting for or holding the device
};
