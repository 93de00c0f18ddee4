// The print order: who gets a printer's device, step by step (PrintOrder),
// and under load from many threads (OrderBoard with a simulated printer).
#include "print_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "order_board.h"

namespace {

using Step = PrintOrder::Step;

// One event fed to a PrintOrder and the answer expected.
struct Event {
  // Each kind names the PrintOrder call that Apply makes for the event; only kThread, kNext,
  // kStream and kBusy produce an answer, and the rest expect the empty string.
  enum Kind { kThread, kScan, kNext, kPrinted, kStream, kStreamEnded, kBusy } kind;
  std::vector<int> pending;  // kNext, kStream: the pending documents
  int nJob = 0;              // kPrinted, kStream, kStreamEnded
  std::string strExpect;     // kThread: worker/leave; kNext: print N/wait/again/retire;
                             // kStream: start/hold; kBusy: busy/idle
};

Event Thread(const char* pszExpect) {
  return {Event::kThread, {}, 0, pszExpect};
}
Event Scan() {
  return {Event::kScan, {}, 0, ""};
}
Event Next(std::vector<int> pending, const char* pszExpect) {
  return {Event::kNext, std::move(pending), 0, pszExpect};
}
// An nJob of -1 is the only marker Apply reads as "may not print"; every other kNext event carries
// 0, so Next gets true for the printer's readiness.
Event Stopped(std::vector<int> pending) {  // the printer may not print
  return {Event::kNext, std::move(pending), -1, "retire"};
}
Event Printed(int nJob) {
  return {Event::kPrinted, {}, nJob, ""};
}
Event Stream(int nJob, std::vector<int> pending, const char* pszExpect) {
  return {Event::kStream, std::move(pending), nJob, pszExpect};
}
Event StreamEnded(int nJob) {
  return {Event::kStreamEnded, {}, nJob, ""};
}
Event Busy(const char* pszExpect) {
  return {Event::kBusy, {}, 0, pszExpect};
}

// Only kPrint carries a job id into the text, so "print 3" matches a decision for job 3; any step
// outside the four gives "?", which no expectation uses.
std::string Text(const PrintOrder::Decision& decision) {
  switch (decision.step) {
    case Step::kPrint:
      return "print " + std::to_string(decision.nJob);
    case Step::kWait:
      return "wait";
    case Step::kAgain:
      return "again";
    case Step::kRetire:
      return "retire";
  }
  return "?";
}

// The answer of one event, in the words of Event::strExpect.
std::string Apply(PrintOrder& order, const Event& event) {
  switch (event.kind) {
    case Event::kThread:
      return order.ThreadStarted() ? "worker" : "leave";
    case Event::kScan:
      order.ScanStarts();
      return "";
    case Event::kNext:
      // The second argument tells Next whether the printer may print; only events built by Stopped
      // pass false.
      return Text(order.Next(event.pending, event.nJob != -1));
    case Event::kPrinted:
      order.Printed(event.nJob);
      return "";
    case Event::kStream:
      return order.StreamMayStart(event.nJob, event.pending) ? "start" : "hold";
    case Event::kStreamEnded:
      order.StreamEnded(event.nJob);
      return "";
    case Event::kBusy:
      return order.Busy() ? "busy" : "idle";
  }
  return "?";
}

struct OrderCase {
  const char* pszName;
  std::vector<Event> events;
};

TEST(PrintOrder, EventSequences) {
  // Example of the stream rule: with 12 at the device, 14 and 13 both hold; after 12 ends, 14
  // still holds because the lower 13 is waiting, and 13 starts on its next ask.
  const OrderCase cases[] = {
      {"one worker prints every pending document, lowest id first, then retires",
       {Busy("idle"), Thread("worker"), Busy("busy"), Scan(), Next({5, 3, 4}, "print 3"),
        Printed(3), Scan(), Next({5, 4}, "print 4"), Printed(4), Scan(), Next({5}, "print 5"),
        Printed(5), Scan(), Next({}, "retire"), Busy("idle"), Thread("worker")}},
      {"threads started while a worker runs leave; one started after its scan makes it look again",
       {Thread("worker"), Thread("leave"), Scan(), Thread("leave"), Next({}, "again"), Scan(),
        Next({7}, "print 7")}},
      {"threads started before the worker's scan do not keep it",
       {Thread("worker"), Thread("leave"), Thread("leave"), Scan(), Next({}, "retire")}},
      {"a worker that finds the printer stopped retires with documents pending; the next thread "
       "prints them",
       {Thread("worker"), Scan(), Stopped({2}), Thread("worker"), Scan(), Next({2}, "print 2")}},
      {"a stream at an idle printer starts at once; a worker waits for it",
       {Stream(9, {}, "start"), Busy("busy"), Thread("worker"), Scan(), Next({10}, "wait"),
        StreamEnded(9), Scan(), Next({10}, "print 10")}},
      {"a stream waits for the job at the device and for a lower pending document",
       {Thread("worker"), Scan(), Next({4, 5}, "print 4"), Stream(6, {5}, "hold"), Printed(4),
        Stream(6, {5}, "hold"), Scan(), Next({5}, "print 5"), Printed(5), Stream(6, {}, "start"),
        Scan(), Next({}, "retire"), Busy("busy"), StreamEnded(6), Busy("idle")}},
      {"a waiting stream with a lower id goes before a document",
       {Thread("worker"), Scan(), Next({4}, "print 4"), Stream(5, {}, "hold"), Printed(4), Scan(),
        Next({8}, "wait"), Stream(5, {8}, "start"), Scan(), Next({8}, "wait"), StreamEnded(5),
        Scan(), Next({8}, "print 8")}},
      {"streams take the device one at a time, the lower id first",
       {Stream(12, {}, "start"), Stream(14, {}, "hold"), Stream(13, {}, "hold"), StreamEnded(12),
        Stream(14, {}, "hold"), Stream(13, {}, "start"), Stream(14, {}, "hold"), StreamEnded(13),
        Stream(14, {}, "start"), Stream(14, {}, "start")}},
      {"a stream that gives up waiting leaves no trace",
       {Stream(3, {}, "start"), Stream(4, {}, "hold"), StreamEnded(4), StreamEnded(3), Busy("idle"),
        Stream(5, {}, "start")}},
  };
  // Each case gets a fresh PrintOrder, so no state carries over between cases, and a failure names
  // the case and the 1-based event number.
  for (const OrderCase& c : cases) {
    PrintOrder order;
    for (size_t i = 0; i < c.events.size(); ++i) {
      EXPECT_EQ(Apply(order, c.events[i]), c.events[i].strExpect)
          << c.pszName << ", event " << i + 1;
    }
  }
}

// A printer for the board: documents and streams arrive from many threads,
// each document starts a "PAPPL thread" as PAPPL does (on arrival and at
// each job's end, for the newest pending job), and what reaches the device
// is recorded.
class SimulatedPrinter : public OrderBoard::Printer {
 public:
  explicit SimulatedPrinter(OrderBoard& board) : m_board(board) {}

