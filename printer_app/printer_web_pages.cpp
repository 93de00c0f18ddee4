// Registration of vxprinter's printer pages and what they share.
#include "printer_web_pages.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "web_page_parts.h"
#include "web_pages.h"

namespace {

// Carries the request's URI path into papplSystemIteratePrinters and brings out the first printer
// whose path begins it; found stays null when none does.
struct PrinterSearch {
  const char* pszUri;
  pappl_printer_t* found = nullptr;
};

// Notes the printer whose web pages' path (PAPPL's "/<name>") begins the
// searched URI path.
void MatchWebPath(pappl_printer_t* printer, void* data) {
  auto* pSearch = static_cast<PrinterSearch*>(data);
  char acBase[256];
  // The iteration cannot be broken off, so once a printer is found every later one returns here; a
  // printer whose path cannot be read is skipped.
  if (pSearch->found != nullptr ||
      papplPrinterGetPath(printer, nullptr, acBase, sizeof acBase) == nullptr)
    return;
  const size_t nLength = std::strlen(acBase);
  // The '/' right after the base keeps one printer's path from matching another's that merely
  // starts the same way: with base "/office", "/office/media" matches, while "/office2/media"
  // fails because pszUri[7] is '2'. The bare "/office" matches nothing.
  if (std::strncmp(pSearch->pszUri, acBase, nLength) == 0 && pSearch->pszUri[nLength] == '/')
    pSearch->found = printer;
}

}  // namespace

// The printer is looked up from the URI on each request, so nothing registered holds a printer
// pointer; null means no URI or no printer owns the path.
pappl_printer_t* RequestedPrinter(pappl_client_t* client) {
  PrinterSearch search{papplClientGetURI(client)};
  if (search.pszUri == nullptr) return nullptr;
  papplSystemIteratePrinters(papplClientGetSystem(client), MatchWebPath, &search);
  return search.found;
}

PostedForm::PostedForm(pappl_client_t* client) {
  // m_nOptions is the number of fields parsed, 0 when the request carried no form.
  m_nOptions = papplClientGetForm(client, &m_pOptions);
}

PostedForm::~PostedForm() {
  cupsFreeOptions(m_nOptions, m_pOptions);
}

// *ppszWhy is set only when false is returned; an empty form is refused before PAPPL's own form
// check runs.
bool PostedForm::Valid(pappl_client_t* client, const char** ppszWhy) const {
  if (m_nOptions == 0) {
    *ppszWhy = "Invalid form data.";
    return false;
  }
  if (!papplClientIsValidForm(client, m_nOptions, m_pOptions)) {
    *ppszWhy = "Invalid form submission.";
    return false;
  }
  return true;
}

// Null when the form has no field of that name.
const char* PostedForm::Get(const char* pszName) const {
  return cupsGetOption(pszName, m_nOptions, m_pOptions);
}

void StartPrinterPage(pappl_client_t* client, pappl_printer_t* printer, const char* pszTitle,
                      const char* pszStatus) {
  papplClientHTMLPrinterHeader(client, printer, papplClientGetLocString(client, pszTitle), 0,
                               nullptr, nullptr);
  // The banner appears only when a status is given, localised like the title.
  if (pszStatus != nullptr) {
    papplClientHTMLPrintf(client, "<div class=\"banner\">%s</div>\n",
                          papplClientGetLocString(client, pszStatus));
  }
}

namespace {

// PAPPL's resource callback: true to keep the connection open.
template <void (*Page)(pappl_client_t*, pappl_printer_t*)>
bool Serve(pappl_client_t* client, void*) {
  // PAPPL does not hand over the printer, so it is found from the path; user data is unused.
  pappl_printer_t* printer = RequestedPrinter(client);
  // A page of a printer that is gone.
  if (printer == nullptr)
    return papplClientRespond(client, HTTP_STATUS_NOT_FOUND, nullptr, nullptr, 0, 0);
  // The same check as PAPPL's pages: an administrator, or a refusal.
  if (!papplClientHTMLAuthorize(client)) return false;
  Page(client, printer);
  return true;
}

}  // namespace

// Each page gets the printer's base path plus its suffix: base "/office" gives "/office/media",
// "/office/printing" and "/office/supplies". User data is null because Serve finds the printer
// itself.
void AddPrinterWebPages(pappl_printer_t* printer) {
  pappl_system_t* system = papplPrinterGetSystem(printer);
  char acBase[256];
  papplPrinterGetPath(printer, nullptr, acBase, sizeof acBase);
  const struct {
    const char* pszPath;
    pappl_resource_cb_t page;
  } kPages[] = {
      {"/media", Serve<ShowMediaPage>},
      {"/printing", Serve<ShowDefaultsPage>},
      {"/supplies", Serve<ShowSuppliesPage>},
  };
  for (const auto& page : kPages) {
    const std::string strPath = std::string(acBase) + page.pszPath;
    papplSystemAddResourceCallback(system, strPath.c_str(), "text/html", page.page, nullptr);
  }
}
