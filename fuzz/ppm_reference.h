// The PPM page stream as the filter must read it, written out plainly for the
// fuzz targets: where each header ends and which bytes make each page.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace fuzz {

// Result of parsing one header at nPos: 0 (a header; *pEnd is the first pixel
// byte), 1 (no byte left) or -1 (malformed or cut off; tokens longer than
// 70 characters count as malformed; the magic is compared as a C string, so
// a NUL byte ends it).
int ReferencePpmHeader(const uint8_t* pData, size_t nSize, size_t nPos, size_t* pEnd);

struct ReferencePage {
  std::vector<uint8_t> vBytes;  // nPageBytes bytes: the input's, then zeros
  bool bHadPixels = false;      // at least one pixel byte was in the input
};

// The pages of a stream read as pages of nPageBytes bytes each (nPageBytes > 0),
// up to nMaxPages; *pLastHeader gets the result of the header read that
// ended the stream (1 or -1), or 0 when nMaxPages stopped it.
std::vector<ReferencePage> ReferencePages(const uint8_t* pData, size_t nSize, size_t nPageBytes,
                                          size_t nMaxPages, int* pLastHeader);

}  // namespace fuzz
