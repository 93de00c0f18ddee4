// The PWG Raster line encoder (repeat byte, then repeat and literal runs of at
// most 128 pixels) and the conversion of RGB lines to grey.
#include "line_encoder.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// The output buffer holds at least this many bytes, and at least twice the
// line. That is enough for any line: every run costs one control byte beyond
// its pixels, and a run of one pixel is either the line's last pixel or is
// followed by a run of two or more, so an encoded line of n bytes stays below
// 1 + n + (2n / 3 + 1), which is under max(65536, 2n).
constexpr size_t kMinOutputSize = 65536;
constexpr size_t kMaxRunPixels = 128;

// Pixel access for a pixel size fixed at compile time (1 or 3 bytes), or
// given at run time when kBytes is 0.
template <uint32_t kBytes>
class PixelLine {
 public:
  PixelLine(const unsigned char* pLine, uint32_t nBytes) : m_pLine(pLine), m_nBytes(nBytes) {}

  size_t Bytes() const { return kBytes != 0 ? kBytes : m_nBytes; }
  const unsigned char* At(size_t i) const { return m_pLine + i * Bytes(); }

  bool Equal(size_t a, size_t b) const {
    const unsigned char* p = At(a);
    const unsigned char* q = At(b);
    if constexpr (kBytes == 1) {
      return p[0] == q[0];
    } else if constexpr (kBytes == 3) {
      return p[0] == q[0] && p[1] == q[1] && p[2] == q[2];
    } else {
      return memcmp(p, q, m_nBytes) == 0;
    }
  }

 private:
  const unsigned char* m_pLine;
  uint32_t m_nBytes;
};

// Length of the repeat run that starts at i, where pixel i equals pixel i + 1.
template <uint32_t kBytes>
size_t RepeatRunLength(const PixelLine<kBytes>& line, size_t i, size_t nPixels) {
  size_t n = 2;
  while (n < kMaxRunPixels && i + n < nPixels && line.Equal(i, i + n)) ++n;
  return n;
}

// Length of the literal run that starts at i: it stops before a pixel that
// equals its successor; the line's last pixel joins it.
template <uint32_t kBytes>
size_t LiteralRunLength(const PixelLine<kBytes>& line, size_t i, size_t nPixels) {
  size_t n = 1;
  for (size_t j = i + 1; n < kMaxRunPixels && j < nPixels; ++j) {
    if (j + 1 < nPixels && line.Equal(j, j + 1)) break;
    ++n;
  }
  return n;
}

// Writes the runs that cover nPixels pixels; returns the bytes written.
template <uint32_t kBytes>
size_t EncodePixels(const PixelLine<kBytes>& line, size_t nPixels, unsigned char* pOut) {
  unsigned char* p = pOut;
  const size_t nPixelBytes = line.Bytes();
  size_t i = 0;
  while (i < nPixels) {
    if (i + 1 < nPixels && line.Equal(i, i + 1)) {
      const size_t nRun = RepeatRunLength(line, i, nPixels);
      *p++ = static_cast<unsigned char>(nRun - 1);
      memcpy(p, line.At(i), nPixelBytes);
      p += nPixelBytes;
      i += nRun;
      continue;
    }
    const size_t nRun = LiteralRunLength(line, i, nPixels);
    // A single pixel goes out as a repeat run of one: the byte 128 never appears.
    *p++ = static_cast<unsigned char>(nRun == 1 ? 0 : 257 - nRun);
    memcpy(p, line.At(i), nRun * nPixelBytes);
    p += nRun * nPixelBytes;
    i += nRun;
  }
  return static_cast<size_t>(p - pOut);
}

// Makes room for nNeeded bytes; the buffer is left alone when that fails.
bool ReserveOutput(LineEncoder* pEncoder, size_t nNeeded) {
  if (pEncoder->nOutputSize >= nNeeded) return true;
  auto* pNew = static_cast<unsigned char*>(malloc(nNeeded));
  if (pNew == nullptr) return false;
  free(pEncoder->pOutput);
  pEncoder->pOutput = pNew;
  pEncoder->nOutputSize = nNeeded;
  return true;
}

}  // namespace

int64_t EncodeLine(LineEncoder* pEncoder, const unsigned char* pLine) {
  const size_t nNeeded = std::max(kMinOutputSize, 2 * static_cast<size_t>(pEncoder->nLineBytes));
  if (!ReserveOutput(pEncoder, nNeeded)) return -1;

  unsigned char* pOut = pEncoder->pOutput;
  pOut[0] = static_cast<unsigned char>(static_cast<uint32_t>(pEncoder->nLineRepeat) - 1u);
  const uint32_t nBytes = pEncoder->nBytesPerPixel;
  const size_t nPixels = nBytes != 0 ? pEncoder->nLineBytes / nBytes : 0;
  size_t nEncoded = 0;
  switch (nBytes) {
    case 1:
      nEncoded = EncodePixels(PixelLine<1>(pLine, 1), nPixels, pOut + 1);
      break;
    case 3:
      nEncoded = EncodePixels(PixelLine<3>(pLine, 3), nPixels, pOut + 1);
      break;
    default:
      nEncoded = EncodePixels(PixelLine<0>(pLine, nBytes), nPixels, pOut + 1);
      break;
  }
  return static_cast<int64_t>(1 + nEncoded);
}

void FreeLineEncoder(LineEncoder* pEncoder) {
  free(pEncoder->pOutput);
  pEncoder->pOutput = nullptr;
  pEncoder->nOutputSize = 0;
}

void RgbToGray(unsigned char* pGray, const unsigned char* pRgb, int16_t nPixels) {
  for (int16_t i = 0; i < nPixels; ++i) {
    const unsigned char* pPixel = pRgb + 3 * static_cast<size_t>(i);
    // The printer's grey values come from this exact double arithmetic, in
    // this order; an integer shortcut differs for some inputs.
    double dGray = 0.11 * pPixel[2] + 0.59 * pPixel[1];
    dGray += 0.3 * pPixel[0];
    pGray[i] = static_cast<unsigned char>(static_cast<int>(dGray));
  }
}
