// The Media page: what each media source holds.
#include <cstdio>
#include <cstring>
#include <string>

#include "app_context.h"
#include "standard_names.h"
#include "web_labels.h"
#include "web_page_parts.h"
#include "web_pages.h"

namespace {

// Whether the printer's model prints the size without margins.
bool PrintsBorderless(const pappl_pr_driver_data_t& data, const char* pszPwg) {
  // Without a model driver in extension this is false, so such a printer never takes a borderless
  // source.
  const auto* pDriver = static_cast<const ModelDriver*>(data.extension);
  const PageSizeName* pName = FindPageSizeByPwg(pszPwg, true);
  return pDriver != nullptr && pName != nullptr && pDriver->offer.pageSizes.Offers(pName->pszItem);
}

// Takes source nSource's choices from the form into *pReady; false with
// the banner in *ppszWhy when the form names a size or type the printer
// does not offer. A source the form does not name stays as it was.
bool TakeSource(const PostedForm& form, const pappl_pr_driver_data_t& data, int nSource,
                pappl_media_col_t* pReady, const char** ppszWhy) {
  // Field names are "ready0-size", "ready0-type" and "ready0-borderless" for source 0, the same
  // names ShowSource writes.
  const std::string strPrefix = "ready" + std::to_string(nSource);
  const char* pszSize = form.Get(strPrefix + "-size");
  // A source without a size field is skipped and keeps its current media.
  if (pszSize == nullptr) return true;
  const char* pszType = form.Get(strPrefix + "-type");
  pwg_media_t* pMedia = pwgMediaForPWG(pszSize);
  bool bOffered = false;
  // The size must be in the driver's media list, and pwgMediaForPWG must also know it, so that its
  // width and length can be filled in.
  for (int i = 0; i < data.num_media; ++i) bOffered |= std::strcmp(data.media[i], pszSize) == 0;
  // A missing type is accepted, and the source keeps the type it had.
  bool bTypeOffered = pszType == nullptr;
  for (int i = 0; i < data.num_type && pszType != nullptr; ++i)
    bTypeOffered |= std::strcmp(data.type[i], pszType) == 0;
  if (pMedia == nullptr || !bOffered || !bTypeOffered) {
    *ppszWhy = "Unsupported media.";
    return false;
  }
  // Changes go to a copy, so a refused source leaves *pReady exactly as it was.
  pappl_media_col_t ready = *pReady;
  // snprintf cuts a long name to the field's size and always ends it with NUL.
  std::snprintf(ready.size_name, sizeof ready.size_name, "%s", pMedia->pwg);
  ready.size_width = pMedia->width;
  ready.size_length = pMedia->length;
  std::snprintf(ready.source, sizeof ready.source, "%s", data.source[nSource]);
  if (pszType != nullptr) std::snprintf(ready.type, sizeof ready.type, "%s", pszType);
  // A checkbox that is not ticked is not posted, so absence means bordered; the box counts only
  // when the driver allows borderless at all.
  const bool bBorderless = data.borderless && form.Get(strPrefix + "-borderless") != nullptr;
  if (bBorderless && !PrintsBorderless(data, pMedia->pwg)) {
    *ppszWhy = "This paper size cannot be printed borderless.";
    return false;
  }
  // A bordered source takes the driver's default margins; a borderless one takes zero on all four
  // sides.
  ready.left_margin = ready.right_margin = bBorderless ? 0 : data.left_right;
  ready.bottom_margin = ready.top_margin = bBorderless ? 0 : data.bottom_top;
  *pReady = ready;
  return true;
}

const char* SaveMedia(pappl_client_t* client, pappl_printer_t* printer,
                      pappl_pr_driver_data_t* pData) {
  PostedForm form(client);
  const char* pszWhy = nullptr;
  if (!form.Valid(client, &pszWhy)) return pszWhy;
  // Every slot is copied, so slots past num_source are kept, and the first refused source returns
  // before anything is set.
  pappl_media_col_t ready[PAPPL_MAX_SOURCE];
  std::memcpy(ready, pData->media_ready, sizeof ready);
  for (int i = 0; i < pData->num_source; ++i) {
    if (!TakeSource(form, *pData, i, &ready[i], &pszWhy)) return pszWhy;
  }
  if (!papplPrinterSetReadyMedia(printer, pData->num_source, ready)) return "Unsupported media.";
  // Reread so that the page drawn next shows what the printer now holds.
  papplPrinterGetDriverData(printer, pData);
  return "Changes saved.";
}

// One source's row: its size, borderless choice and type.
void ShowSource(pappl_client_t* client, const pappl_pr_driver_data_t& data, int nSource) {
  const pappl_media_col_t& ready = data.media_ready[nSource];
  const std::string strName = "ready" + std::to_string(nSource);
  papplClientHTMLPrintf(
      client, "              <tr><th>%s Media:</th><td><select name=\"%s-size\">",
      HtmlEscaped(KeywordLabel(client, "media-source", data.source[nSource])).c_str(),
      strName.c_str());
  for (int i = 0; i < data.num_media; ++i) {
    papplClientHTMLPrintf(client, "<option value=\"%s\"%s>%s</option>", data.media[i],
                          std::strcmp(data.media[i], ready.size_name) == 0 ? " selected" : "",
                          HtmlEscaped(MediaSizeLabel(client, data.media[i])).c_str());
  }
  papplClientHTMLPuts(client, "</select>\n");
  if (data.borderless) {
    // Ticked only for a source with a size named and all four margins at zero, so an empty slot is
    // never shown as borderless.
    const bool bBorderless = ready.size_name[0] != '\0' && ready.left_margin == 0 &&
                             ready.right_margin == 0 && ready.top_margin == 0 &&
                             ready.bottom_margin == 0;
    papplClientHTMLPrintf(
        client,
        "                <label><input type=\"checkbox\" name=\"%s-borderless\"%s>"
        "&nbsp;Borderless</label>\n",
        strName.c_str(), bBorderless ? " checked" : "");
  }
  papplClientHTMLPrintf(client, "                <select name=\"%s-type\">", strName.c_str());
  for (int i = 0; i < data.num_type; ++i) {
    papplClientHTMLPrintf(client, "<option value=\"%s\"%s>%s</option>", data.type[i],
                          std::strcmp(data.type[i], ready.type) == 0 ? " selected" : "",
                          HtmlEscaped(KeywordLabel(client, "media-type", data.type[i])).c_str());
  }
  papplClientHTMLPuts(client, "</select></td></tr>\n");
}

}  // namespace

void ShowMediaPage(pappl_client_t* client, pappl_printer_t* printer) {
  pappl_pr_driver_data_t data;
  papplPrinterGetDriverData(printer, &data);
  const char* pszStatus = nullptr;
  // The form is saved before the page is drawn, so the banner and the rows both show the result.
  if (papplClientGetMethod(client) == HTTP_STATE_POST)
    pszStatus = SaveMedia(client, printer, &data);
  StartPrinterPage(client, printer, "Media", pszStatus);
  papplClientHTMLStartForm(client, papplClientGetURI(client), false);
  papplClientHTMLPuts(client, "          <table class=\"form\">\n            <tbody>\n");
  for (int i = 0; i < data.num_source; ++i) ShowSource(client, data, i);
  papplClientHTMLPrintf(client,
                        "              <tr><th></th><td><input type=\"submit\" value=\"%s\"></td>"
                        "</tr>\n            </tbody>\n          </table>        </form>\n",
                        papplClientGetLocString(client, "Save Changes"));
  papplClientHTMLPrinterFooter(client);
}
