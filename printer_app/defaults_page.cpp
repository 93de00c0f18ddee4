// The Printing Defaults page: the printer's job defaults, every one of them
// shown as it is, so that saving the page unchanged changes nothing.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app_context.h"
#include "printer_driver.h"
#include "web_labels.h"
#include "web_page_parts.h"
#include "web_pages.h"

namespace {

// Orientation choices in display order. Their values are IPP enums, posted as decimal text.
constexpr struct {
  int nValue;
  const char* pszLabel;
} kOrientations[] = {
    {IPP_ORIENT_PORTRAIT, "Portrait"},
    {IPP_ORIENT_LANDSCAPE, "Landscape"},
    {IPP_ORIENT_REVERSE_LANDSCAPE, "Reverse Landscape"},
    {IPP_ORIENT_REVERSE_PORTRAIT, "Reverse Portrait"},
    {IPP_ORIENT_NONE, "Auto"},
};

// Each entry pairs a PAPPL bit with its keyword. The same table filters the shown choices by
// supported bits and maps a posted keyword back to its bit.
constexpr struct {
  pappl_color_mode_t bit;
  const char* pszKeyword;
} kColorModes[] = {
    {PAPPL_COLOR_MODE_AUTO, "auto"},
    {PAPPL_COLOR_MODE_AUTO_MONOCHROME, "auto-monochrome"},
    {PAPPL_COLOR_MODE_BI_LEVEL, "bi-level"},
    {PAPPL_COLOR_MODE_COLOR, "color"},
    {PAPPL_COLOR_MODE_MONOCHROME, "monochrome"},
    {PAPPL_COLOR_MODE_PROCESS_MONOCHROME, "process-monochrome"},
};

constexpr struct {
  pappl_sides_t bit;
  const char* pszKeyword;
} kSides[] = {
    {PAPPL_SIDES_ONE_SIDED, "one-sided"},
    {PAPPL_SIDES_TWO_SIDED_LONG_EDGE, "two-sided-long-edge"},
    {PAPPL_SIDES_TWO_SIDED_SHORT_EDGE, "two-sided-short-edge"},
};

constexpr struct {
  pappl_content_t bit;
  const char* pszKeyword;
} kContents[] = {
    {PAPPL_CONTENT_AUTO, "auto"},
    {PAPPL_CONTENT_GRAPHIC, "graphic"},
    {PAPPL_CONTENT_PHOTO, "photo"},
    {PAPPL_CONTENT_TEXT, "text"},
    {PAPPL_CONTENT_TEXT_AND_GRAPHIC, "text-and-graphic"},
};

constexpr struct {
  pappl_scaling_t bit;
  const char* pszKeyword;
} kScalings[] = {
    {PAPPL_SCALING_AUTO, "auto"}, {PAPPL_SCALING_AUTO_FIT, "auto-fit"},
    {PAPPL_SCALING_FILL, "fill"}, {PAPPL_SCALING_FIT, "fit"},
    {PAPPL_SCALING_NONE, "none"},
};

// Qualities are not filtered by support: all three are always shown and accepted.
constexpr struct {
  ipp_quality_t value;
  const char* pszKeyword;
} kQualities[] = {
    {IPP_QUALITY_DRAFT, "draft"}, {IPP_QUALITY_NORMAL, "normal"}, {IPP_QUALITY_HIGH, "high"}};

// The entry of table whose keyword is pszValue, or nullptr.
template <typename Entry, size_t N>
const Entry* FindKeyword(const Entry (&table)[N], const char* pszValue) {
  // A null value matches no entry, so a form without the field gives nullptr.
  for (const Entry& entry : table) {
    if (pszValue != nullptr && std::strcmp(entry.pszKeyword, pszValue) == 0) return &entry;
  }
  return nullptr;
}

// Source keyword that lets the printer pick the tray; it is shown and accepted only when the model
// offers AutoSelect.
constexpr char kAutoSource[] = "auto";

// Position of pszSource among the printer's sources, or -1, including for a null pszSource.
int SourceIndex(const pappl_pr_driver_data_t& data, const char* pszSource) {
  for (int i = 0; i < data.num_source; ++i) {
    if (pszSource != nullptr && std::strcmp(data.source[i], pszSource) == 0) return i;
  }
  return -1;
}

// Whether the printer's model lets the printer choose the source itself.
bool OffersAutoSource(const pappl_pr_driver_data_t& data) {
  // The driver data's extension is read as the model's driver. Without one, auto selection is not
  // offered.
  const auto* pDriver = static_cast<const ModelDriver*>(data.extension);
  return pDriver != nullptr && pDriver->offer.inputSlots.Offers("AutoSelect");
}

// The default media for the source the form names: the media loaded in a
// tray, the default's size and type from "auto" (the printer picks the
// tray holding them), or the default as it is when the form names its own
// source. False for any other source.
bool TakeMediaSource(const char* pszSource, pappl_pr_driver_data_t* pData) {
  // Writes straight into the default media of the data being edited.
  pappl_media_col_t& media = pData->media_default;
  const int nSource = SourceIndex(*pData, pszSource);
  if (nSource >= 0) {
    // Naming a tray replaces the whole default media with what is loaded there, size and type
    // included.
    media = pData->media_ready[nSource];
    return true;
  }
  if (std::strcmp(pszSource, kAutoSource) == 0 && OffersAutoSource(*pData)) {
    // Only the source changes, so the default's size and type are kept for the printer to match.
    std::snprintf(media.source, sizeof media.source, "%s", kAutoSource);
    return true;
  }
  // Accepts the current source unchanged even when it is not a tray, so saving the page untouched
  // does not fail.
  return std::strcmp(pszSource, media.source) == 0;
}

// Takes the form's values into *pData; false when one is not offered.
bool TakeDefaults(const PostedForm& form, pappl_pr_driver_data_t* pData) {
  // bOk accumulates over every field. A value is stored only while bOk is still true, so after the
  // first rejected field no later field is stored.
  bool bOk = true;
  if (const char* psz = form.Get("media-source")) bOk &= TakeMediaSource(psz, pData);
  if (const char* psz = form.Get("orientation-requested")) {
    char* pszEnd = nullptr;
    errno = 0;
    // Example: "4" is landscape and is accepted; "4x" fails on *pszEnd; anything outside portrait
    // to none (3 to 7) fails.
    const long nValue = std::strtol(psz, &pszEnd, 10);
    bOk &=
        errno == 0 && *pszEnd == '\0' && nValue >= IPP_ORIENT_PORTRAIT && nValue <= IPP_ORIENT_NONE;
    if (bOk) pData->orient_default = static_cast<ipp_orient_t>(nValue);
  }
  if (const char* psz = form.Get("print-color-mode")) {
    const auto* pMode = FindKeyword(kColorModes, psz);
    // A mode is accepted only when its bit is among the printer's supported modes; sides below are
    // checked the same way.
    bOk &= pMode != nullptr && (pData->color_supported & pMode->bit) != 0;
    if (bOk) pData->color_default = pMode->bit;
  }
  if (const char* psz = form.Get("sides")) {
    const auto* pSides = FindKeyword(kSides, psz);
    bOk &= pSides != nullptr && (pData->sides_supported & pSides->bit) != 0;
    if (bOk) pData->sides_default = pSides->bit;
  }
  if (const char* psz = form.Get("print-quality")) {
    const auto* pQuality = FindKeyword(kQualities, psz);
    bOk &= pQuality != nullptr;
    if (bOk) pData->quality_default = pQuality->value;
  }
  if (const char* psz = form.Get("print-content-optimize")) {
    const auto* pContent = FindKeyword(kContents, psz);
    bOk &= pContent != nullptr;
    if (bOk) pData->content_default = pContent->bit;
  }
  if (const char* psz = form.Get("print-scaling")) {
    const auto* pScaling = FindKeyword(kScalings, psz);
    bOk &= pScaling != nullptr;
    if (bOk) pData->scaling_default = pScaling->bit;
  }
  return bOk;
}

// PAPPL 1.3.1's papplPrinterSetDriverDefaults leaves the orientation out,
// so a new one is set with the whole driver data, and with the attributes
// the driver gives the printer (asked of it again: PAPPL makes the rest).
bool SetOrientation(pappl_printer_t* printer, ipp_orient_t orientation) {
  pappl_pr_driver_data_t data;
  papplPrinterGetDriverData(printer, &data);
  // No work is done when the printer already has this orientation.
  if (data.orient_default == orientation) return true;
  const auto* pDriver = static_cast<const ModelDriver*>(data.extension);
  if (pDriver == nullptr) return false;
  // FillDriverData is called for the attributes only. The fresh data it fills is not used; the
  // printer's current data, with the new orientation, is set.
  pappl_pr_driver_data_t fresh{};
  ipp_t* attrs = nullptr;
  if (!FillDriverData(papplPrinterGetSystem(printer), papplPrinterGetDriverName(printer), nullptr,
                      nullptr, &fresh, &attrs, const_cast<AppContext*>(pDriver->pContext))) {
    return false;
  }
  data.orient_default = orientation;
  const bool bSet = papplPrinterSetDriverData(printer, &data, attrs);
  // The attributes from FillDriverData are deleted once the call returns.
  ippDelete(attrs);
  return bSet;
}

const char* SaveDefaults(pappl_client_t* client, pappl_printer_t* printer,
                         pappl_pr_driver_data_t* pData) {
  PostedForm form(client);
  const char* pszWhy = nullptr;
  if (!form.Valid(client, &pszWhy)) return pszWhy;
  // Edits a copy, so the caller's data changes only by reading the printer back after every step
  // succeeded.
  pappl_pr_driver_data_t data = *pData;
  // SetOrientation reads the printer's driver data itself, so it runs after the other defaults
  // were set. Any failing step gives the same message.
  if (!TakeDefaults(form, &data) || !papplPrinterSetDriverDefaults(printer, &data, 0, nullptr) ||
      !SetOrientation(printer, data.orient_default)) {
    return "Bad printer defaults.";
  }
  // Reads the printer back, so the page shows what was stored rather than what was posted.
  papplPrinterGetDriverData(printer, pData);
  return "Changes saved.";
}

void StartRow(pappl_client_t* client, const char* pszAttr) {
  // The row label is the localized string for the attribute name.
  papplClientHTMLPrintf(client, "              <tr><th>%s:</th><td>",
                        papplClientGetLocString(client, pszAttr));
}

void Choice(pappl_client_t* client, bool bRadio, const char* pszName, const char* pszValue,
            bool bChosen, const std::string& strLabel) {
  // The same choice renders as a checked radio button or a selected option; value and label are
  // HTML-escaped either way.
  if (bRadio) {
    papplClientHTMLPrintf(
        client, "<label><input type=\"radio\" name=\"%s\" value=\"%s\"%s> %s</label> ", pszName,
        HtmlEscaped(pszValue).c_str(), bChosen ? " checked" : "", HtmlEscaped(strLabel).c_str());
  } else {
    papplClientHTMLPrintf(client, "<option value=\"%s\"%s>%s</option>",
                          HtmlEscaped(pszValue).c_str(), bChosen ? " selected" : "",
                          HtmlEscaped(strLabel).c_str());
  }
}

// Radio buttons (or a select) of the table's entries that supported has.
template <typename Entry, size_t N, typename Bits>
void KeywordRow(pappl_client_t* client, const char* pszAttr, const Entry (&table)[N],
                Bits supported, Bits chosen, bool bRadio) {
  StartRow(client, pszAttr);
  if (!bRadio) papplClientHTMLPrintf(client, "<select name=\"%s\">", pszAttr);
  for (const Entry& entry : table) {
    // Entries whose bit is not in supported are not shown. Passing ~0u shows every entry.
    if ((supported & entry.bit) == 0) continue;
    Choice(client, bRadio, pszAttr, entry.pszKeyword, entry.bit == chosen,
           KeywordLabel(client, pszAttr, entry.pszKeyword));
  }
  papplClientHTMLPuts(client, bRadio ? "</td></tr>\n" : "</select></td></tr>\n");
}

void MediaRow(pappl_client_t* client, pappl_printer_t* printer,
              const pappl_pr_driver_data_t& data) {
  StartRow(client, "media");
  papplClientHTMLPuts(client, "<select name=\"media-source\">");
  // The default as it is when it names none of the choices below, so that
  // the page never shows another one chosen.
  const char* pszDefault = data.media_default.source;
  const bool bAuto = OffersAutoSource(data);
  // Example: a default source that is neither a tray nor an offered "auto" gets its own option,
  // selected, ahead of the others.
  if (SourceIndex(data, pszDefault) < 0 && !(bAuto && std::strcmp(pszDefault, kAutoSource) == 0))
    Choice(client, false, "media-source", pszDefault, true,
           MediaLabel(client, data.media_default, true));
  // The auto option shows the default's size and type, since choosing it keeps them.
  if (bAuto) {
    pappl_media_col_t automatic = data.media_default;
    std::snprintf(automatic.source, sizeof automatic.source, "%s", kAutoSource);
    Choice(client, false, "media-source", kAutoSource, std::strcmp(pszDefault, kAutoSource) == 0,
           MediaLabel(client, automatic, true));
  }
  // Each tray is labelled with the media loaded in it and is selected when it is the default's
  // source.
  for (int i = 0; i < data.num_source; ++i) {
    Choice(client, false, "media-source", data.source[i],
           std::strcmp(data.source[i], data.media_default.source) == 0,
           MediaLabel(client, data.media_ready[i], true));
  }
  char acPath[256];
  // Links to the printer's media page, where loaded media are configured.
  papplPrinterGetPath(printer, "media", acPath, sizeof acPath);
  papplClientHTMLPrintf(client, "</select> <a class=\"btn\" href=\"%s\">%s</a></td></tr>\n", acPath,
                        papplClientGetLocString(client, "Configure Media"));
}

void ShowForm(pappl_client_t* client, pappl_printer_t* printer,
              const pappl_pr_driver_data_t& data) {
  MediaRow(client, printer, data);
  StartRow(client, "orientation-requested");
  for (const auto& orientation : kOrientations) {
    Choice(client, true, "orientation-requested", std::to_string(orientation.nValue).c_str(),
           orientation.nValue == data.orient_default, orientation.pszLabel);
  }
  papplClientHTMLPuts(client, "</td></tr>\n");
  KeywordRow(client, "print-color-mode", kColorModes, data.color_supported, data.color_default,
             true);
  // The sides row is hidden when only one-sided is supported. With no sides field posted,
  // TakeDefaults leaves sides as they are.
  if (data.sides_supported != PAPPL_SIDES_ONE_SIDED)
    KeywordRow(client, "sides", kSides, data.sides_supported, data.sides_default, true);
  StartRow(client, "print-quality");
  for (const auto& quality : kQualities) {
    Choice(client, true, "print-quality", quality.pszKeyword, quality.value == data.quality_default,
           KeywordLabel(client, "print-quality", quality.pszKeyword));
  }
  papplClientHTMLPuts(client, "</td></tr>\n");
  // With ~0u, every content and scaling keyword is offered as a select option, whatever the
  // printer supports.
  KeywordRow(client, "print-content-optimize", kContents, ~0u, unsigned{data.content_default},
             false);
  KeywordRow(client, "print-scaling", kScalings, ~0u, unsigned{data.scaling_default}, false);
  StartRow(client, "printer-resolution");
  // Resolution is shown as text with no input, so it is never posted or changed here.
  papplClientHTMLPrintf(client, "%ddpi</td></tr>\n", data.x_default);
}

}  // namespace

void ShowDefaultsPage(pappl_client_t* client, pappl_printer_t* printer) {
  pappl_pr_driver_data_t data;
  papplPrinterGetDriverData(printer, &data);
  const char* pszStatus = nullptr;
  // On POST the form is saved first, so the status reaches the page header and the form below
  // shows the stored values when the save succeeds.
  if (papplClientGetMethod(client) == HTTP_STATE_POST)
    pszStatus = SaveDefaults(client, printer, &data);
  StartPrinterPage(client, printer, "Printing Defaults", pszStatus);
  // The form posts back to this page's own URI.
  papplClientHTMLStartForm(client, papplClientGetURI(client), false);
  papplClientHTMLPuts(client, "          <table class=\"form\">\n            <tbody>\n");
  ShowForm(client, printer, data);
  papplClientHTMLPrintf(client,
                        "              <tr><th></th><td><input type=\"submit\" value=\"%s\"></td>"
                        "</tr>\n            </tbody>\n          </table>        </form>\n",
                        papplClientGetLocString(client, "Save Changes"));
  papplClientHTMLPrinterFooter(client);
}
