// An independent reader of the filter's output, written from the PWG Raster
// line format: splits a job into its PJL header, its pages (decoded back to
// pixels) and what follows them. The hardening and line encoder tests and
// the fuzz targets use it as the oracle for what the filter and the line
// encoder write. (Its namespace is the one the fuzz targets name.)
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace hardening {

// The 9-byte Universal Exit Language command that opens and closes a job.
inline const std::string kUel = std::string("\x1b%-12345X");
// The job end without a TITLE: two UELs.
inline const std::string kJobEnd = kUel + kUel;
// Bytes of zero that a cancelled job sends before its job end.
inline constexpr size_t kCancelZeros = 5768;
inline constexpr size_t kPageHeaderSize = 1796;

// Decodes one encoded line of nPixels pixels of nBytesPerPixel bytes from
// pData (nAvail bytes available). On success appends the pixels to pPixels,
// sets *pConsumed and *pRepeat (the line-repeat byte) and returns "" ; on
// failure returns what is wrong (a run over the line end, the byte 128, a
// cut-off line).
std::string DecodePwgLine(const uint8_t* pData, size_t nAvail, size_t nBytesPerPixel,
                          size_t nPixels, std::vector<uint8_t>* pPixels, size_t* pConsumed,
                          int* pRepeat);

struct DecodedPage {
  uint32_t nWidth = 0;
  uint32_t nHeight = 0;
  uint32_t nBitsPerPixel = 0;
  uint32_t nBytesPerLine = 0;
  uint32_t nColorSpace = 0;
  std::vector<uint8_t> vPixels;  // nHeight lines of nBytesPerLine bytes
};

struct DecodedJob {
  std::string sError;   // empty when the stream was well formed
  std::string sHeader;  // PJL header up to and including "RaS2"
  std::vector<DecodedPage> vPages;
  std::string sTrailer;  // bytes after the last complete page
};

// Reads a whole job. The pages end at the first position that does not start
// a page header; the rest is the trailer.
DecodedJob DecodeJob(const std::string& sOutput);

// True when sOutput is a cancelled job: 5768 zero bytes and the job end at
// its end, preceded by a prefix of sComplete (the same job run to its end).
bool IsCancelledPrefixOf(const std::string& sOutput, const std::string& sComplete);

}  // namespace hardening
