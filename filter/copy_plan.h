// The copy plan of a job: how many times each page (or each sheet) is
// emitted, where the page body of every emission comes from, and what becomes
// of the copy spool after a side of a sheet. The job loop and the page body
// both follow it, so that the order of emissions and the bodies kept for
// replays always agree.
#pragma once

#include <cstddef>
#include <cstdint>

#include "job_settings.h"

// What every page (or sheet) of a job becomes.
struct CopyPlan {
  int nCopies;         // emissions of each page, or of each sheet; at least 1
  bool bSpool;         // copies after the first are read back from the copy spool
  bool bPerSheet;      // both sides of a sheet are repeated together (uncollated duplex)
  size_t nKeptBodies;  // page bodies kept at once for replays: a sheet's two
                       // sides and its white back, else one
  bool operator==(const CopyPlan&) const = default;
};

// Most page bodies a plan keeps at once.
inline constexpr size_t kMaxKeptBodies = 3;

// The plan for a job's Copies, Collate and VXDuplex: uncollated copies
// (Collate OFF, Copies above 1) go through the spool, page by page, or sheet
// by sheet in a duplex job; any other job emits every page once.
CopyPlan PlanCopies(const PrintSettings& stSettings);

// Where the page body of an emission comes from.
enum class BodySource {
  kNew,     // encoded from the page's pixels
  kReplay,  // the body of the copy before of the same page, sent again as it
            // stands when it is still kept whole (else encoded anew: the
            // spool gives the same pixels, so the bytes are the same)
};

// nSide of the white back that a sheet with a front only gets between its
// copies; its page number is 0.
inline constexpr int kWhiteBackSide = -1;

// One emission of a page or of a sheet.
struct CopyOutput {
  int nCopyIndex;    // 0-based copy
  int nSide;         // side of the sheet (0 front, 1 back; 0 for a page), or kWhiteBackSide
  BodySource eBody;  // where its page body comes from
  bool operator==(const CopyOutput&) const = default;
};

// The body source of copy nCopyIndex of input page nPageNumber (0 for a
// white back). Only copies read back from the spool can be replays; the
// white back of a sheet is first made for copy 1, its first emission.
BodySource BodySourceOf(const CopyPlan& stPlan, int64_t nPageNumber, int nCopyIndex);

// How many emissions a page (nSides 1) or, under copies per sheet, a sheet
// with nSides sides (1 or 2) makes; 0 for nSides outside 1 and 2, or 2
// without copies per sheet.
int OutputCount(const CopyPlan& stPlan, int nSides);

// Emission nIndex (0 to OutputCount - 1) of such a page or sheet, in the
// order they leave: copy 0 from the input, then every further copy from the
// spool, a sheet with a front only getting a white back before each of them.
CopyOutput OutputAt(const CopyPlan& stPlan, int nSides, int nIndex);

// Whether the spool is rolled back to where a side of a sheet began, after
// the side was emitted: a side dropped as blank, or whose pixels did not
// reach the spool, is no side of the sheet.
bool RollsBackSide(bool bBlank, bool bSpooled);
