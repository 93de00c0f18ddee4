/*
 * Polls a condition until it holds or a steady-clock deadline passes.
 */
#include "wait_until.h"

#include <algorithm>
#include <thread>

namespace pwgtest {

bool WaitUntil(std::chrono::milliseconds limit, std::chrono::milliseconds step,
               const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    if (done()) return true;
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return false;
    // Sleeping at most the time left makes the last check fall at the deadline.
    std::this_thread::sleep_for(
        std::min<std::chrono::steady_clock::duration>(step, deadline - now));
  }
}

}  // namespace pwgtest
