// Identify-Printer on the web pages.
#include "identify_display.h"

#include <cstdio>

namespace {

// A function-local static, built once on first use. IdentifyPrinter and SendStatus share it.
IdentifyBoard& Board() {
  static IdentifyBoard board;
  return board;
}

// PAPPL's resource callback for kIdentifyStatusPath.
bool SendStatus(pappl_client_t* client, void*) {
  // The same authorization check as the web pages. Any answer but HTTP_STATUS_CONTINUE is sent
  // back as the response instead of the list.
  const http_status_t status = papplClientIsAuthorized(client);
  if (status != HTTP_STATUS_CONTINUE)
    return papplClientRespond(client, status, nullptr, nullptr, 0, 0);
  const std::string strJson = Board().StatusJson(time(nullptr));
  // The header carries the exact body length. Success needs every byte of the JSON written.
  if (!papplClientRespond(client, HTTP_STATUS_OK, nullptr, "application/json", 0, strJson.size()))
    return false;
  return httpWrite2(papplClientGetHTTP(client), strJson.data(), strJson.size()) ==
         static_cast<ssize_t>(strJson.size());
}

// The message cut to at most nMax bytes, not inside a UTF-8 character.
std::string Cut(const std::string& s, size_t nMax) {
  if (s.size() <= nMax) return s;
  size_t n = nMax;
  while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
  return s.substr(0, n);
}

}  // namespace

void IdentifyBoard::Start(int nPrinter, const std::string& strPath, const std::string& strMessage,
                          time_t now) {
  std::lock_guard<std::mutex> lock(m_mutex);
  // Keyed by printer id, so a later request replaces the earlier message and deadline.
  m_shown[nPrinter] = {strPath, Cut(strMessage, kIdentifyMessageMax), now + kIdentifySeconds};
}

std::string IdentifyBoard::StatusJson(time_t now) {
  std::lock_guard<std::mutex> lock(m_mutex);
  std::string strJson = "{";
  for (const auto& [nPrinter, shown] : m_shown) {
    // An entry counts while now < until. One started at t shows up to t+29 and stays in the map
    // after it expires.
    if (shown.until <= now) continue;
    // The object is "{" (size 1) until the first entry, so commas go only between entries.
    if (strJson.size() > 1) strJson += ",";
    strJson += JsonString(shown.strPath) + ":" + JsonString(shown.strMessage);
  }
  return strJson + "}";
}

std::string JsonString(const std::string& s) {
  std::string strOut = "\"";
  for (char c : s) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      strOut += '\\';
      strOut += c;
    } else if (u < 0x20 || c == '<' || c == '>' || c == '&') {
      char acEscape[8];
      std::snprintf(acEscape, sizeof acEscape, "\\u%04x", u);
      strOut += acEscape;
    } else {
      strOut += c;
    }
  }
  return strOut + "\"";
}

void IdentifyPrinter(pappl_printer_t* printer, pappl_identify_actions_t, const char* message) {
  char acPath[256];
  // A printer whose path is unknown or too long for the buffer is not shown.
  if (papplPrinterGetPath(printer, nullptr, acPath, sizeof acPath) == nullptr) return;
  const time_t now = time(nullptr);
  // A null message is stored as "", and the footer then shows only "Identifying".
  Board().Start(papplPrinterGetID(printer), acPath, message != nullptr ? message : "", now);
  papplLogPrinter(printer, PAPPL_LOGLEVEL_INFO,
                  "Identify-Printer: shown on the web pages for %d s.", kIdentifySeconds);
}

void AddIdentifyStatus(pappl_system_t* system) {
  papplSystemAddResourceCallback(system, kIdentifyStatusPath, "application/json", SendStatus,
                                 nullptr);
}

// The script fetches the same path as kIdentifyStatusPath and marks each img whose src starts with
// a listed path plus "/icon-". A failed or non-OK fetch marks nothing.
const char kIdentifyFooterHtml[] =
    "<style>@keyframes vx-identify{50%{opacity:.1}}"
    "img.vx-identify{animation:vx-identify 1s step-start infinite;"
    "outline:3px solid #f70;border-radius:8px}"
    ".vx-identify-message{color:#f70;font-weight:bold;margin:0 .5em}</style>"
    "<script>fetch('/vxprinter-identify.json',{credentials:'same-origin'})"
    ".then(function(r){return r.ok?r.json():{};}).then(function(shown){"
    "document.querySelectorAll('img').forEach(function(img){"
    "var src=img.getAttribute('src')||'';"
    "Object.keys(shown).forEach(function(path){"
    "if(src.indexOf(path+'/icon-')!==0)return;"
    "img.classList.add('vx-identify');"
    "var note=document.createElement('span');"
    "note.className='vx-identify-message';"
    "note.textContent='Identifying'+(shown[path]?': \\u201c'+shown[path]+'\\u201d':'');"
    "img.insertAdjacentElement('afterend',note);});});}).catch(function(){});</script>";
