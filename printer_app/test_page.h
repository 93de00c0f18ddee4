// The printer's test page: a one-page PDF made for the printer at the time
// it is asked for (its name, model, default media and margins, colour
// patches and a grey ramp), printed through the same path as a PDF that a
// client sends.
#pragma once

#include <pappl/pappl.h>

#include <cstddef>
#include <string>

struct TestPageFacts {
  std::string strPrinter;  // printer name
  std::string strModel;    // make and model
  std::string strMedia;    // PWG media size name
  int nWidth = 0;          // page size in hundredths of millimetres
  int nLength = 0;
  int nLeftRight = 0;  // margins in hundredths of millimetres
  int nBottomTop = 0;
  std::string strWhen;  // when it was made, as shown
};

// The PDF of a test page: one page of the facts' size whose frame follows
// the margins. Text outside printable ASCII is shown as '?'.
std::string TestPagePdf(const TestPageFacts& facts);

// PAPPL's test page callback (pappl_pr_testpage_cb_t): writes the printer's
// test page into a new file of mode 0600 in the spool directory, where
// PAPPL removes it with the job, and returns its name in buffer; nullptr
// after a log line when it cannot.
const char* WriteTestPage(pappl_printer_t* printer, char* buffer, size_t bufsize);
