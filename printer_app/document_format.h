// The document formats vxprinter prints, with the MIME media type clients
// name each by and the signature every file of it begins with. No PAPPL
// here: the checks before a job is accepted, the job thread's own checks
// and their tests share these.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

enum class DocumentFormat {
  kPdf,          // application/pdf
  kJpeg,         // image/jpeg
  kPng,          // image/png
  kPwgRaster,    // image/pwg-raster
  kAppleRaster,  // image/urf
};

// The printable format a MIME media type names; false for any other type,
// application/octet-stream included.
bool FormatOfMimeType(std::string_view svMimeType, DocumentFormat* peFormat);

// The MIME media type of a format.
const char* MimeTypeOf(DocumentFormat eFormat);

// The printable format whose signature the bytes begin with; false when
// they begin with none.
bool FormatOfSignature(const uint8_t* pData, size_t nLength, DocumentFormat* peFormat);

enum class SignatureMatch {
  kMatch,     // the bytes begin with the format's signature
  kMismatch,  // they do not
  kTooShort,  // fewer bytes than the signature, all of them as it begins
};

// Whether a document's first nLength bytes begin with the format's
// signature.
SignatureMatch MatchSignature(DocumentFormat eFormat, const uint8_t* pData, size_t nLength);

// The length of the longest signature: the bytes to look at.
constexpr size_t kSignatureBytes = 8;

// The refusal of a document labelled as a format it does not begin as:
// "The document is labelled application/pdf but does not begin as a PDF
// document does".
std::string MislabelledMessage(DocumentFormat eFormat);

// The refusal of a format this printer does not print (pszMimeType, or an
// unrecognised document when nullptr), naming those it prints.
std::string UnsupportedFormatMessage(const char* pszMimeType);
