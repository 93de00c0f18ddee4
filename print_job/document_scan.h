// A cheap look at a PDF document before it is rendered: its images and
// pages as the file shows them without decompressing anything, for the
// choice of how many renderers to run.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct DocumentScan {
  bool bPdf = false;          // the file begins as a PDF ("%PDF-" in its first KiB)
  int64_t nImages = 0;        // image objects (dictionaries with /Subtype /Image)
  int64_t nImageSamples = 0;  // the sum of /Width x /Height of those that give both
  int64_t nStreams = 0;       // stream objects, images included ("endstream" keywords)
  int64_t nPages = 0;         // the page tree's /Count; 0 when the file does not show it
  int64_t nScannedBytes = 0;  // bytes looked at: the file's first kDocumentScanLimit
  int64_t nFileBytes = 0;     // the file's size
};

// The most of a file ScanDocument looks at.
inline constexpr int64_t kDocumentScanLimit = int64_t{32} << 20;

// Scans the bytes of a document. An image's dictionary is plain text in
// every PDF (a stream is never kept inside a compressed object stream); the
// page tree's root may be compressed, and nPages is then 0. Any bytes are
// accepted, and nothing outside them is read.
DocumentScan ScanDocumentBytes(std::string_view bytes);

// Scans the first kDocumentScanLimit bytes of the file strPath (nFileBytes
// gives its whole size). A file that cannot be read gives an empty scan
// (bPdf false).
DocumentScan ScanDocument(const std::string& strPath);

// Image samples per page: nImageSamples over nPages, or, when the file
// does not show its page count, over the stream objects that are not
// images (every page has a content stream of its own, so this guess errs
// on the low side); scaled from the scanned part to the whole file.
int64_t ImageSamplesPerPage(const DocumentScan& scan);
