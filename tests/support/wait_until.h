// Waiting for a condition with a time limit.
#pragma once

#include <chrono>
#include <functional>

namespace pwgtest {

// Asks done() at once and then every step until it says true or limit has
// passed on the steady clock (one last ask at the end). True once done()
// said so, false when the time ran out.
bool WaitUntil(std::chrono::milliseconds limit, std::chrono::milliseconds step,
               const std::function<bool()>& done);

}  // namespace pwgtest
