// The order in which a printer's jobs print: one at a time, oldest first.
//
// PAPPL 1.3.1 keeps a printer's active jobs newest first and starts the first
// pending one. It also only spawns the job's thread there; the thread marks
// the printer busy later, so every Print-Job that arrives in between starts
// one more job on the same device. So each printer holds its new jobs
// (PAPPL's hold-new-jobs) and this queue releases them one at a time, in
// job-id order:
//  - when a job's last callback ends, the next job is released while PAPPL
//    still counts the ending job as the printer's current one: PAPPL starts
//    it once the ending job has wholly finished;
//  - a job that arrives at an idle printer is released by the queue's own
//    thread once its document is in and the previous job's thread has ended.
// Raster streams (PWG, Apple) print while they arrive, which PAPPL allows
// only while new jobs are not held: an idle printer lifts its hold for one
// stream (AdmitStream, called before PAPPL looks at the request).
// Jobs that still end up printing side by side (a stream admitted just as a
// document arrives, an administrator releasing held jobs) take turns at the
// device in job order, and none leaves its callbacks while another one
// still uses the device, whose end PAPPL ties to the end of each job.
#pragma once

#include <pappl/pappl.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

class JobQueue {
 public:
  JobQueue() = default;
  JobQueue(const JobQueue&) = delete;
  JobQueue& operator=(const JobQueue&) = delete;

  // Starts the queue's thread for the system. bHoldWhenIdle: an idle printer
  // keeps holding new jobs, so that jobs arriving together print in order;
  // streams are then admitted through AdmitStream. Without that hook
  // (false) a printer lifts its hold whenever it runs out of jobs. bDetail:
  // the queue's steps go to the log as detail lines.
  void Start(pappl_system_t* system, bool bHoldWhenIdle, bool bDetail);
  // Stops the thread; call once PAPPL's main loop has returned.
  void Stop();

  // A new printer (PAPPL's creation callback): it holds its new jobs.
  void AddPrinter(pappl_printer_t* printer);
  // PAPPL's event callback: created and completed jobs. Called with PAPPL's
  // locks held, so it only notes them.
  void Notice(pappl_printer_t* printer, pappl_job_t* job, pappl_event_t event);
  // A raster stream is about to be sent to the printer: an idle printer with
  // no job waiting lifts its hold so that PAPPL takes the stream.
  void AdmitStream(pappl_printer_t* printer);

  // The job's first callback: waits for the job's turn at the device (until
  // the job is cancelled at the latest). bJobThread: the callbacks run on
  // PAPPL's thread for this job, which ends with the job.
  void BeginJob(pappl_job_t* job, bool bJobThread);
  // The job's last callback: waits until no other job still uses the
  // device, then releases the next job.
  void EndJob(pappl_job_t* job);

  // The thread of a job that called BeginJob with bJobThread has ended.
  void ThreadEnded(int nPrinter, int nJob);

 private:
  using Clock = std::chrono::steady_clock;

  // A job released or printing, until it has wholly ended.
  struct Flight {
    bool bJobThread = false;    // ends with its own thread
    bool bThreadEnded = false;  // that thread has ended
    bool bEnded = false;        // its callbacks or PAPPL's processing ended
    Clock::time_point ended;
  };

  // One printer's jobs, by job id.
  struct Line {
    std::map<int, Clock::time_point> waiting;  // held (or arriving), since when
    std::map<int, Flight> flights;
    std::set<int> inTurn;          // between BeginJob and EndJob
    std::set<int> queued;          // in BeginJob, waiting for the device
    std::set<int> finished;        // in EndJob, waiting for the others
    int nAtDevice = 0;             // the job printing now
    bool bShared = false;          // several jobs in turn since the device was last free
    Clock::time_point admitUntil;  // a stream admitted, not yet begun
  };

  // What PAPPL says of one active job.
  struct JobState {
    int nId = 0;
    ipp_jstate_t state = IPP_JSTATE_PENDING;
    bool bSpooled = false;   // its document is in
    bool bUserHeld = false;  // held by its owner's job-hold-until
  };

  void Run();
  void Dispatch(int nPrinter);
  void HandOff(pappl_printer_t* printer, int nSelf);
  void HoldPendingJobs(pappl_printer_t* printer, int nSelf);
  void WaitForDevice(Line& line, int nJob, std::unique_lock<std::mutex>& lock);
  bool Release(pappl_printer_t* printer, int nJob);

  static std::vector<JobState> ScanJobs(pappl_printer_t* printer);
  // The following need m_mutex.
  void Forget(Line& line, const std::vector<JobState>& jobs) const;
  bool Settled(Line& line, Clock::time_point now) const;
  int NextToRelease(const Line& line, const std::vector<JobState>& jobs,
                    Clock::time_point now) const;
  // NextToRelease, taken off the waiting list with a flight of its own.
  int TakeNextToRelease(Line& line, const std::vector<JobState>& jobs, Clock::time_point now) const;

  pappl_system_t* m_system = nullptr;
  bool m_bHoldWhenIdle = true;
  bool m_bDetail = false;
  std::mutex m_mutex;                 // never held while calling PAPPL
  std::condition_variable m_wake;     // the queue's thread
  std::condition_variable m_changed;  // jobs waiting for the device
  std::map<int, Line> m_lines;        // by printer id
  bool m_bStop = false;
  std::thread m_thread;
};

// A job's turn at its printer's device, from its first callback to its
// last: BeginJob on construction, EndJob on destruction.
class JobTurn {
 public:
  JobTurn(JobQueue* pQueue, pappl_job_t* job, bool bJobThread);
  ~JobTurn();
  JobTurn(const JobTurn&) = delete;
  JobTurn& operator=(const JobTurn&) = delete;

 private:
  JobQueue* m_pQueue;
  pappl_job_t* m_job;
};
