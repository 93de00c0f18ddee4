// What vxprinter's web pages share: the printer a request names, the form
// a page was sent, the page frame.
#pragma once

#include <pappl/pappl.h>

#include <string>

// The printer whose page the client asked for (from the request's path),
// or nullptr.
pappl_printer_t* RequestedPrinter(pappl_client_t* client);

// The variables of a posted form, freed with the object.
class PostedForm {
 public:
  explicit PostedForm(pappl_client_t* client);
  ~PostedForm();
  PostedForm(const PostedForm&) = delete;
  PostedForm& operator=(const PostedForm&) = delete;

  // False, with the banner to show in *ppszWhy, when the form is empty or
  // fails PAPPL's check (an administrator's, with the page's own token).
  bool Valid(pappl_client_t* client, const char** ppszWhy) const;
  // The value of a variable, or nullptr.
  const char* Get(const char* pszName) const;
  const char* Get(const std::string& strName) const { return Get(strName.c_str()); }

 private:
  int m_nOptions = 0;
  cups_option_t* m_pOptions = nullptr;
};

// Starts a printer page titled pszTitle, with the banner pszStatus when
// not nullptr.
void StartPrinterPage(pappl_client_t* client, pappl_printer_t* printer, const char* pszTitle,
                      const char* pszStatus);
