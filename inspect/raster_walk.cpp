// The strict walk of a PWG Raster stream. Every encoded line is one repeat
// byte (the line is printed that many times plus one) followed by runs that
// cover the line's pixels exactly: a byte c below 128 and one pixel (c + 1
// copies), or a byte c above 128 and 257 - c literal pixels. 128 is reserved.
#include "raster_walk.h"

#include <algorithm>
#include <cstring>

namespace {

// kCutShort means the bytes ended inside the page, and WalkRaster decides from bCancelled whether
// that is allowed; kFault means *pError already holds the reason.
enum class WalkResult { kDone, kCutShort, kFault };

// nEnd is already clamped to job.size(), and nPos never passes it.
struct LineCursor {
  std::span<const uint8_t> job;
  size_t nPos;
  size_t nEnd;
};

std::string PageWhere(const PageReport& page) {
  return "page " + std::to_string(page.nNumber);
}

// The line is shown 1-based; the byte is an offset in the whole job.
std::string LineWhere(const PageReport& page, uint64_t nLine, size_t nPos) {
  return PageWhere(page) + ", line " + std::to_string(nLine + 1) + " (byte " +
         std::to_string(nPos) + ")";
}

// Walks the runs of one line of nWidth pixels of nPixelBytes bytes each.
WalkResult WalkRuns(LineCursor* pCursor, uint32_t nWidth, uint32_t nPixelBytes,
                    const PageReport& page, uint64_t nLine, std::string* pError) {
  uint64_t nPixelsLeft = nWidth;
  while (nPixelsLeft > 0) {
    if (pCursor->nPos >= pCursor->nEnd) return WalkResult::kCutShort;
    size_t nRunAt = pCursor->nPos;
    uint8_t nCode = pCursor->job[pCursor->nPos++];
    if (nCode == 128) {
      *pError = LineWhere(page, nLine, nRunAt) + ": the reserved run byte 128";
      return WalkResult::kFault;
    }
    // For example, c = 0 gives 1 pixel and 127 gives 128 copies; c = 255 gives 2 literal pixels
    // and 129 gives 128.
    uint64_t nPixels = nCode < 128 ? nCode + 1u : 257u - nCode;
    // A repeat run stores a single pixel's bytes, and a literal run stores every pixel.
    uint64_t nBytes = nCode < 128 ? nPixelBytes : nPixels * nPixelBytes;
    // The overshoot is tested before the data length, so an overshooting run is a fault even when
    // the job also ends inside it.
    if (nPixels > nPixelsLeft) {
      *pError = LineWhere(page, nLine, nRunAt) + ": a run of " + std::to_string(nPixels) +
                " pixels overshoots the line, which has " + std::to_string(nPixelsLeft) +
                " pixels left";
      return WalkResult::kFault;
    }
    // nPos <= nEnd holds here, so the subtraction cannot wrap.
    if (pCursor->nEnd - pCursor->nPos < nBytes) return WalkResult::kCutShort;
    pCursor->nPos += nBytes;
    nPixelsLeft -= nPixels;
  }
  return WalkResult::kDone;
}

// Walks the encoded lines of a page whose header has been read.
WalkResult WalkLines(LineCursor* pCursor, PageReport* pPage, std::string* pError) {
  const PageHeaderFields& f = pPage->stFields;
  uint32_t nPixelBytes = f.nBitsPerPixel / 8;
  // nLinesRead counts lines covered, repeats included; a page of height 0 consumes no line bytes.
  while (pPage->nLinesRead < f.nHeight) {
    if (pCursor->nPos >= pCursor->nEnd) return WalkResult::kCutShort;
    size_t nLineAt = pCursor->nPos;
    // A repeat byte of 3 covers 4 lines.
    uint64_t nCopies = pCursor->job[pCursor->nPos++] + 1u;
    if (nCopies > f.nHeight - pPage->nLinesRead) {
      *pError = LineWhere(*pPage, pPage->nLinesRead, nLineAt) + ": a line repeated " +
                std::to_string(nCopies) + " times runs past the page's last line";
      return WalkResult::kFault;
    }
    WalkResult eResult =
        WalkRuns(pCursor, f.nWidth, nPixelBytes, *pPage, pPage->nLinesRead, pError);
    if (eResult != WalkResult::kDone) return eResult;
    // This advances only after the whole line is walked, so a cut-short page reports only lines
    // whose runs were all present.
    pPage->nLinesRead += nCopies;
  }
  return WalkResult::kDone;
}

// Only the bytes present, up to 10, are compared, so a job that ends inside the tag still counts
// as the start of a page header.
bool IsTagPrefix(std::span<const uint8_t> bytes) {
  constexpr char kTag[] = "PwgRaster";  // compared with its zero byte
  size_t nCompare = std::min(bytes.size(), sizeof kTag);
  return std::memcmp(bytes.data(), kTag, nCompare) == 0;
}

// A whole page header whose tag is damaged but whose geometry holds
// together: reported as a bad page header rather than as stray bytes.
bool IsDamagedPageHeader(std::span<const uint8_t> bytes) {
  // This needs a full header, a nonzero width and consistent geometry; such bytes then fail in
  // ReadPageHeader with the tag message.
  if (bytes.size() < kPageHeaderSize) return false;
  PageHeaderFields stFields = ReadPageFields(bytes.first<kPageHeaderSize>());
  std::string ignored;
  return stFields.nWidth > 0 && CheckPageFields(stFields, &ignored);
}

void SetUnexpectedBytes(RasterWalk* pWalk, size_t nPos, size_t nEnd) {
  // The message names the last page that was read, or "RaS2" when there is none.
  std::string after = pWalk->pages.empty() ? std::string("\"RaS2\"")
                                           : "page " + std::to_string(pWalk->pages.back().nNumber);
  pWalk->bOk = false;
  pWalk->error = std::to_string(nEnd - nPos) + " unexpected bytes between " + after +
                 " and the job end (from byte " + std::to_string(nPos) +
                 "; no \"PwgRaster\" page header there)";
}

}  // namespace

