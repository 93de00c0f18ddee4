// Writing a model's PPD file for CUPS.
#pragma once

#include <ostream>
#include <string>

#include "paper_catalog.h"
#include "vxfiletool.h"

struct PpdSource {
  std::string strModel;         // model name, e.g. "VX100"
  std::string strFilter;        // CUPS filter program named by *cupsFilter2
  const RcInfo* pTable;         // function list (enabled items, ranges) and settings file read
  const PaperCatalog* pPapers;  // the model's paper files
};

// Writes the PPD: one PickOne option per parameter that has a settings-tool
// switch and at least one enabled item (numeric parameters: one choice per
// number of their range; Copies is left to CUPS), keyed and valued as in the
// settings file, defaults from the settings file where enabled; PageSize,
// PageRegion, ImageableArea and PaperDimension for every enabled page size
// that the paper files describe; the private-job PIN option; constraints
// against two-sided printing on borderless sizes and envelopes. Returns the
// number of page sizes written; page sizes without paper entries are named
// on standard error and left out.
int WritePpd(std::ostream& out, const PpdSource& source);
