// Every job request's document checked before PAPPL creates the job.
//
// PAPPL 1.3.1 (Debian 12's libpappl1 1.3.1-2) checks a request's
// document-format in _papplJobValidateDocumentAttributes against the
// printer's document-format-supported, but looks for that attribute among
// the printer's own attributes, where it never is (PAPPL keeps it among
// the driver's): any format passes. A job of a format no filter takes then
// reaches _papplJobProcess, which compares the format with the driver's
// (NULL) and the server segfaults; the job stays pending in the state file
// and the next start crashes again. PAPPL offers no public hook that runs
// for every transport before a job is created (the authorization callback
// does not run for the local socket of "vxprinter submit"), so this file
// defines _papplJobValidateDocumentAttributes in the executable. The
// library calls it through its PLT, where the executable's definition
// comes first in the global symbol scope; it runs PAPPL's own check (found
// with dlsym RTLD_NEXT) and then refuses, with
// client-error-document-format-not-supported, a format the printer does not
// print, an application/octet-stream document PAPPL could not type, and a
// document whose first bytes are not its format's signature. The
// executables export the symbol explicitly (printer_app/CMakeLists.txt);
// DocumentCheckIsActive, run when the system is created, fails closed.
// The job thread checks each document again before it prints it, for a
// document whose first bytes could not be seen here.
#include "document_check.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "document_format.h"
#include "media_offer.h"

namespace {

using ValidateFunction = bool (*)(pappl_client_t*);

constexpr char kValidateName[] = "_papplJobValidateDocumentAttributes";

ValidateFunction PapplValidate() {
  static const ValidateFunction pfnValidate =
      reinterpret_cast<ValidateFunction>(dlsym(RTLD_NEXT, kValidateName));
  return pfnValidate;
}

// The format PAPPL settled on: the one it detected for an
// application/octet-stream document, else the one the client named (PAPPL
// adds its default when the client named none).
const char* RequestedFormat(ipp_t* pRequest) {
  const char* pszDetected = ippGetString(
      ippFindAttribute(pRequest, "document-format-detected", IPP_TAG_MIMETYPE), 0, nullptr);
  if (pszDetected != nullptr) return pszDetected;
  return ippGetString(ippFindAttribute(pRequest, "document-format", IPP_TAG_MIMETYPE), 0, nullptr);
}

bool CarriesDocument(ipp_t* pRequest) {
  const ipp_op_t op = ippGetOperation(pRequest);
  return op == IPP_OP_PRINT_JOB || op == IPP_OP_SEND_DOCUMENT;
}

// The refusal: the status, the message, and the client's document-format
// among the unsupported attributes.
bool Refuse(pappl_client_t* client, const std::string& strWhy) {
  ipp_t* pResponse = papplClientRespondIPP(client, IPP_STATUS_ERROR_DOCUMENT_FORMAT_NOT_SUPPORTED,
                                           "%s", strWhy.c_str());
  ipp_attribute_t* pFormat =
      ippFindAttribute(papplClientGetRequest(client), "document-format", IPP_TAG_MIMETYPE);
  if (pResponse != nullptr && pFormat != nullptr) {
    ipp_attribute_t* pCopy = ippCopyAttribute(pResponse, pFormat, 0);
    if (pCopy != nullptr) ippSetGroupTag(pResponse, &pCopy, IPP_TAG_UNSUPPORTED_GROUP);
  }
  papplLogClient(client, PAPPL_LOGLEVEL_ERROR, "%s", strWhy.c_str());
  return false;
}

// This program's check after PAPPL's: false after the refusal. A request
// without a document (Create-Job, Validate-Job) may leave the format open
// (application/octet-stream); its Send-Document is checked in turn.
bool CheckDocument(pappl_client_t* client) {
  ipp_t* pRequest = papplClientGetRequest(client);
  const char* pszFormat = RequestedFormat(pRequest);
  const bool bUntyped =
      pszFormat == nullptr || std::strcmp(pszFormat, "application/octet-stream") == 0;
  if (bUntyped && !CarriesDocument(pRequest)) return true;
  DocumentFormat eFormat;
  if (pszFormat == nullptr || !FormatOfMimeType(pszFormat, &eFormat)) {
    return Refuse(client, UnsupportedFormatMessage(bUntyped ? nullptr : pszFormat));
  }
  if (!CarriesDocument(pRequest)) return true;
  uint8_t aHeader[kSignatureBytes] = {};
  const ssize_t nPeeked =
      httpPeek(papplClientGetHTTP(client), reinterpret_cast<char*>(aHeader), sizeof aHeader);
  const size_t nHeader = nPeeked > 0 ? static_cast<size_t>(nPeeked) : 0;
  // A document whose first bytes have not all arrived yet is checked again
  // by the job thread.
  if (MatchSignature(eFormat, aHeader, nHeader) == SignatureMatch::kMismatch || nPeeked == 0) {
    return Refuse(client, MislabelledMessage(eFormat));
  }
  return true;
}

}  // namespace

// PAPPL's private function, replaced for the library (see above). Returns
// true when the request's document attributes are valid; otherwise the
// response says why.
extern "C" bool _papplJobValidateDocumentAttributes(pappl_client_t* client) {
  const ValidateFunction pfnValidate = PapplValidate();
  if (pfnValidate == nullptr) {
    papplClientRespondIPP(client, IPP_STATUS_ERROR_INTERNAL, "No document check");
    return false;
  }
  return pfnValidate(client) && CheckDocument(client) && CheckJobMedia(client);
}

const char* DetectDocumentFormat(const unsigned char* header, size_t headersize, void*) {
  DocumentFormat eFormat;
  if (!FormatOfSignature(header, headersize, &eFormat)) return nullptr;
  return MimeTypeOf(eFormat);
}

bool DocumentCheckIsActive() {
  void* pBound = dlsym(RTLD_DEFAULT, kValidateName);
  if (PapplValidate() == nullptr ||
      pBound != reinterpret_cast<void*>(&_papplJobValidateDocumentAttributes)) {
    std::fprintf(stderr,
                 "vxprinter: PAPPL's document check cannot be extended (%s %s): "
                 "not starting\n",
                 kValidateName, PapplValidate() == nullptr ? "not in libpappl" : "not exported");
    return false;
  }
  return true;
}