RasterWalk WalkRaster(std::span<const uint8_t> job, size_t nBegin, size_t nEnd, bool bCancelled) {
  RasterWalk stWalk;
  // With no complete page, nCompleteEnd stays at nBegin.
  stWalk.nCompleteEnd = nBegin;
  LineCursor stCursor{job, nBegin, std::min(nEnd, job.size())};
  while (stCursor.nPos < stCursor.nEnd) {
    size_t nLeft = stCursor.nEnd - stCursor.nPos;
    std::span<const uint8_t> rest = job.subspan(stCursor.nPos, nLeft);
    PageReport stPage;
    stPage.nNumber = static_cast<int>(stWalk.pages.size()) + 1;
    stPage.nHeaderOffset = stCursor.nPos;
    // This is fewer than kPageHeaderSize when the job ends inside the header.
    stPage.nHeaderBytes = std::min(nLeft, kPageHeaderSize);
    // When neither test matches, all remaining bytes count as stray; the walk ends without a page
    // entry.
    if (!IsTagPrefix(rest) && !IsDamagedPageHeader(rest)) {
      SetUnexpectedBytes(&stWalk, stCursor.nPos, stCursor.nEnd);
      return stWalk;
    }
    // Only IsTagPrefix can lead here, since the damaged-header test needs a whole header. A
    // cancelled job keeps this page with zero fields and bComplete false.
    if (nLeft < kPageHeaderSize) {
      if (bCancelled) {
        stWalk.pages.push_back(stPage);
      } else {
        stWalk.bOk = false;
        stWalk.error = PageWhere(stPage) + " is cut short: its header has " +
                       std::to_string(nLeft) + " of " + std::to_string(kPageHeaderSize) + " bytes";
      }
      return stWalk;
    }
    std::string reason;
    // Even a full header with a damaged tag is rejected here; the tag test only chose this message
    // over the stray-bytes one.
    if (!ReadPageHeader(rest.first<kPageHeaderSize>(), &stPage.stFields, &reason)) {
      stWalk.bOk = false;
      stWalk.error =
          PageWhere(stPage) + " (header at byte " + std::to_string(stCursor.nPos) + "): " + reason;
      return stWalk;
    }
    stCursor.nPos += kPageHeaderSize;
    size_t nLinesAt = stCursor.nPos;
    WalkResult eResult = WalkLines(&stCursor, &stPage, &stWalk.error);
    if (eResult == WalkResult::kFault) {
      stWalk.bOk = false;
      return stWalk;
    }
    if (eResult == WalkResult::kCutShort) {
      // The line data runs to nEnd, but nLinesRead counts only the lines walked to their end.
      stPage.nEncodedBytes = stCursor.nEnd - nLinesAt;
      if (bCancelled) {
        stWalk.pages.push_back(stPage);
      } else {
        stWalk.bOk = false;
        stWalk.error = PageWhere(stPage) + " is cut short: the job ends after " +
                       std::to_string(stPage.nLinesRead) + " of its " +
                       std::to_string(stPage.stFields.nHeight) + " lines (byte " +
                       std::to_string(stCursor.nEnd) + ")";
      }
      return stWalk;
    }
    stPage.nEncodedBytes = stCursor.nPos - nLinesAt;
    stPage.bComplete = true;
    stWalk.pages.push_back(stPage);
    // This is updated only for complete pages, so it marks where the last whole page ends.
    stWalk.nCompleteEnd = stCursor.nPos;
  }
  return stWalk;
}
