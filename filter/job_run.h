// The state of the job being run: everything the job loop, the page input,
// the page body and the output routine keep from one page to the next of a
// job, in one record that RunJob resets before the job's first page. What
// outlives a job (the operation table, the band buffer and its spare, the
// page output buffers, the termination wake-up pipe) stays with its own file.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "copy_plan.h"
#include "job_driver.h"

// The image size the last PPM header gave, when the header was plain: the
// width, height and maximum value all decimal digits, the maximum value 255.
struct HeaderImage {
  bool bPlain = false;
  int64_t nWidth = 0;
  int64_t nHeight = 0;
  bool bNewSheetComment = false;  // the header carries the new-sheet comment
};

// The sheet being made under copies per sheet: the input pages that are its
// sides so far.
struct SheetInHand {
  int nSides = 0;
  std::array<int64_t, 2> anPageNumber = {0, 0};
};

// What decides the bytes of a page body besides the band's pixels.
struct BodyShape {
  int32_t nWidth = 0;
  int32_t nHeight = 0;
  bool bGray = false;
  bool bReversed = false;
  bool operator==(const BodyShape&) const = default;
};

// A page body that stands whole in page output buffer number n (its index in
// JobRun::aKeptBodies): the body of copy nCopyIndex of page nPageNumber.
struct KeptBody {
  size_t nLength = 0;  // 0: none kept
  int64_t nPageNumber = -1;
  int nCopyIndex = -1;
  BodyShape stShape{};
  uint64_t nLastUse = 0;  // when a body was last written into the buffer
};

struct JobRun {
  CopyPlan stCopyPlan{1, false, false, 1};  // set from the settings at the first page
  int nPageCopiesStarted = 0;               // the first one runs the job start
  SheetInHand stSheet{};
  HeaderImage stHeaderImage{};
  bool bFitReported = false;  // the one warning of the job about pages that do not fit
  int nOutputError = 0;       // errno of the first failed write or flush of the job, or 0
  int nMakeError = 0;         // errno of the first part of the job that could not be made, or 0
  std::array<KeptBody, kMaxKeptBodies> aKeptBodies{};
  uint64_t nBodyWrites = 0;               // bodies written into page output buffers
  std::unique_ptr<PageWork> pPageWork{};  // the page work record (AllocJobBuffers)
};

// The record of the job being run (one job at a time per process).
JobRun& CurrentJobRun();

// Notes nError (an errno) as the cause of a part of the job that could not
// be made; the first cause is kept. The job loop then fails the job.
void NoteMakeError(int nError);

// Starts a new job: the record is set back to its initial state, everything
// an earlier job of the process left in it forgotten, and the page input
// starts afresh on the job's stream.
void StartJobRun();
