// Identify-Printer made visible. The printers this program drives have no
// display, light or sound it can reach, so a printer identifies itself
// where its user looks: for kIdentifySeconds its icon flashes on the web
// pages that show it (the pages' footer asks the server which printers are
// identifying), with the request's message beside it. (PAPPL 1.3.1 reports
// no "identify-printer-requested" in printer-state-reasons, so IPP clients
// are not told.)
#pragma once

#include <pappl/pappl.h>

#include <ctime>
#include <map>
#include <mutex>
#include <string>

constexpr int kIdentifySeconds = 30;
// The most of a request's message shown.
constexpr size_t kIdentifyMessageMax = 80;
// The path of the list of printers identifying themselves.
constexpr char kIdentifyStatusPath[] = "/vxprinter-identify.json";

// Which printers are identifying themselves, until when. Thread-safe.
class IdentifyBoard {
 public:
  // Printer nPrinter, whose pages are below strPath ("/office"), identifies
  // itself from now on for kIdentifySeconds, showing strMessage (cut to
  // kIdentifyMessageMax bytes, at a character's start).
  void Start(int nPrinter, const std::string& strPath, const std::string& strMessage, time_t now);
  // The printers identifying themselves at now (a later request to the
  // same printer replaces the earlier one), as a JSON object of page
  // path to message: {"/office":"Hello."}.
  std::string StatusJson(time_t now);

 private:
  struct Shown {
    std::string strPath;
    std::string strMessage;
    time_t until = 0;
  };
  std::mutex m_mutex;
  std::map<int, Shown> m_shown;
};

// s as a JSON string, quotes included; control characters escaped.
std::string JsonString(const std::string& s);

// PAPPL's identify callback (pappl_pr_identify_cb_t): the printer shows
// that it identifies itself, whichever actions were asked for.
void IdentifyPrinter(pappl_printer_t* printer, pappl_identify_actions_t actions,
                     const char* message);

// Adds the list of identifying printers (for administrators, as every web
// page) to the system; call while creating it.
void AddIdentifyStatus(pappl_system_t* system);

// The footer's part that flashes the icons of identifying printers: a style
// and a script, the same on every page.
extern const char kIdentifyFooterHtml[];
