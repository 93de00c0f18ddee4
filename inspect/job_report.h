// The printed report of pwginspect: one section per part of the job, in the
// order of the job's bytes.
#pragma once

#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "job_end.h"
#include "page_images.h"
#include "pjl_header.h"
#include "raster_walk.h"
#include "setting_log_decode.h"

// "Job: NAME, N bytes".
void PrintJobLine(FILE* pOut, const char* pszName, size_t nSize);

// The PJL header, line by line, with the job setting log decoded under its line.
void PrintPjlHeader(FILE* pOut, const PjlHeader& header, const JobSettingLog& log);

// "Raster: "RaS2" at byte N".
void PrintRasterStart(FILE* pOut, const PjlHeader& header);

// One line per page: geometry, pixel format, paper, encoded size, ratio, orientation.
void PrintPages(FILE* pOut, const std::vector<PageReport>& pages, const PjlHeader& header,
                const JobSettingLog& log);

// The end of job and whether the job was cancelled.
void PrintJobEnd(FILE* pOut, const JobEnd& end);

// "Total: ..." over the complete pages.
void PrintTotals(FILE* pOut, const std::vector<PageReport>& pages, size_t nJobSize);

// One line per page image written (or not written).
void PrintImages(FILE* pOut, const std::vector<PageImage>& images);
