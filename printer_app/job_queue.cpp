// Holds each printer's new jobs and releases them one at a time in job-id
// order; gives the jobs that still meet at a device their turns.
#include "job_queue.h"

#include <algorithm>
#include <string>

#include "log_detail.h"

namespace {

using Clock = std::chrono::steady_clock;

// How often the queue's thread looks at a printer whose jobs wait.
constexpr auto kPollInterval = std::chrono::milliseconds(10);
// A job that ended outside a thread of its own (a raster stream on its
// client's thread, a job that failed before its callbacks): PAPPL finishes
// it at once; the queue gives it this long before starting the next one.
constexpr auto kSettleTime = std::chrono::milliseconds(200);
// A job thread whose end is never reported counts as ended after this.
constexpr auto kThreadEndLimit = std::chrono::seconds(60);
// How long an older job whose document is still arriving holds back younger
// jobs whose documents are in.
constexpr auto kArrivalWait = std::chrono::seconds(5);
// How long a printer admits a stream that does not begin.
constexpr auto kAdmitTime = std::chrono::seconds(5);
// The longest wait for the device, or for the other jobs using it.
constexpr auto kTurnLimit = std::chrono::minutes(30);

// Tells the queue when the job thread it lives on ends: PAPPL is done with
// the job (and with the printer's device for it) by then.
class ThreadEndNotice {
 public:
  ~ThreadEndNotice() {
    if (m_pQueue != nullptr) m_pQueue->ThreadEnded(m_nPrinter, m_nJob);
  }

  void Watch(JobQueue* pQueue, int nPrinter, int nJob) {
    m_pQueue = pQueue;
    m_nPrinter = nPrinter;
    m_nJob = nJob;
  }

 private:
  JobQueue* m_pQueue = nullptr;
  int m_nPrinter = 0;
  int m_nJob = 0;
};

thread_local ThreadEndNotice t_threadEnd;

bool IsStarted(ipp_jstate_t state) {
  return state == IPP_JSTATE_PENDING || state == IPP_JSTATE_PROCESSING;
}

}  // namespace

void JobQueue::Start(pappl_system_t* system, bool bHoldWhenIdle, bool bDetail) {
  m_system = system;
  m_bHoldWhenIdle = bHoldWhenIdle;
  m_bDetail = bDetail;
  m_thread = std::thread(&JobQueue::Run, this);
}

void JobQueue::Stop() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bStop = true;
  }
  m_wake.notify_all();
  if (m_thread.joinable()) m_thread.join();
}

void JobQueue::AddPrinter(pappl_printer_t* printer) {
  if (m_system != nullptr && m_bHoldWhenIdle) papplPrinterHoldNewJobs(printer);
}

void JobQueue::Notice(pappl_printer_t* printer, pappl_job_t* job, pappl_event_t event) {
  if (m_system == nullptr || printer == nullptr || job == nullptr ||
      (event != PAPPL_EVENT_JOB_CREATED && event != PAPPL_EVENT_JOB_COMPLETED)) {
    return;
  }
  const int nPrinter = papplPrinterGetID(printer);
  const int nJob = papplJobGetID(job);
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    Line& line = m_lines[nPrinter];
    if (event == PAPPL_EVENT_JOB_CREATED) {
      line.waiting.emplace(nJob, Clock::now());
    } else {
      line.waiting.erase(nJob);
      auto it = line.flights.find(nJob);
      if (it != line.flights.end() && !it->second.bEnded) {
        it->second.bEnded = true;
        it->second.ended = Clock::now();
      }
    }
  }
  m_wake.notify_one();
}

void JobQueue::AdmitStream(pappl_printer_t* printer) {
  if (m_system == nullptr || !m_bHoldWhenIdle || printer == nullptr) return;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    Line& line = m_lines[papplPrinterGetID(printer)];
    const auto now = Clock::now();
    if (!line.waiting.empty() || now < line.admitUntil || !Settled(line, now)) return;
    line.admitUntil = now + kAdmitTime;
  }
  papplPrinterReleaseHeldNewJobs(printer, nullptr);
}

void JobQueue::BeginJob(pappl_job_t* job, bool bJobThread) {
  pappl_printer_t* printer = papplJobGetPrinter(job);
  const int nPrinter = papplPrinterGetID(printer);
  const int nJob = papplJobGetID(job);
  if (bJobThread) t_threadEnd.Watch(this, nPrinter, nJob);
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    Line& line = m_lines[nPrinter];
    line.waiting.erase(nJob);
    line.flights[nJob].bJobThread = bJobThread;
    line.inTurn.insert(nJob);
    if (line.inTurn.size() > 1) line.bShared = true;
    line.admitUntil = {};
  }
  // After an admitted stream (or with the hold lifted at idle), jobs that
  // arrived meanwhile are pending: they wait for their turn again.
  if (!papplPrinterIsHoldingNewJobs(printer)) papplPrinterHoldNewJobs(printer);
  HoldPendingJobs(printer, nJob);
  std::unique_lock<std::mutex> lock(m_mutex);
  WaitForDevice(m_lines[nPrinter], nJob, lock);
}

