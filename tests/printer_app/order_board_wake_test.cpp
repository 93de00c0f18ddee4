// Waits that wake on the event rather than on a clock: the order board's
// waiting streams and workers (Wake) and the job event bell that the cancel
// watch sleeps on. Their safety-net intervals are set far beyond the
// limits here, so only the event can end the waits in time.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "job_events.h"
#include "order_board.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr auto kSafetyNet = seconds(120);
constexpr auto kEventLimit = seconds(30);  // generous for a loaded sanitizer build

// A printer whose document 1 is pending and never printed: a later
// stream waits for its turn.
class WaitingPrinter : public OrderBoard::Printer {
 public:
  std::vector<int> PendingDocuments() override { return {1}; }
  bool MayPrint() override { return true; }
  bool Print(int) override { return true; }
};

// A stream waiting for its turn gives up as soon as Wake reports the change
// that makes it (its job cancelled), not at the board's next look.
TEST(OrderBoardWake, WakeEndsAStreamsWait) {
  OrderBoard board(kSafetyNet);
  WaitingPrinter printer;
  std::atomic<bool> bCancelled{false};
  auto waiting = std::async(std::launch::async, [&] {
    return board.AwaitStream(1, 2, printer, [&] { return bCancelled.load(); });
  });
  EXPECT_EQ(waiting.wait_for(milliseconds(300)), std::future_status::timeout);
  bCancelled = true;
  board.Wake();
  ASSERT_EQ(waiting.wait_for(kEventLimit), std::future_status::ready);
  EXPECT_FALSE(waiting.get());
  board.StreamEnded(1, 2);
  EXPECT_FALSE(board.Busy(1));
}

// A ring wakes every wait at once.
TEST(JobEventBell, RingWakesEveryWait) {
  JobEventBell bell;
  const uint64_t nSeen = bell.Count();
  auto wait = [&] { return bell.WaitPast(nSeen, kSafetyNet, [] { return false; }); };
  auto first = std::async(std::launch::async, wait);
  auto second = std::async(std::launch::async, wait);
  EXPECT_EQ(first.wait_for(milliseconds(200)), std::future_status::timeout);
  bell.Ring();
  ASSERT_EQ(first.wait_for(kEventLimit), std::future_status::ready);
  ASSERT_EQ(second.wait_for(kEventLimit), std::future_status::ready);
  EXPECT_EQ(first.get(), nSeen + 1);
  EXPECT_EQ(second.get(), nSeen + 1);
}

// A watch stopping: the stop raised before a ring ends the wait, with the
// count it saw.
TEST(JobEventBell, StopIsSeenAtTheRing) {
  JobEventBell bell;
  std::atomic<bool> bStop{false};
  uint64_t nSeen = bell.Count();
  auto watch = std::async(std::launch::async, [&] {
    int nWakes = 0;
    while (!bStop) {
      nSeen = bell.WaitPast(nSeen, kSafetyNet, [&] { return bStop.load(); });
      ++nWakes;
    }
    return nWakes;
  });
  bell.Ring();  // an event for another job: the watch looks and waits again
  EXPECT_EQ(watch.wait_for(milliseconds(200)), std::future_status::timeout);
  bStop = true;
  bell.Ring();
  ASSERT_EQ(watch.wait_for(kEventLimit), std::future_status::ready);
  EXPECT_GE(watch.get(), 1);
}

}  // namespace
