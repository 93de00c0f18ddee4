// The PPM page stream as the filter must read it, written out plainly for the
// fuzz targets: where each header ends and which bytes make each page.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace fuzz {

// What a header says of its page image: its width and height when the
// header is plain (width, height and maximum value made of 1 to 9 decimal
// digits, the maximum 255; tokens read as C strings).
struct HeaderImage {
  bool bPlain = false;
  uint64_t nWidth = 0;
  uint64_t nHeight = 0;
  bool bNewSheetComment = false;  // a comment line "#new-sheet" (its first 32 bytes compared)
};

// Result of parsing one header at nPos: 0 (a header; *pEnd is the first pixel
// byte), 1 (no byte left) or -1 (malformed or cut off; tokens longer than
// 70 characters count as malformed; the magic is compared as a C string, so
// a NUL byte ends it). *pImage, when given, gets what the header says.
int ReferencePpmHeader(const uint8_t* pData, size_t nSize, size_t nPos, size_t* pEnd,
                       HeaderImage* pImage = nullptr);

struct ReferencePage {
  std::vector<uint8_t> vBytes;  // the page on the paper: nPaperWidth x nPaperHeight pixels
  bool bHadPixels = false;      // at least one pixel byte was in the input (or the image has none)
  bool bNewSheet = false;  // the new-sheet marker (plain, 0 x 0, "#new-sheet"): no page for the
                           // job, a white page for the page reader
};

// The pages of a stream on paper of nPaperWidth x nPaperHeight pixels (both
// above 0), up to nMaxPages. A page whose plain header gives another size is
// read at that size and fitted to the paper (cut at the right and bottom);
// any other page is read at the paper's size. What the input does not cover
// is white. *pLastHeader gets the result of the header read that ended the
// stream (1 or -1), or 0 when nMaxPages stopped it.
std::vector<ReferencePage> ReferencePages(const uint8_t* pData, size_t nSize, uint64_t nPaperWidth,
                                          uint64_t nPaperHeight, size_t nMaxPages,
                                          int* pLastHeader);

}  // namespace fuzz
