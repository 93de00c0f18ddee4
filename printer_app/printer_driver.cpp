// Fills a model's PAPPL driver data: capabilities from the model's own
// files, the extra attributes PAPPL leaves out, the ink supplies.
#include "printer_driver.h"

#include <algorithm>
#include <cstring>

#include "app_context.h"
#include "device_status.h"
#include "identify_display.h"
#include "printer_web_pages.h"
#include "raster_driver.h"
#include "standard_names.h"
#include "test_page.h"
#include "web_branding.h"

namespace {

// One speed serves both ppm and ppm_color.
constexpr int kPagesPerMinute = 10;
constexpr int kHundredthsMmPerInch = 2540;
constexpr int kPointsPerInch = 72;

// Points to hundredths of millimetres, rounded.
int PointsToHundredthsMm(int nPoints) {
  // Adding half an inch's worth of points rounds to the nearest unit: 18 points gives (45720 + 36)
  // / 72 = 635, a quarter inch.
  return (nPoints * kHundredthsMmPerInch + kPointsPerInch / 2) / kPointsPerInch;
}

// The model's margin for plain sizes: the largest ImagingArea margin of its
// enabled sizes that have margins (PAPPL takes one margin for all sizes).
void SetMargins(const ModelOffer& offer, pappl_pr_driver_data_t* pData) {
  // Margins stay 0 when no enabled plain size has paper data.
  int nLeftRight = 0;
  int nBottomTop = 0;
  for (const std::string& strItem : offer.pageSizes.items) {
    auto it = offer.papers.find(strItem);
    const PageSizeName* pName = FindPageSizeByItem(strItem);
    // Borderless items, and items without paper data or a known name, leave the margins alone.
    if (it == offer.papers.end() || pName == nullptr || pName->bBorderless) continue;
    const PaperEntry& paper = it->second;
    // anArea holds the imaging area's left, bottom, right and top edges in points; with width 612,
    // height 792 and area 18 36 594 756, left and right are 18, bottom and top 36.
    nLeftRight = std::max({nLeftRight, paper.anArea[0], paper.nWidth - paper.anArea[2]});
    nBottomTop = std::max({nBottomTop, paper.anArea[1], paper.nHeight - paper.anArea[3]});
  }
  pData->left_right = PointsToHundredthsMm(nLeftRight);
  pData->bottom_top = PointsToHundredthsMm(nBottomTop);
}

// Paper sizes: one PWG name per enabled PageSize value (borderless values
// share the name of their plain twin and set the borderless flag).
void SetMedia(const ModelOffer& offer, pappl_pr_driver_data_t* pData) {
  for (const std::string& strItem : offer.pageSizes.items) {
    const PageSizeName* pName = FindPageSizeByItem(strItem);
    if (pName == nullptr || offer.papers.count(strItem) == 0) continue;
    if (pName->bBorderless) {
      // One borderless item makes the whole driver advertise borderless.
      pData->borderless = true;
    }
    // A plain size and its borderless twin share a PWG name, which is listed once; names past
    // PAPPL_MAX_MEDIA are dropped.
    const bool bListed =
        std::any_of(pData->media, pData->media + pData->num_media,
                    [pName](const char* p) { return std::strcmp(p, pName->pszPwg) == 0; });
    if (!bListed && pData->num_media < PAPPL_MAX_MEDIA)
      pData->media[pData->num_media++] = pName->pszPwg;
  }
  const PageSizeName* pDefault = FindPageSizeByItem(offer.pageSizes.strDefault);
  pappl_media_col_t& media = pData->media_default;
  // An unknown default item falls back to the first listed size.
  std::snprintf(media.size_name, sizeof media.size_name, "%s",
                pDefault != nullptr ? pDefault->pszPwg : pData->media[0]);
  // The size's dimensions come from PWG's table; a name the table lacks leaves them as they were.
  if (pwg_media_t* pPwg = pwgMediaForPWG(media.size_name)) {
    media.size_width = pPwg->width;
    media.size_length = pPwg->length;
  }
  const bool bBorderless = pDefault != nullptr && pDefault->bBorderless;
  // Uses the margins SetMargins stored, so SetMargins must run first; a borderless default gets
  // none.
  media.left_margin = media.right_margin = bBorderless ? 0 : pData->left_right;
  media.bottom_margin = media.top_margin = bBorderless ? 0 : pData->bottom_top;
}

void SetSourcesAndTypes(const ModelOffer& offer, pappl_pr_driver_data_t* pData) {
  // Sources and types keep the offer's order, capped at PAPPL's maxima.
  for (const std::string& strItem : offer.inputSlots.items) {
    const ItemKeyword* pSource = FindMediaSourceByItem(strItem);
    // PAPPL lists "auto" itself in media-source-supported; the web pages
    // offer it where the model has it (defaults_page.cpp).
    if (pSource != nullptr && std::strcmp(pSource->pszKeyword, "auto") != 0 &&
        pData->num_source < PAPPL_MAX_SOURCE) {
      pData->source[pData->num_source++] = pSource->pszKeyword;
    }
  }
  for (const std::string& strItem : offer.mediaTypes.items) {
    const ItemKeyword* pType = FindMediaTypeByItem(strItem);
    if (pType != nullptr && pData->num_type < PAPPL_MAX_TYPE) {
      pData->type[pData->num_type++] = pType->pszKeyword;
    }
  }
  const ItemKeyword* pDefaultSource = FindMediaSourceByItem(offer.inputSlots.strDefault);
  const ItemKeyword* pDefaultType = FindMediaTypeByItem(offer.mediaTypes.strDefault);
  pappl_media_col_t& media = pData->media_default;
  // A default item without a keyword leaves media_default's source or type untouched.
  if (pDefaultSource != nullptr)
    std::snprintf(media.source, sizeof media.source, "%s", pDefaultSource->pszKeyword);
  if (pDefaultType != nullptr)
    std::snprintf(media.type, sizeof media.type, "%s", pDefaultType->pszKeyword);
  // Each source gets a ready media that copies the default size, margins and type under its own
  // source name, so SetMedia must have run before.
  for (int i = 0; i < pData->num_source; ++i) {
    pData->media_ready[i] = media;
    std::snprintf(pData->media_ready[i].source, sizeof media.source, "%s", pData->source[i]);
  }
}

pappl_color_mode_t ColorModeBit(const std::string& strItem) {
  const ItemKeyword* pMode = FindColorModeByItem(strItem);
  // Unknown items give 0 and add nothing to the OR; keywords other than color and monochrome count
  // as auto.
  if (pMode == nullptr) return 0;
  if (std::strcmp(pMode->pszKeyword, "color") == 0) return PAPPL_COLOR_MODE_COLOR;
  if (std::strcmp(pMode->pszKeyword, "monochrome") == 0) return PAPPL_COLOR_MODE_MONOCHROME;
  return PAPPL_COLOR_MODE_AUTO;
}

pappl_sides_t SidesBit(const std::string& strItem) {
  const ItemKeyword* pSides = FindSidesByItem(strItem);
  if (pSides == nullptr) return 0;
  if (std::strcmp(pSides->pszKeyword, "two-sided-long-edge") == 0)
    return PAPPL_SIDES_TWO_SIDED_LONG_EDGE;
  if (std::strcmp(pSides->pszKeyword, "two-sided-short-edge") == 0)
    return PAPPL_SIDES_TWO_SIDED_SHORT_EDGE;
  return PAPPL_SIDES_ONE_SIDED;
}

void SetColorQualitySides(const ModelOffer& offer, pappl_pr_driver_data_t* pData) {
  for (const std::string& strItem : offer.colorModes.items)
    pData->color_supported |= ColorModeBit(strItem);
  pData->color_default = ColorModeBit(offer.colorModes.strDefault);
  // When no item maps to a colour mode, colour becomes the only mode and the default.
  if (pData->color_supported == 0) {
    pData->color_supported = pData->color_default = PAPPL_COLOR_MODE_COLOR;
  }
  const QualityName* pQuality = FindQualityByItem(offer.resolutions.strDefault);
  // Quality follows the default resolution item, and is normal when that item has no quality name.
  pData->quality_default =
      static_cast<ipp_quality_t>(pQuality != nullptr ? pQuality->nQuality : kQualityNormal);
  // One-sided is always supported, whatever the duplex items.
  pData->sides_supported = PAPPL_SIDES_ONE_SIDED;
  for (const std::string& strItem : offer.duplex.items) pData->sides_supported |= SidesBit(strItem);
  pData->sides_default = SidesBit(offer.duplex.strDefault);
  // An unknown duplex default falls back to one-sided.
  if (pData->sides_default == 0) pData->sides_default = PAPPL_SIDES_ONE_SIDED;
  // Back sides of long-edge duplex jobs are turned by 180 degrees.
  if (pData->sides_supported != PAPPL_SIDES_ONE_SIDED) pData->duplex = PAPPL_DUPLEX_ROTATED;
}

// What PAPPL 1.3 does not advertise by itself.
ipp_t* ExtraAttributes() {
  // The new ipp_t is handed to the caller through driver_attrs.
  ipp_t* pAttrs = ippNew();
  ippAddBoolean(pAttrs, IPP_TAG_PRINTER, "preferred-attributes-supported", 0);
  // The count 2 passed below must match this array.
  static const char* const kOverrides[] = {"document-number", "pages"};
  ippAddStrings(pAttrs, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "overrides-supported", 2, nullptr,
                kOverrides);
  ippAddString(pAttrs, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "print-rendering-intent-default", nullptr,
               "auto");
  ippAddString(pAttrs, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "print-rendering-intent-supported",
               nullptr, "auto");
  return pAttrs;
}

}  // namespace

