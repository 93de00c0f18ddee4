// Fuzzes EncodeLine with 1- and 3-byte pixels. Every encoded line must decode
// (with the test's own PWG Raster decoder) back to exactly its input, start
// with the repeat byte, never use the control byte 128, and equal the bytes
// that a plain reference encoder built from the run rules produces.
//
// Input: byte 0 selects the pixel size (bit 0) and whether the rest is taken
// as raw pixels or as (count, pixel) pairs expanded into long runs (bit 1);
// byte 1 is the line repeat count minus 1; the rest is the line.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "line_encoder.h"
#include "pwg_stream.h"

namespace {

using Bytes = std::vector<uint8_t>;

bool SamePixel(const Bytes& vLine, size_t nBpp, size_t a, size_t b) {
  return std::memcmp(&vLine[a * nBpp], &vLine[b * nBpp], nBpp) == 0;
}

// The encoding written straight from the run rules, for comparison.
Bytes ReferenceEncode(const Bytes& vLine, size_t nBpp, int nRepeat) {
  Bytes vOut{static_cast<uint8_t>(nRepeat - 1)};
  const size_t m = vLine.size() / nBpp;
  auto fnPut = [&](size_t nFirst, size_t nCount) {
    vOut.insert(vOut.end(), vLine.begin() + nFirst * nBpp,
                vLine.begin() + (nFirst + nCount) * nBpp);
  };
  size_t i = 0;
  while (i < m) {
    if (i + 1 < m && SamePixel(vLine, nBpp, i, i + 1)) {
      size_t k = 1;
      while (k < 128 && i + k < m && SamePixel(vLine, nBpp, i, i + k)) ++k;
      vOut.push_back(static_cast<uint8_t>(k - 1));
      fnPut(i, 1);
      i += k;
    } else {
      size_t k = 1;
      for (size_t j = i + 1; k < 128 && j < m; ++j, ++k) {
        if (j + 1 < m && SamePixel(vLine, nBpp, j, j + 1)) break;
      }
      vOut.push_back(static_cast<uint8_t>(k == 1 ? 0 : 257 - k));
      fnPut(i, k);
      i += k;
    }
  }
  return vOut;
}

Bytes BuildLine(const uint8_t* pData, size_t nSize, size_t nBpp, bool bExpand) {
  Bytes vLine;
  if (!bExpand) {
    vLine.assign(pData, pData + nSize - nSize % nBpp);
    return vLine;
  }
  // (count, pixel) pairs: runs of up to 256 equal pixels, the usual shape of
  // page content, reaching the 128-pixel run limits and the buffer growth.
  for (size_t i = 0; i + 1 + nBpp <= nSize; i += 1 + nBpp) {
    for (size_t n = 0; n <= pData[i]; ++n)
      vLine.insert(vLine.end(), pData + i + 1, pData + i + 1 + nBpp);
  }
  return vLine;
}

void CheckEncoding(LineEncoder* pEncoder, const Bytes& vLine, size_t nBpp, int nRepeat) {
  pEncoder->nLineBytes = static_cast<uint32_t>(vLine.size());
  pEncoder->nBytesPerPixel = static_cast<uint32_t>(nBpp);
  pEncoder->nLineRepeat = nRepeat;
  int64_t nLength = EncodeLine(pEncoder, vLine.data());
  if (nLength < 1 || static_cast<size_t>(nLength) > pEncoder->nOutputSize) std::abort();
  Bytes vEncoded(pEncoder->pOutput, pEncoder->pOutput + nLength);

  Bytes vDecoded;
  size_t nConsumed = 0;
  int nDecodedRepeat = -1;
  std::string sError =
      hardening::DecodePwgLine(vEncoded.data(), vEncoded.size(), nBpp, vLine.size() / nBpp,
                               &vDecoded, &nConsumed, &nDecodedRepeat);
  if (!sError.empty()) std::abort();                // not a valid line (or has 128)
  if (nConsumed != vEncoded.size()) std::abort();   // bytes beyond the line
  if (vDecoded != vLine) std::abort();              // decodes to something else
  if (nDecodedRepeat != nRepeat - 1) std::abort();  // wrong repeat byte
  if (vEncoded != ReferenceEncode(vLine, nBpp, nRepeat)) std::abort();  // not the canonical runs
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  if (nSize < 2) return 0;
  const size_t nBpp = (pData[0] & 1) != 0 ? 3 : 1;
  const bool bExpand = (pData[0] & 2) != 0;
  const int nRepeat = pData[1] + 1;
  Bytes vLine = BuildLine(pData + 2, nSize - 2, nBpp, bExpand);

  LineEncoder stEncoder{};
  // The first half of the line, then the whole line with the same encoder:
  // the output buffer is reused and grown between lines.
  Bytes vHalf(vLine.begin(), vLine.begin() + (vLine.size() / nBpp / 2) * nBpp);
  CheckEncoding(&stEncoder, vHalf, nBpp, nRepeat);
  CheckEncoding(&stEncoder, vLine, nBpp, 1);
  FreeLineEncoder(&stEncoder);
  if (stEncoder.pOutput != nullptr) std::abort();
  return 0;
}
