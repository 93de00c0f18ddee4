// The end of a job: the PJL end of job and, for a cancelled job, the run of
// zero bytes that the cancel writes before it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

// Zero bytes that a cancelled job sends before its end of job.
inline constexpr size_t kCancelRunLength = 5768;

enum class JobEndState {
  kFound,      // UEL, optional "@PJL EOJ NAME=..." line, UEL, end of the job
  kMissing,    // the job does not end with a UEL
  kMalformed,  // ends with a UEL, but what stands before it is no end of job
};

struct JobEnd {
  JobEndState eState = JobEndState::kMissing;
  size_t nOffset = 0;        // first byte of the end of job (its first UEL)
  std::string_view eojLine;  // the "@PJL EOJ ..." line without CR LF; empty when absent
  bool bCancelled = false;   // kCancelRunLength zero bytes stand right before nOffset
  size_t nRasterEnd = 0;     // where the pages end: before the zero run, or nOffset
};

// Finds the end of job at the tail of job; nRasterOffset is the first byte
// after "RaS2", before which nothing is searched. When the end is missing,
// nOffset and nRasterEnd are the size of the job; when it is malformed, they
// are the offset of the closing UEL.
JobEnd FindJobEnd(std::span<const uint8_t> job, size_t nRasterOffset);
