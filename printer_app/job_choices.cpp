// Reads a PAPPL job's standard options (media, colour, quality, sides,
// copies, collation) into the job output's terms.
#include "job_choices.h"

#include <cstring>
#include <string>

#include "media_offer.h"

namespace {

// The monochrome bit is tested before auto; any other mode, zero included, gives "color".
const char* ColorModeKeyword(pappl_color_mode_t mode) {
  if (mode & PAPPL_COLOR_MODE_MONOCHROME) return "monochrome";
  if (mode & PAPPL_COLOR_MODE_AUTO) return "auto";
  return "color";
}

// Long edge is tested before short edge; with neither bit set the job is one-sided.
const char* SidesKeyword(pappl_sides_t sides) {
  if (sides & PAPPL_SIDES_TWO_SIDED_LONG_EDGE) return "two-sided-long-edge";
  if (sides & PAPPL_SIDES_TWO_SIDED_SHORT_EDGE) return "two-sided-short-edge";
  return "one-sided";
}

// The job's print-color-mode: monochrome for grey pages when the job asks
// for none or for "auto"; else its own; else the printer's default.
std::string ColorModeOf(pappl_job_t* pJob, PageColor firstPage) {
  // A job without the attribute gives a null string here, which counts as "auto" below.
  const char* pszMode = ippGetString(papplJobGetAttribute(pJob, "print-color-mode"), 0, nullptr);
  const bool bAuto = pszMode == nullptr || std::strcmp(pszMode, "auto") == 0;
  // For example, a job with no mode and a grey first page prints monochrome, while a job asking
  // "color" keeps colour for grey pages. With "auto" and an unknown first page, "auto" itself is
  // returned.
  if (bAuto && firstPage == PageColor::kGrey) return "monochrome";
  if (pszMode != nullptr) return pszMode;
  pappl_pr_driver_data_t driver;
  papplPrinterGetDriverData(papplJobGetPrinter(pJob), &driver);
  return ColorModeKeyword(driver.color_default);
}

}  // namespace

// A header with one colour is grey; three (RGB) or any other count is colour.
PageColor RasterPageColor(const cups_page_header2_t& header) {
  return header.cupsNumColors == 1 ? PageColor::kGrey : PageColor::kColor;
}

StandardJobOptions ChoicesForJob(pappl_job_t* pJob, const pappl_pr_options_t& options,
                                 const ModelOffer& offer, PageSource source, PageColor firstPage) {
  StandardJobOptions choices;
  const pappl_media_col_t& media = options.media;
  choices.strMedia = media.size_name;
  // Only zero on all four sides asks for borderless; one nonzero margin keeps margins without a
  // message.
  const bool bZeroMargins = media.left_margin == 0 && media.right_margin == 0 &&
                            media.top_margin == 0 && media.bottom_margin == 0;
  choices.bBorderless = bZeroMargins && OffersBorderless(offer, media.size_name);
  if (bZeroMargins && !choices.bBorderless) {
    papplLogJob(pJob, PAPPL_LOGLEVEL_INFO,
                "No borderless %s on this printer: printing with margins", media.size_name);
    papplJobSetMessage(pJob, "No borderless %s on this printer: printed with margins",
                       media.size_name);
  }
  choices.strMediaSource = media.source;
  choices.strMediaType = media.type;
  choices.strColorMode = ColorModeOf(pJob, firstPage);
  choices.nPrintQuality = options.print_quality;
  choices.strSides = SidesKeyword(options.sides);
  // A stream already holds every copy, so only a rendered document is copied here.
  choices.nCopies = source == PageSource::kDocument ? options.copies : 1;
  const char* pszHandling =
      ippGetString(papplJobGetAttribute(pJob, "multiple-document-handling"), 0, nullptr);
  // Only the exact keyword "separate-documents-uncollated-copies" gives uncollated copies; an
  // absent or any other value gives collated.
  choices.eCollate = pszHandling != nullptr &&
                             std::strcmp(pszHandling, "separate-documents-uncollated-copies") == 0
                         ? StandardJobOptions::Collate::kUncollated
                         : StandardJobOptions::Collate::kCollated;
  return choices;
}
