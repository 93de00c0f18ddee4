// A model's paper files read as one catalogue: for each PageSize value its
// page image in pixels, paper size and printable box in points.
#pragma once

#include <map>
#include <string>

struct PaperEntry {
  int nPixelWidth = 0, nPixelHeight = 0;  // paperinfij2
  int nWidth = 0, nHeight = 0;            // PaperDimension
  int anArea[4] = {0, 0, 0, 0};           // ImagingArea: left, bottom, right, top
  bool bHasPixels = false, bHasDimension = false, bHasArea = false;
};

using PaperCatalog = std::map<std::string, PaperEntry>;

// Reads "paperinfij2" (four header words, then "name: width height"),
// "PaperDimension" ("name: width height") and "ImagingArea" ("name: left
// bottom right top") from strDirectory (ending in '/') by the filter's own
// rules (filter/paper_file_reader.h), so every size has the numbers the
// filter prints it with. Entries are keyed by the name before the colon; the
// first entry of a name counts; paperinfij2 is read up to its first malformed
// entry, and a geometry line without all its numbers gives no value. Pixel
// sizes and paper sizes are cut to 16 bits as the filter cuts them. False
// with the failing path in *pstrError when a file cannot be read.
bool ReadPaperCatalog(const std::string& strDirectory, PaperCatalog* pCatalog,
                      std::string* pstrError);

// Reads the page image resolution from the header of "paperinfij2" in
// strDirectory (ending in '/'): its fourth word, "<dots>dpi". False when the
// file cannot be read or the word is not a positive number of dots per inch.
bool ReadPaperResolution(const std::string& strDirectory, int* pnDpi);