void JobQueue::EndJob(pappl_job_t* job) {
  pappl_printer_t* printer = papplJobGetPrinter(job);
  const int nPrinter = papplPrinterGetID(printer);
  const int nJob = papplJobGetID(job);
  bool bHandOff = false;
  {
    std::unique_lock<std::mutex> lock(m_mutex);
    Line& line = m_lines[nPrinter];
    if (line.nAtDevice == nJob) line.nAtDevice = 0;
    line.finished.insert(nJob);
    m_changed.notify_all();
    // PAPPL closes the device when a job ends: not while another job uses it.
    m_changed.wait_until(lock, Clock::now() + kTurnLimit,
                         [&line] { return line.finished.size() >= line.inTurn.size(); });
    line.finished.erase(nJob);
    line.inTurn.erase(nJob);
    bHandOff = !line.bShared;
    if (line.inTurn.empty()) line.bShared = false;
    Flight& flight = line.flights[nJob];
    flight.bEnded = true;
    flight.ended = Clock::now();
    m_changed.notify_all();
  }
  // Jobs that shared the device end in any order: the queue's thread starts
  // the next job once all of them have wholly ended.
  if (bHandOff) HandOff(printer, nJob);
  m_wake.notify_one();
}

void JobQueue::ThreadEnded(int nPrinter, int nJob) {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto line = m_lines.find(nPrinter);
    if (line == m_lines.end()) return;
    auto flight = line->second.flights.find(nJob);
    if (flight != line->second.flights.end()) flight->second.bThreadEnded = true;
  }
  m_wake.notify_one();
}

// The queue's thread: starts the next job of printers whose jobs wait while
// nothing prints. It calls PAPPL only while such jobs exist, so never while
// PAPPL's main loop ends (it ends when no job is left).
void JobQueue::Run() {
  std::unique_lock<std::mutex> lock(m_mutex);
  while (!m_bStop) {
    std::vector<int> printers;
    for (const auto& [nPrinter, line] : m_lines) {
      if (!line.waiting.empty() && line.inTurn.empty()) printers.push_back(nPrinter);
    }
    if (printers.empty()) {
      m_wake.wait(lock);
      continue;
    }
    lock.unlock();
    for (int nPrinter : printers) Dispatch(nPrinter);
    lock.lock();
    if (!m_bStop) m_wake.wait_for(lock, kPollInterval);
  }
}

void JobQueue::Dispatch(int nPrinter) {
  pappl_printer_t* printer = papplSystemFindPrinter(m_system, nullptr, nPrinter, nullptr);
  if (printer == nullptr) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_lines[nPrinter].waiting.clear();
    return;
  }
  const std::vector<JobState> jobs = ScanJobs(printer);
  const bool bStarted =
      std::any_of(jobs.begin(), jobs.end(), [](const JobState& s) { return IsStarted(s.state); });
  int nNext = 0;
  bool bHold = false;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    Line& line = m_lines[nPrinter];
    Forget(line, jobs);
    const auto now = Clock::now();
    const bool bAdmitting = now < line.admitUntil;
    bHold = m_bHoldWhenIdle && !bAdmitting;
    if (!bStarted && !bAdmitting && Settled(line, now)) nNext = TakeNextToRelease(line, jobs, now);
  }
  if (bHold && !papplPrinterIsHoldingNewJobs(printer)) papplPrinterHoldNewJobs(printer);
  if (nNext != 0) Release(printer, nNext);
}

// Releases the next job from the ending job's last callback. PAPPL still
// counts the ending job as the printer's current one, so the release does
// not start the next job: PAPPL starts it when the ending job has finished.
void JobQueue::HandOff(pappl_printer_t* printer, int nSelf) {
  const std::vector<JobState> jobs = ScanJobs(printer);
  const bool bOtherStarted = std::any_of(jobs.begin(), jobs.end(), [nSelf](const JobState& s) {
    return s.nId != nSelf && IsStarted(s.state);
  });
  int nNext = 0;
  bool bLift = false;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    Line& line = m_lines[papplPrinterGetID(printer)];
    Forget(line, jobs);
    if (!bOtherStarted) nNext = TakeNextToRelease(line, jobs, Clock::now());
    bLift = !m_bHoldWhenIdle && !bOtherStarted && line.waiting.empty();
  }
  if (nNext != 0) Release(printer, nNext);
  if (bLift) papplPrinterReleaseHeldNewJobs(printer, nullptr);
}

