// Writing the pages of a job as PNG files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "raster_walk.h"

struct PageImage {
  int nNumber = 0;
  std::string path;  // the file written; empty when the page has no pixels
};

// Name of the PNG file of page nPageNumber: "page-001.png", "page-002.png", ...
std::string PageImageName(int nPageNumber);

// Decodes each complete page of pages (whose offsets are in job) through
// libcups and writes it, as encoded (grey or colour, turned or not), to
// pszDirectory/PageImageName(n); the directory is created when missing. A
// page without pixels gets an entry with an empty path. Returns false with
// *pError at the first page that cannot be decoded or written.
bool WritePageImages(std::span<const uint8_t> job, const std::vector<PageReport>& pages,
                     const char* pszDirectory, std::vector<PageImage>* pImages,
                     std::string* pError);
