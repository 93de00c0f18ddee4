// Fuzzes the document scan that chooses the renderers of a job, on any
// bytes a client may send as a PDF. The scan must stay inside the bytes,
// count no more than the bytes hold (an image per "/Image", a stream per
// "stream", a page count within its bound), and find the same in the file
// as in the bytes.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "document_scan.h"
#include "fuzz_scratch.h"

namespace {

int64_t Occurrences(std::string_view bytes, std::string_view word) {
  int64_t nCount = 0;
  for (auto it = std::search(bytes.begin(), bytes.end(), word.begin(), word.end());
       it != bytes.end(); it = std::search(it + 1, bytes.end(), word.begin(), word.end())) {
    ++nCount;
  }
  return nCount;
}

bool Same(const DocumentScan& a, const DocumentScan& b) {
  return a.bPdf == b.bPdf && a.nImages == b.nImages && a.nImageSamples == b.nImageSamples &&
         a.nStreams == b.nStreams && a.nPages == b.nPages && a.nScannedBytes == b.nScannedBytes &&
         a.nFileBytes == b.nFileBytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  const std::string_view bytes(reinterpret_cast<const char*>(pData), nSize);
  const DocumentScan scan = ScanDocumentBytes(bytes);
  if (scan.bPdf != (bytes.substr(0, 1024).find("%PDF-") != std::string_view::npos)) std::abort();
  if (!scan.bPdf && (scan.nImages != 0 || scan.nStreams != 0 || scan.nPages != 0)) std::abort();
  if (scan.nImages > Occurrences(bytes, "/Image") || scan.nImages > scan.nStreams) std::abort();
  if (scan.nStreams > Occurrences(bytes, "stream")) std::abort();
  if (scan.nImageSamples < 0 || scan.nPages < 0 || scan.nPages > 1000000000) std::abort();
  if (ImageSamplesPerPage(scan) < 0) std::abort();

  static const std::string sPath = fuzz::ScratchPath("document.pdf");
  fuzz::WriteScratchFile(sPath, pData, nSize);
  // An empty file cannot be mapped: the scan of the file is then empty.
  if (nSize > 0 && !Same(ScanDocument(sPath), scan)) std::abort();
  return 0;
}
