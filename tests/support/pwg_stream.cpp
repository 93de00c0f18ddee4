/*
 * Decodes the filter's output back into pages. DecodeJob checks the PJL opening, then passes each
 * block that starts with the "PwgRaster" field to DecodePage. DecodePage reads the size fields and
 * calls DecodePwgLine for each encoded line until the page height is filled. Failures come back as
 * non-empty messages, prefixed with the page and line number, and stop decoding at once.
 */
#include "pwg_stream.h"

#include <cstring>

namespace hardening {
namespace {

uint32_t BigEndian32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

const std::string kStreamStart = "@PJL ENTER LANGUAGE=PWGRASTER\nRaS2";

// The caller must supply at least kPageHeaderSize bytes, because the fields are read at fixed
// offsets before any length check; a height of 0 consumes only the header.
std::string DecodePage(const uint8_t* pData, size_t nAvail, DecodedPage* pPage, size_t* pConsumed) {
  pPage->nWidth = BigEndian32(pData + 372);
  pPage->nHeight = BigEndian32(pData + 376);
  pPage->nBitsPerPixel = BigEndian32(pData + 388);
  pPage->nBytesPerLine = BigEndian32(pData + 392);
  pPage->nColorSpace = BigEndian32(pData + 400);
  if (pPage->nBitsPerPixel != 8 && pPage->nBitsPerPixel != 24) return "bits per pixel";
  size_t nBpp = pPage->nBitsPerPixel / 8;
  if (size_t{pPage->nWidth} * nBpp != pPage->nBytesPerLine) return "bytes per line";
  size_t nPos = kPageHeaderSize;
  uint32_t nLines = 0;
  while (nLines < pPage->nHeight) {
    std::vector<uint8_t> vLine;
    size_t nUsed = 0;
    int nRepeat = 0;
    std::string sError =
        DecodePwgLine(pData + nPos, nAvail - nPos, nBpp, pPage->nWidth, &vLine, &nUsed, &nRepeat);
    if (!sError.empty()) return "line " + std::to_string(nLines) + ": " + sError;
    // The repeat byte counts extra copies, so 2 means the line appears three times, and all of
    // them must fit in the lines left.
    if (nLines + nRepeat + 1u > pPage->nHeight) return "repeat beyond the page end";
    for (int i = 0; i <= nRepeat; ++i)
      pPage->vPixels.insert(pPage->vPixels.end(), vLine.begin(), vLine.end());
    nLines += nRepeat + 1;
    nPos += nUsed;
  }
  *pConsumed = nPos;
  return "";
}

}  // namespace

std::string DecodePwgLine(const uint8_t* pData, size_t nAvail, size_t nBytesPerPixel,
                          size_t nPixels, std::vector<uint8_t>* pPixels, size_t* pConsumed,
                          int* pRepeat) {
  if (nAvail < 1) return "no repeat byte";
  *pRepeat = pData[0];
  size_t nPos = 1;
  size_t nDone = 0;
  while (nDone < nPixels) {
    if (nPos >= nAvail) return "cut off before a run";
    uint8_t nControl = pData[nPos++];
    if (nControl == 128) return "control byte 128";
    bool bRepeat = nControl < 128;
    // Below 128 a control byte c repeats one pixel c + 1 times (0 gives 1, 127 gives 128); above
    // 128 it starts 257 - c literal pixels (129 gives 128, 255 gives 2).
    size_t nCount = bRepeat ? size_t{nControl} + 1 : 257u - nControl;
    if (nDone + nCount > nPixels) return "run beyond the line end";
    // A repeat run stores one pixel's bytes however often it repeats, while a literal run stores
    // every pixel.
    size_t nBytes = bRepeat ? nBytesPerPixel : nCount * nBytesPerPixel;
    if (nAvail - nPos < nBytes) return "cut off inside a run";
    if (bRepeat) {
      for (size_t i = 0; i < nCount; ++i)
        pPixels->insert(pPixels->end(), pData + nPos, pData + nPos + nBytesPerPixel);
    } else {
      pPixels->insert(pPixels->end(), pData + nPos, pData + nPos + nBytes);
    }
    nPos += nBytes;
    nDone += nCount;
  }
  *pConsumed = nPos;
  return "";
}

DecodedJob DecodeJob(const std::string& sOutput) {
  DecodedJob stJob;
  size_t nStart = sOutput.find(kStreamStart);
  // The stream must both start with the UEL and contain the PJL line ending in RaS2; sHeader then
  // keeps everything up to and including RaS2.
  if (nStart == std::string::npos || sOutput.compare(0, kUel.size(), kUel) != 0) {
    stJob.sError = "no PJL header ending in RaS2";
    return stJob;
  }
  size_t nPos = nStart + kStreamStart.size();
  stJob.sHeader = sOutput.substr(0, nPos);
  const auto* pData = reinterpret_cast<const uint8_t*>(sOutput.data());
  static const char kMagic[] = "PwgRaster";  // the header's first field, NUL included
  // sizeof kMagic is 10, so the NUL after the name must match too; a block too short or without it
  // ends the pages and becomes the trailer.
  while (sOutput.size() - nPos >= kPageHeaderSize &&
         std::memcmp(pData + nPos, kMagic, sizeof kMagic) == 0) {
    DecodedPage stPage;
    size_t nUsed = 0;
    std::string sError = DecodePage(pData + nPos, sOutput.size() - nPos, &stPage, &nUsed);
    if (!sError.empty()) {
      stJob.sError = "page " + std::to_string(stJob.vPages.size() + 1) + ": " + sError;
      return stJob;
    }
    stJob.vPages.push_back(std::move(stPage));
    nPos += nUsed;
  }
  stJob.sTrailer = sOutput.substr(nPos);
  return stJob;
}

bool IsCancelledPrefixOf(const std::string& sOutput, const std::string& sComplete) {
  // Only the part before these zeros and the job end is compared, and it must equal the start of
  // sComplete; an empty part also counts.
  std::string sTail = std::string(kCancelZeros, '\0') + kJobEnd;
  if (sOutput.size() < sTail.size()) return false;
  if (sOutput.compare(sOutput.size() - sTail.size(), sTail.size(), sTail) != 0) return false;
  size_t nPrefix = sOutput.size() - sTail.size();
  return nPrefix <= sComplete.size() && sComplete.compare(0, nPrefix, sOutput, 0, nPrefix) == 0;
}

}  // namespace hardening
