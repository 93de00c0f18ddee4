// The printable formats: one row per format with its media type, its
// signature and what a message calls a document of it.
#include "document_format.h"

#include <cstring>
#include <iterator>

namespace {

struct FormatRow {
  DocumentFormat eFormat;
  std::string_view svMimeType;
  std::string_view svSignature;  // the bytes every file of the format begins with
  std::string_view svNoun;       // "a PDF document"
};

// PDF: ghostscript runs a file that begins with "%PDF-" through its PDF
// interpreter and never as PostScript (see document_filter.cpp). JPEG: the start
// of image marker and the start of the next marker, whichever it is. PWG
// Raster: the stream's sync word and the start of its first page header.
constexpr FormatRow kFormats[] = {
    {DocumentFormat::kPdf, "application/pdf", "%PDF-", "a PDF document"},
    {DocumentFormat::kJpeg, "image/jpeg", "\xFF\xD8\xFF", "a JPEG image"},
    {DocumentFormat::kPng, "image/png", "\x89PNG\r\n\x1A\n", "a PNG image"},
    {DocumentFormat::kPwgRaster, "image/pwg-raster", "RaS2PwgR", "a PWG Raster stream"},
    {DocumentFormat::kAppleRaster, "image/urf", {"UNIRAST\0", 8}, "an Apple Raster stream"},
};

static_assert(kSignatureBytes == 8, "the longest signature");

const FormatRow& RowOf(DocumentFormat eFormat) {
  for (const FormatRow& row : kFormats) {
    if (row.eFormat == eFormat) return row;
  }
  return kFormats[0];
}

}  // namespace

bool FormatOfMimeType(std::string_view svMimeType, DocumentFormat* peFormat) {
  for (const FormatRow& row : kFormats) {
    if (row.svMimeType == svMimeType) {
      *peFormat = row.eFormat;
      return true;
    }
  }
  return false;
}

const char* MimeTypeOf(DocumentFormat eFormat) {
  return RowOf(eFormat).svMimeType.data();
}

bool FormatOfSignature(const uint8_t* pData, size_t nLength, DocumentFormat* peFormat) {
  for (const FormatRow& row : kFormats) {
    if (MatchSignature(row.eFormat, pData, nLength) == SignatureMatch::kMatch) {
      *peFormat = row.eFormat;
      return true;
    }
  }
  return false;
}

SignatureMatch MatchSignature(DocumentFormat eFormat, const uint8_t* pData, size_t nLength) {
  const std::string_view svSignature = RowOf(eFormat).svSignature;
  const size_t nCompared = nLength < svSignature.size() ? nLength : svSignature.size();
  if (nCompared > 0 && std::memcmp(pData, svSignature.data(), nCompared) != 0) {
    return SignatureMatch::kMismatch;
  }
  return nCompared == svSignature.size() ? SignatureMatch::kMatch : SignatureMatch::kTooShort;
}

std::string MislabelledMessage(DocumentFormat eFormat) {
  const FormatRow& row = RowOf(eFormat);
  return "The document is labelled " + std::string(row.svMimeType) + " but does not begin as " +
         std::string(row.svNoun) + " does";
}

std::string UnsupportedFormatMessage(const char* pszMimeType) {
  std::string strList;
  for (size_t i = 0; i < std::size(kFormats); ++i) {
    if (i > 0) strList += i + 1 == std::size(kFormats) ? " and " : ", ";
    strList += kFormats[i].svMimeType;
  }
  if (pszMimeType == nullptr) {
    return "The document's format is not one this printer prints (" + strList + ")";
  }
  return "Document format " + std::string(pszMimeType) + " is not supported: this printer prints " +
         strList;
}