bool FillDriverData(pappl_system_t* system, const char* driver_name, const char*, const char*,
                    pappl_pr_driver_data_t* driver_data, ipp_t** driver_attrs, void* data) {
  // data is taken to be an AppContext; a driver name it does not find fails the callback.
  const AppContext* pContext = static_cast<const AppContext*>(data);
  const ModelDriver* pDriver = pContext->FindDriver(driver_name);
  if (pDriver == nullptr) {
    papplLog(system, PAPPL_LOGLEVEL_ERROR, "No driver named \"%s\".",
             driver_name ? driver_name : "");
    return false;
  }
  const ModelOffer& offer = pDriver->offer;
  pappl_pr_driver_data_t& d = *driver_data;
  // The model's driver is kept in extension; const is cast away only to fit PAPPL's void pointer
  // field.
  d.extension = const_cast<ModelDriver*>(pDriver);
  SetRasterCallbacks(&d);
  // The printer shows itself on the web pages (identify_display.h).
  d.identify_cb = IdentifyPrinter;
  // Display and flash are offered, and flash is the default action.
  d.identify_supported = PAPPL_IDENTIFY_ACTIONS_DISPLAY | PAPPL_IDENTIFY_ACTIONS_FLASH;
  d.identify_default = PAPPL_IDENTIFY_ACTIONS_FLASH;
  d.testpage_cb = WriteTestPage;
  SetDriverIcons(&d);
  std::snprintf(d.make_and_model, sizeof d.make_and_model, "%s", pDriver->strDescription.c_str());
  d.ppm = d.ppm_color = kPagesPerMinute;
  d.kind = PAPPL_KIND_DOCUMENT | PAPPL_KIND_PHOTO | PAPPL_KIND_ENVELOPE | PAPPL_KIND_POSTCARD;
  d.has_supplies = true;
  d.orient_default = IPP_ORIENT_PORTRAIT;
  // Only 8-bit sRGB and sGray raster are accepted.
  d.raster_types = PAPPL_PWG_RASTER_TYPE_SRGB_8 | PAPPL_PWG_RASTER_TYPE_SGRAY_8;
  d.num_resolution = 1;
  // A single resolution, the model's offer.nDpi, serves both axes and the default.
  d.x_resolution[0] = d.y_resolution[0] = d.x_default = d.y_default = offer.nDpi;
  d.content_default = PAPPL_CONTENT_AUTO;
  d.scaling_default = PAPPL_SCALING_AUTO;
  // Order matters: SetMargins fills left_right and bottom_top, which SetMedia copies into the
  // default media, and SetMedia fills the default media that SetSourcesAndTypes copies into
  // media_ready.
  SetColorQualitySides(offer, &d);
  SetMargins(offer, &d);
  SetMedia(offer, &d);
  SetSourcesAndTypes(offer, &d);
  SetDeviceStatusCallback(&d);
  *driver_attrs = ExtraAttributes();
  return true;
}

void SetUpNewPrinter(pappl_printer_t* printer, void*) {
  static const struct {
    pappl_supply_color_t color;
    const char* pszDescription;
  } kInks[] = {{PAPPL_SUPPLY_COLOR_CYAN, "Cyan Ink"},
               {PAPPL_SUPPLY_COLOR_MAGENTA, "Magenta Ink"},
               {PAPPL_SUPPLY_COLOR_YELLOW, "Yellow Ink"},
               {PAPPL_SUPPLY_COLOR_BLACK, "Black Ink"}};
  // Zeroed so that fields not set below start empty.
  pappl_supply_t supplies[4] = {};
  // The loop bound and the count passed to papplPrinterSetSupplies both match the four entries of
  // kInks.
  for (int i = 0; i < 4; ++i) {
    supplies[i].color = kInks[i].color;
    std::snprintf(supplies[i].description, sizeof supplies[i].description, "%s",
                  kInks[i].pszDescription);
    supplies[i].is_consumed = true;
    supplies[i].level = -1;  // the device reports no levels
    supplies[i].type = PAPPL_SUPPLY_TYPE_INK;
  }
  papplPrinterSetSupplies(printer, 4, supplies);
  AddPrinterWebPages(printer);
}
