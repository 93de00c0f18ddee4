// The count the filter reports to cupsd on "PAGE: total <n>" lines, so that
// the job's job-media-sheets-completed is the number of sheets the printer
// gets.
//
// cupsd (scheduler/job.c, CUPS 2.4) keeps one count, the job's
// job-impressions-completed: "PAGE: <page> <copies>" adds <copies>, "PAGE:
// total <n>" raises it to <n>. It derives job-media-sheets-completed from it:
// half of it when the job's own "sides" attribute is two-sided, all of it
// otherwise, whatever the printer really did. So the filter reports twice
// the sheets for a job whose "sides" asks for two sides, and the sheets for
// any other; the impressions then are the sides the sheets pass through the
// printer with (white backs included) for the first, and equal to the
// sheets for the second.
#pragma once

#include <cups/cups.h>

// True when cupsd halves the job's count: its "sides" option (as cupsd
// passes the job's attributes to the filter) is other than one-sided.
bool CupsdHalvesCount(int nOptions, cups_option_t* pOptions);

// What the printer job takes so far.
struct SheetProgress {
  int nPagesSent = 0;     // pages passed to pwgfilter, over all collated copies
  int nCopies = 1;        // copies of the job
  bool bCollate = false;  // collated: each copy is rendered, pages sent nCopies times
  bool bDuplex = false;   // printed two-sided: each copy starts on a new sheet
  bool bComplete = false;  // every page of every copy was sent
};

// The sheets of the pages sent so far, the copies pwgfilter makes of them
// included: never more than the job's final count, and that count once every
// page was sent (bComplete). A duplex sheet with a front only gets a white
// back and counts as one sheet.
int SheetsSoFar(const SheetProgress& progress);

// The count for "PAGE: total <n>" that makes cupsd show nSheets sheets.
int CupsdCount(int nSheets, bool bCupsdHalves);
