// Writing a model's PPD file for CUPS.
#pragma once

#include <ostream>
#include <string>

#include "model_offer.h"

struct PpdSource {
  std::string strFilter;     // CUPS filter program named by *cupsFilter2
  const ModelOffer* pOffer;  // the model's files read as its offer
};

// Writes the PPD of the model. It offers what OfferedSettings gives, as the
// standard options that CUPS maps to and from IPP: PageSize (with
// PageRegion, ImageableArea and PaperDimension from the paper files; page
// sizes the paper files do not describe are named on standard error and
// left out), MediaType, InputSlot, cupsPrintQuality, ColorModel, Duplex and
// Collate, plus VXSkipBlank; choices are the standard names, labels the PPD
// generator's own, defaults the settings file's. CUPS runs pdftopdf before
// the filter (the filter takes application/vnd.cups-pdf), the filter makes
// the copies (*cupsManualCopies False) up to the model's maximum, the PIN of
// a private job is IPP's job-password (4 to 8 digits), and two-sided
// printing on borderless sizes, envelope sizes and envelope media types
// (one_sided_media.h) is constrained, with resolvers that turn it off. Returns the number of page sizes written.
int WritePpd(std::ostream& out, const PpdSource& source);
