// Labels of keywords and media on the web pages.
#include "web_labels.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace {

// PAPPL 1.3.1's English strings call iso_b5 "B5 Envelope": the envelope of
// that name is ISO C5's neighbour, the sheet is what printers load.
constexpr struct {
  const char* pszPwg;
  const char* pszLabel;
} kCorrectedSizes[] = {
    {"iso_b5_176x250mm", "ISO B5"},
};

// PAPPL's localized string for key, or nullptr when it has none.
const char* Localized(pappl_client_t* client, const std::string& strKey) {
  // When PAPPL has no string for a key it gives back the key's own text; that is treated as no
  // translation.
  const char* pszText = papplClientGetLocString(client, strKey.c_str());
  if (pszText == nullptr || strKey == pszText) return nullptr;
  return pszText;
}

// Hyphens become spaces and the first letter of each word is upper-cased, the rest left as is:
// "multi-part-paper" becomes "Multi Part Paper".
std::string Capitalized(const char* pszKeyword) {
  std::string s = pszKeyword;
  bool bWordStart = true;
  for (char& c : s) {
    if (c == '-') {
      c = ' ';
      bWordStart = true;
    } else if (bWordStart) {
      c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      bWordStart = false;
    }
  }
  return s;
}

std::string DimensionLabel(const char* pszPwg) {
  pwg_media_t* pMedia = pwgMediaForPWG(pszPwg);
  if (pMedia == nullptr) return pszPwg;
  char acText[64];
  // A width in whole millimetres that is not a whole number of inches is shown in millimetres, as
  // iso_a4's 21000 gives "210 x 297mm"; otherwise inches, as 21590 gives "8.5 x 11\"". Only the
  // width decides.
  if (pMedia->width % 100 == 0 && pMedia->width % 2540 != 0) {
    std::snprintf(acText, sizeof acText, "%d x %dmm", pMedia->width / 100, pMedia->length / 100);
  } else {
    std::snprintf(acText, sizeof acText, "%g x %g\"", pMedia->width / 2540.0,
                  pMedia->length / 2540.0);
  }
  return acText;
}

}  // namespace

const char* CorrectedMediaSizeLabel(const char* pszPwg) {
  for (const auto& entry : kCorrectedSizes) {
    if (pszPwg != nullptr && std::strcmp(entry.pszPwg, pszPwg) == 0) return entry.pszLabel;
  }
  return nullptr;
}

// The lookup key is the attribute and keyword joined by a dot, such as "media-type.stationery";
// with no translation the capitalized keyword is used.
std::string KeywordLabel(pappl_client_t* client, const char* pszAttr, const char* pszKeyword) {
  if (pszKeyword == nullptr || *pszKeyword == '\0') return "Unknown";
  if (const char* pszText = Localized(client, std::string(pszAttr) + "." + pszKeyword))
    return pszText;
  return Capitalized(pszKeyword);
}

// A correction in kCorrectedSizes wins over PAPPL's localized label, which wins over the size
// computed from the PWG dimensions.
std::string MediaSizeLabel(pappl_client_t* client, const char* pszPwg) {
  if (pszPwg == nullptr || *pszPwg == '\0') return "Unknown";
  if (const char* pszCorrected = CorrectedMediaSizeLabel(pszPwg)) return pszCorrected;
  if (const char* pszText = Localized(client, std::string("media.") + pszPwg)) return pszText;
  return DimensionLabel(pszPwg);
}

std::string MediaLabel(pappl_client_t* client, const pappl_media_col_t& media, bool bWithSource) {
  std::string strLabel = MediaSizeLabel(client, media.size_name) + " (" +
                         KeywordLabel(client, "media-type", media.type);
  // A named size with all four margins zero is labelled borderless; an empty size name never is.
  if (media.size_name[0] != '\0' && media.left_margin == 0 && media.right_margin == 0 &&
      media.top_margin == 0 && media.bottom_margin == 0) {
    strLabel += ", Borderless";
  }
  strLabel += ")";
  if (bWithSource) strLabel += " from " + KeywordLabel(client, "media-source", media.source);
  return strLabel;
}

// Escapes the four characters &, <, > and " so that printer-given text can be placed in element
// content and double-quoted attributes.
std::string HtmlEscaped(const std::string& s) {
  std::string strOut;
  strOut.reserve(s.size());
  for (char c : s) {
    switch (c) {
      case '&':
        strOut += "&amp;";
        break;
      case '<':
        strOut += "&lt;";
        break;
      case '>':
        strOut += "&gt;";
        break;
      case '"':
        strOut += "&quot;";
        break;
      default:
        strOut += c;
    }
  }
  return strOut;
}
