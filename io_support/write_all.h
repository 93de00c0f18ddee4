// Writing a whole buffer, or everything a descriptor gives, to a descriptor.
#pragma once

#include <signal.h>

#include <cstddef>

// Writes all nLength bytes of pData to nFd, in as many write() calls as it
// takes; a call interrupted by a signal is repeated, unless *pnStop (when
// given) has been raised, which ends the writing. True when every byte was
// written; false on an error (errno tells which), a write that took
// nothing, or a stop request (errno EINTR).
bool WriteAll(int nFd, const void* pData, size_t nLength,
              const volatile sig_atomic_t* pnStop = nullptr);

// Reads nFrom to its end and writes everything to nTo; reads and writes
// interrupted by a signal are repeated. True when all of it was written;
// false on a read or write error (errno tells which).
bool CopyAll(int nFrom, int nTo);