void JobQueue::HoldPendingJobs(pappl_printer_t* printer, int nSelf) {
  for (const JobState& state : ScanJobs(printer)) {
    if (state.nId == nSelf || state.state != IPP_JSTATE_PENDING) continue;
    pappl_job_t* other = papplPrinterFindJob(printer, state.nId);
    if (other == nullptr || !papplJobHold(other, nullptr, nullptr, 0)) continue;
    LogJobDetail(other, m_bDetail, "waits for job " + std::to_string(nSelf));
    std::lock_guard<std::mutex> lock(m_mutex);
    Line& line = m_lines[papplPrinterGetID(printer)];
    line.waiting.emplace(state.nId, Clock::now());
    line.flights.erase(state.nId);
  }
}

void JobQueue::WaitForDevice(Line& line, int nJob, std::unique_lock<std::mutex>& lock) {
  line.queued.insert(nJob);
  m_changed.wait_until(lock, Clock::now() + kTurnLimit, [&line, nJob] {
    return line.nAtDevice == 0 && *line.queued.begin() == nJob;
  });
  line.queued.erase(nJob);
  if (line.nAtDevice == 0) line.nAtDevice = nJob;
}

bool JobQueue::Release(pappl_printer_t* printer, int nJob) {
  pappl_job_t* job = papplPrinterFindJob(printer, nJob);
  if (job != nullptr && papplJobRelease(job, nullptr)) {
    LogJobDetail(job, m_bDetail, "released: its turn has come");
    return true;
  }
  std::lock_guard<std::mutex> lock(m_mutex);
  m_lines[papplPrinterGetID(printer)].flights.erase(nJob);
  return false;
}

std::vector<JobQueue::JobState> JobQueue::ScanJobs(pappl_printer_t* printer) {
  std::vector<JobState> jobs;
  papplPrinterIterateActiveJobs(
      printer,
      [](pappl_job_t* job, void* data) {
        JobState state;
        state.nId = papplJobGetID(job);
        state.state = papplJobGetState(job);
        state.bSpooled = papplJobGetFilename(job) != nullptr;
        state.bUserHeld = (papplJobGetReasons(job) & PAPPL_JREASON_JOB_HOLD_UNTIL_SPECIFIED) != 0;
        static_cast<std::vector<JobState>*>(data)->push_back(state);
      },
      &jobs, 1, 0);
  return jobs;
}

// Drops waiting jobs that PAPPL has ended, that something else started, or
// that their owner holds.
void JobQueue::Forget(Line& line, const std::vector<JobState>& jobs) const {
  for (auto it = line.waiting.begin(); it != line.waiting.end();) {
    auto state = std::find_if(jobs.begin(), jobs.end(),
                              [nId = it->first](const JobState& s) { return s.nId == nId; });
    const bool bWaits = state != jobs.end() && state->state == IPP_JSTATE_HELD && !state->bUserHeld;
    it = bWaits ? std::next(it) : line.waiting.erase(it);
  }
}

// True when no job of the line prints and every job released or printed has
// wholly ended (flights that have are dropped).
bool JobQueue::Settled(Line& line, Clock::time_point now) const {
  if (!line.inTurn.empty()) return false;
  for (auto it = line.flights.begin(); it != line.flights.end();) {
    const Flight& flight = it->second;
    const bool bDone =
        flight.bJobThread
            ? flight.bThreadEnded || (flight.bEnded && now - flight.ended > kThreadEndLimit)
            : flight.bEnded && now - flight.ended >= kSettleTime;
    it = bDone ? line.flights.erase(it) : std::next(it);
  }
  return line.flights.empty();
}

int JobQueue::TakeNextToRelease(Line& line, const std::vector<JobState>& jobs,
                                Clock::time_point now) const {
  const int nNext = NextToRelease(line, jobs, now);
  if (nNext != 0) {
    line.waiting.erase(nNext);
    line.flights[nNext] = Flight();
  }
  return nNext;
}

// The oldest waiting job whose document is in, unless an older one is still
// arriving (for kArrivalWait at most); 0 when none.
int JobQueue::NextToRelease(const Line& line, const std::vector<JobState>& jobs,
                            Clock::time_point now) const {
  for (const auto& [nId, since] : line.waiting) {
    auto state = std::find_if(jobs.begin(), jobs.end(),
                              [nId = nId](const JobState& s) { return s.nId == nId; });
    if (state == jobs.end()) continue;
    if (state->bSpooled) return nId;
    if (now - since < kArrivalWait) return 0;
  }
  return 0;
}

JobTurn::JobTurn(JobQueue* pQueue, pappl_job_t* job, bool bJobThread)
    : m_pQueue(pQueue), m_job(job) {
  if (m_pQueue != nullptr) m_pQueue->BeginJob(m_job, bJobThread);
}

JobTurn::~JobTurn() {
  if (m_pQueue != nullptr) m_pQueue->EndJob(m_job);
}
