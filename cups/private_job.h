// The PIN of a private job: the printer holds the job until it is typed in.
#pragma once

#include <cstddef>

// A PIN is 4 to 8 digits.
inline constexpr size_t kPinMinDigits = 4;
inline constexpr size_t kPinMaxDigits = 8;