  // The ids come from a std::set, so the list is in ascending order.
  std::vector<int> PendingDocuments() override {
    std::lock_guard<std::mutex> lock(m_mutex);
    return {m_pending.begin(), m_pending.end()};
  }
  // The printer never refuses here, so the board is never told the printer is stopped in this
  // test.
  bool MayPrint() override { return true; }
  bool Print(int nJob) override {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      // A job that is not pending has already been printed or was never added; either way it is
      // recorded for the test's check that no job goes out twice.
      if (m_pending.erase(nJob) == 0) m_bDoubled = true;
    }
    // The device is used outside the lock so that two overlapping prints can be seen in
    // m_nAtDevice rather than hidden by the mutex.
    UseDevice(nJob);
    StartThread();  // PAPPL looks for work when a job ends
    return true;
  }

  // A document arrives: its id is taken and it is pending at once.
  void AddDocument() {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      // Documents and streams draw from the same counter under the mutex, so every job id is
      // unique across both kinds.
      m_pending.insert(++m_nLastId);
    }
    StartThread();
  }

  // A stream arrives and prints in its turn on this thread.
  void SendStream() {
    int nJob = 0;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      nJob = ++m_nLastId;
      m_streams.insert(nJob);
    }
    // The stream uses the device only if the board lets it start, but StreamEnded is called either
    // way, so a stream that never started is also cleared from the board.
    if (m_board.AwaitStream(1, nJob, *this, [] { return false; })) UseDevice(nJob);
    m_board.StreamEnded(1, nJob);
    // A new thread is started once the stream is done, so documents that waited behind the stream
    // get a worker.
    StartThread();
  }

  // Joined threads can start more threads through Print and SendStream, so the list is swapped out
  // and joined in rounds until a round finds it empty.
  void JoinThreads() {
    for (;;) {
      std::vector<std::thread> threads;
      {
        std::lock_guard<std::mutex> lock(m_mutex);
        threads.swap(m_threads);
      }
      if (threads.empty()) return;
      for (std::thread& thread : threads) thread.join();
    }
  }

  std::vector<int> Printed() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_printed;
  }
  bool IsStream(int nJob) {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_streams.count(nJob) != 0;
  }
  int MostAtOnce() const { return m_nMostAtOnce; }
  bool Doubled() const { return m_bDoubled; }

 private:
  void StartThread() {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Every thread runs the board's loop for printer 1 against this printer, and it is only joined
    // through JoinThreads.
    m_threads.emplace_back([this] { m_board.RunThread(1, *this); });
  }

  void UseDevice(int nJob) {
    // m_nAtDevice counts the threads inside UseDevice right now, and m_nMostAtOnce keeps the
    // highest count seen.
    const int nAtOnce = ++m_nAtDevice;
    int nMost = m_nMostAtOnce.load();
    // On failure compare_exchange_weak reloads nMost, so the loop ends once this count is stored
    // or another thread has stored one at least as high.
    while (nAtOnce > nMost && !m_nMostAtOnce.compare_exchange_weak(nMost, nAtOnce)) {
    }
    // Yielding while the count is raised widens the window in which a second job at the device
    // would be noticed.
    std::this_thread::yield();
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_printed.push_back(nJob);
    }
    --m_nAtDevice;
  }

  OrderBoard& m_board;
  std::mutex m_mutex;
  std::set<int> m_pending;
  std::set<int> m_streams;
  std::vector<int> m_printed;
  std::vector<std::thread> m_threads;
  int m_nLastId = 0;
  std::atomic<int> m_nAtDevice{0};
  std::atomic<int> m_nMostAtOnce{0};
  bool m_bDoubled = false;
};

