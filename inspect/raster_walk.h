// Byte-level walk of the PWG Raster pages between "RaS2" and the job end:
// checks every page header and run, and measures each page's encoded size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "raster_page_header.h"

struct PageReport {
  int nNumber = 0;             // 1 for the first page of the stream
  size_t nHeaderOffset = 0;    // offset of the page header in the job
  size_t nHeaderBytes = 0;     // kPageHeaderSize, fewer when a cancel cut the header
  PageHeaderFields stFields;   // valid when nHeaderBytes is kPageHeaderSize
  uint64_t nEncodedBytes = 0;  // line data after the header
  uint64_t nLinesRead = 0;     // lines covered by the line data read
  bool bComplete = false;      // all nHeight lines are there
};

struct RasterWalk {
  std::vector<PageReport> pages;  // complete pages, then at most one cut short by a cancel;
                                  // a page with a fault is not among them
  size_t nCompleteEnd = 0;        // offset just after the last complete page
  bool bOk = true;
  std::string error;  // why the stream is not valid, when bOk is false
};

// Walks the pages in job[nBegin, nEnd). With bCancelled the last page may be
// cut short at nEnd (the cancel interrupted it); otherwise the pages must end
// exactly at nEnd. Stops at the first fault: a page header that is not one,
// bytes per line that do not match the width, the reserved run byte 128, a
// run that overshoots its line, a line repeat past the page's last line, a
// page cut short, or bytes after the last page that are no page.
RasterWalk WalkRaster(std::span<const uint8_t> job, size_t nBegin, size_t nEnd, bool bCancelled);
