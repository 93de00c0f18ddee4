// The standard names of a model's items: what each PageSize, MediaType,
// InputSlot, VXResolution, VXDuplex and VXMonoColor value of the settings
// file is called in IPP (PWG 5101.1 media names, PWG media-type and
// media-source keywords, print-quality, sides, print-color-mode) and in a
// PPD (the standard options PageSize, MediaType, InputSlot, cupsPrintQuality,
// Duplex and ColorModel, whose choices CUPS maps to and from IPP). One table
// per setting, shared by every program that speaks IPP or writes PPDs for
// these printers.
#pragma once

#include <string_view>

#include "paper_facts.h"

// One PageSize value: its row of the paper facts, whose pszItem, pszPwg,
// pszPpd and bBorderless are its standard names. Sizes are not repeated
// there: the PWG self-describing name carries the paper size (libcups'
// pwgMediaForPWG gives it in hundredths of millimetres), and the model's
// PaperDimension file gives it in points; the two agree within a point for
// every entry.
using PageSizeName = PaperFact;

// An item of a list setting and the standard keyword that means it.
struct ItemKeyword {
  const char* pszItem;           // the settings file value, e.g. "Tray1"
  const char* pszKeyword;        // the IPP keyword, e.g. "tray-1"
  const char* pszPpd = nullptr;  // the PPD choice where it is not the keyword
};

// print-quality enum values (RFC 8011).
inline constexpr int kQualityDraft = 3;
inline constexpr int kQualityNormal = 4;
inline constexpr int kQualityHigh = 5;

// A VXResolution item and the print-quality it stands for.
struct QualityName {
  const char* pszItem;  // "Draft", "Normal", "Fine"
  int nQuality;         // kQualityDraft, kQualityNormal, kQualityHigh
  const char* pszPpd;   // the cupsPrintQuality choice: "Draft", "Normal", "High"
};

// The entry of a PageSize value, or nullptr when the table has none.
const PageSizeName* FindPageSizeByItem(std::string_view item);

// The PageSize entry for a PWG media name printed with or without margins,
// or nullptr. Several values may share a name and margin kind (the two
// "Postcard" items); the first one counts.
const PageSizeName* FindPageSizeByPwg(std::string_view pwg, bool bBorderless);

// The PageSize entry whose PPD size name is ppd ("A4.Fullbleed"), or nullptr.
const PageSizeName* FindPageSizeByPpd(std::string_view ppd);

// The PPD choice of an entry: its own where it has one, else its keyword.
// MediaType and InputSlot choices are the IPP keywords themselves (CUPS
// turns a lower-case PPD choice into the same keyword), except where CUPS
// would map the keyword to another one; Duplex choices are the settings
// file's own values, ColorModel choices "RGB" and "Gray".
const char* PpdChoiceOf(const ItemKeyword& entry);

// MediaType values and their PWG media-type keywords and PPD choices.
const ItemKeyword* FindMediaTypeByItem(std::string_view item);
const ItemKeyword* FindMediaTypeByKeyword(std::string_view keyword);
const ItemKeyword* FindMediaTypeByPpd(std::string_view choice);

// InputSlot values and their PWG media-source keywords (the PPD choices).
const ItemKeyword* FindMediaSourceByItem(std::string_view item);
const ItemKeyword* FindMediaSourceByKeyword(std::string_view keyword);

// VXDuplex values, the sides keywords and the Duplex choices.
const ItemKeyword* FindSidesByItem(std::string_view item);
const ItemKeyword* FindSidesByKeyword(std::string_view keyword);
const ItemKeyword* FindSidesByPpd(std::string_view choice);

// VXMonoColor values, the print-color-mode keywords (several keywords may
// mean one item; the first is its own) and the ColorModel choices ("Auto"
// has none: it prints as "FullColor").
const ItemKeyword* FindColorModeByItem(std::string_view item);
const ItemKeyword* FindColorModeByKeyword(std::string_view keyword);
const ItemKeyword* FindColorModeByPpd(std::string_view choice);

// VXResolution values, the print-quality values and the cupsPrintQuality
// choices.
const QualityName* FindQualityByItem(std::string_view item);
const QualityName* FindQualityByValue(int nQuality);
