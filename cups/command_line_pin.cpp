// Scrubbing the PIN from the filter's own argument area.
#include "command_line_pin.h"

#include <strings.h>

#include <cctype>
#include <cstring>

namespace {

constexpr const char* kPinOptions[] = {"job-password", "VXHoldKey"};

bool IsSpace(char c) {
  return std::isspace(static_cast<unsigned char>(c)) != 0;
}

bool IsPinOption(const char* pszName, size_t nLength) {
  for (const char* pszPin : kPinOptions) {
    if (std::strlen(pszPin) == nLength && strncasecmp(pszName, pszPin, nLength) == 0) return true;
  }
  return false;
}

// The end of the value that starts at p: the first space outside quotes
// and escapes, or the end of the string.
char* ValueEnd(char* p) {
  char cQuote = '\0';
  for (; *p != '\0'; ++p) {
    if (*p == '\\' && p[1] != '\0') {
      ++p;
    } else if (cQuote != '\0') {
      if (*p == cQuote) cQuote = '\0';
    } else if (*p == '\'' || *p == '"') {
      cQuote = *p;
    } else if (IsSpace(*p)) {
      break;
    }
  }
  return p;
}

}  // namespace

void HidePinsInPlace(char* pszOptions) {
  if (pszOptions == nullptr) return;
  char* p = pszOptions;
  while (*p != '\0') {
    while (IsSpace(*p)) ++p;
    char* pszName = p;
    while (*p != '\0' && *p != '=' && !IsSpace(*p)) ++p;
    if (*p != '=') continue;
    const bool bPin = IsPinOption(pszName, static_cast<size_t>(p - pszName));
    char* pszValue = ++p;
    p = ValueEnd(pszValue);
    if (bPin) std::memset(pszValue, '*', static_cast<size_t>(p - pszValue));
  }
}
