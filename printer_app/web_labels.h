// What the web pages call IPP keywords and media: PAPPL's localized strings
// ("media.iso_a4_210x297mm" = "A4"), corrected where PAPPL 1.3.1 names a
// size wrongly, and a readable fallback where it names nothing.
#pragma once

#include <pappl/pappl.h>

#include <string>

// The label of a keyword of attribute pszAttr ("media-source", "media-type",
// "print-color-mode", ...): PAPPL's localized string for "attr.keyword", else
// the keyword with its hyphenated words capitalized ("tray-1" -> "Tray 1").
std::string KeywordLabel(pappl_client_t* client, const char* pszAttr, const char* pszKeyword);

// The label of a PWG media size name: a correction of PAPPL's where it has
// one (ISO B5 is a sheet, not an envelope), PAPPL's localized string, else
// the size in millimetres or inches ("210 x 270mm", "4 x 6\"").
std::string MediaSizeLabel(pappl_client_t* client, const char* pszPwg);

// The correction of PAPPL's label for a PWG media size name, or nullptr.
const char* CorrectedMediaSizeLabel(const char* pszPwg);

// "A4 (Plain, Borderless)": the size and type of a media-col, whether it
// has zero margins, and "from <source>" when bWithSource.
std::string MediaLabel(pappl_client_t* client, const pappl_media_col_t& media, bool bWithSource);

// s with &, <, > and " written as HTML entities.
std::string HtmlEscaped(const std::string& s);
