// Test helper: capture what a call writes to standard output.
#pragma once

#include <functional>
#include <string>

// Runs fnCall with file descriptor 1 redirected to a temporary file and
// returns every byte it wrote to standard output (stdout is flushed before
// the descriptor is restored).
std::string CaptureStdout(const std::function<void()>& fnCall);
