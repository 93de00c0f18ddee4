// Tells raster stream requests (PWG, Apple raster) from others.
#include "stream_request.h"

#include <cstring>
#include <string_view>

namespace {

// Compared exactly, so a different case or an added parameter does not match.
constexpr std::string_view kStreamFormats[] = {"image/pwg-raster", "image/urf"};
// The first bytes of a PWG and of an Apple raster stream.
constexpr std::string_view kStreamMagic[] = {{"RaS2PwgR", 8}, {"UNIRAST\0", 8}};
// Both magics are 8 bytes; the explicit lengths keep the trailing NUL of "UNIRAST\0" inside its
// view.
constexpr int kMagicSize = 8;

}  // namespace

bool IsRasterStreamFormat(const char* pszFormat) {
  if (pszFormat == nullptr) return false;
  for (std::string_view svFormat : kStreamFormats) {
    if (svFormat == pszFormat) return true;
  }
  return false;
}

bool SendsRasterStream(pappl_client_t* client) {
  ipp_t* pRequest = papplClientGetRequest(client);
  if (pRequest == nullptr) return false;
  const ipp_op_t op = ippGetOperation(pRequest);
  // Only these two operations carry a document.
  if (op != IPP_OP_PRINT_JOB && op != IPP_OP_SEND_DOCUMENT) return false;
  const char* pszFormat =
      ippGetString(ippFindAttribute(pRequest, "document-format", IPP_TAG_MIMETYPE), 0, nullptr);
  if (pszFormat != nullptr) {
    if (IsRasterStreamFormat(pszFormat)) return true;
    // Any other named format ends the check here; only application/octet-stream, or no format at
    // all, goes on to the first bytes.
    if (std::strcmp(pszFormat, "application/octet-stream") != 0) return false;
  }
  char acHeader[kMagicSize] = {};
  // httpPeek leaves the bytes in the stream for PAPPL to read; fewer than 8 bytes available gives
  // false.
  if (httpPeek(papplClientGetHTTP(client), acHeader, sizeof acHeader) < kMagicSize) return false;
  for (std::string_view svMagic : kStreamMagic) {
    if (std::memcmp(acHeader, svMagic.data(), kMagicSize) == 0) return true;
  }
  return false;
}