// 8 clients send 25 jobs each (every fifth a stream): every job reaches the
// device once, never two at a time, and the documents in job-id order.
TEST(OrderBoard, ManyThreadsManyJobs) {
  OrderBoard board(std::chrono::milliseconds(5));
  SimulatedPrinter printer(board);
  std::vector<std::thread> clients;
  for (int nClient = 0; nClient < 8; ++nClient) {
    clients.emplace_back([&printer, nClient] {
      for (int i = 0; i < 25; ++i) {
        // For each client 5 of its 25 jobs satisfy this: client 0 streams at i = 0, 5, 10, 15, 20,
        // and client 3 at i = 2, 7, 12, 17, 22. That gives 40 streams and 160 documents over the 8
        // clients.
        if ((nClient + i) % 5 == 0) {
          printer.SendStream();
        } else {
          printer.AddDocument();
        }
      }
    });
  }
  for (std::thread& client : clients) client.join();
  // Clients are joined first so that no job arrives after this point, and the printer threads can
  // then be drained.
  printer.JoinThreads();
  const std::vector<int> printed = printer.Printed();
  EXPECT_EQ(printer.MostAtOnce(), 1);
  EXPECT_FALSE(printer.Doubled());
  // 8 clients × 25 jobs = 200 prints, and the set size of 200 shows that no id appears twice.
  ASSERT_EQ(printed.size(), 200u);
  EXPECT_EQ(std::set<int>(printed.begin(), printed.end()).size(), 200u);
  std::vector<int> documents;
  for (int nJob : printed) {
    // Streams print in their turn on the client threads, so only documents are checked for id
    // order.
    if (!printer.IsStream(nJob)) documents.push_back(nJob);
  }
  EXPECT_EQ(documents.size(), 160u);
  EXPECT_TRUE(std::is_sorted(documents.begin(), documents.end()));
  // Nothing should be left pending, and the board should show printer 1 idle once all threads have
  // ended.
  EXPECT_TRUE(printer.PendingDocuments().empty());
  EXPECT_FALSE(board.Busy(1));
}

}  // namespace
