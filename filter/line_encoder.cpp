// The PWG Raster line encoder (repeat byte, then repeat and literal runs of at
// most 128 pixels) and the conversion of RGB lines to grey.
//
// The encoder first marks, for the whole line, which pixels equal their right
// neighbour (one bit per pixel, found 16 pixels at a time with SSE2 where the
// machine has it), and then reads the length of every run off that bit map
// with bit scans. This keeps the per-pixel work free of branches; only one
// step per run remains.
#include "line_encoder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The output buffer holds at least this many bytes, and at least twice the
// line. That is enough for any line: every run costs one control byte beyond
// its pixels, and a run of one pixel is either the line's last pixel or is
// followed by a run of two or more, so an encoded line of n bytes stays below
// 1 + n + (2n / 3 + 1), which is under max(65536, 2n).
constexpr size_t kMinOutputSize = 65536;
constexpr size_t kMaxRunPixels = 128;

// Lines of up to this many pixels take the bit-map path; longer ones (which
// the filter never makes: a page line has at most 32767 pixels) are encoded
// pixel by pixel.
constexpr size_t kMaxMapPixels = 32768;
// The bit map: one bit per pixel, the stop mark after the last pixel, and a
// spare word for the 64-bit windows that reach past it.
using NeighbourMap = std::array<uint64_t, kMaxMapPixels / 64 + 3>;

// Pixel size fixed at compile time (1 or 3 bytes), or given at run time when
// kBytes is 0.
template <uint32_t kBytes>
constexpr size_t PixelBytes(uint32_t nBytes) {
  return kBytes != 0 ? kBytes : nBytes;
}

template <uint32_t kBytes>
bool PixelsEqual(const unsigned char* p, const unsigned char* q, uint32_t nBytes) {
  if constexpr (kBytes == 1) {
    return p[0] == q[0];
  } else if constexpr (kBytes == 3) {
    return p[0] == q[0] && p[1] == q[1] && p[2] == q[2];
  } else {
    return memcmp(p, q, nBytes) == 0;
  }
}

// Bits 0, 3, 6 and 9 of a 12-bit number, packed into bits 0 to 3: picks the
// first byte of each 3-byte pixel out of a byte mask.
constexpr std::array<unsigned char, 4096> MakeStride3Table() {
  std::array<unsigned char, 4096> anTable{};
  for (unsigned x = 0; x < anTable.size(); ++x) {
    anTable[x] =
        static_cast<unsigned char>((x & 1) | ((x >> 2) & 2) | ((x >> 4) & 4) | ((x >> 6) & 8));
  }
  return anTable;
}
constexpr std::array<unsigned char, 4096> kStride3 = MakeStride3Table();

#if defined(__SSE2__)
// Bit b set when byte b of p equals byte b of q, for 16 bytes.
inline uint64_t EqualBytes16(const unsigned char* p, const unsigned char* q) {
  const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(a, b)));
}

// Marks 16 pixels from pixel j on (j a multiple of 16, 16 + 1 pixels on the line).
template <uint32_t kBytes>
uint64_t EqualNeighbours16(const unsigned char* pLine, size_t j) {
  if constexpr (kBytes == 1) {
    return EqualBytes16(pLine + j, pLine + j + 1);
  } else {
    // Byte masks of 48 bytes against the bytes one pixel further on; a pixel
    // equals its neighbour when its three bytes do.
    const unsigned char* q = pLine + 3 * j;
    const uint64_t e = EqualBytes16(q, q + 3) | EqualBytes16(q + 16, q + 19) << 16 |
                       EqualBytes16(q + 32, q + 35) << 32;
    constexpr uint64_t kAll48 = (uint64_t{1} << 48) - 1;
    if (e == kAll48) return 0xFFFF;  // 16 equal pixels, as in blank areas
    const uint64_t t = e & (e >> 1) & (e >> 2);
    return static_cast<uint64_t>(kStride3[t & 0xFFF]) | kStride3[(t >> 12) & 0xFFF] << 4 |
           kStride3[(t >> 24) & 0xFFF] << 8 |
           static_cast<uint64_t>(kStride3[(t >> 36) & 0xFFF]) << 12;
  }
}
#endif

// Fills the map for m pixels: bit j set when pixel j equals pixel j + 1, bit
// m set as the stop mark, every other bit clear.
template <uint32_t kBytes>
void MapEqualNeighbours(const unsigned char* pLine, size_t m, uint32_t nBytes, NeighbourMap& map) {
  memset(map.data(), 0, (m / 64 + 3) * sizeof(uint64_t));
  const size_t nPixelBytes = PixelBytes<kBytes>(nBytes);
  size_t j = 0;
#if defined(__SSE2__)
  if constexpr (kBytes == 1 || kBytes == 3) {
    // The 16-byte loads of the last step end at pixel j + 16 inclusive.
    for (; j + 17 <= m; j += 16) {
      map[j >> 6] |= EqualNeighbours16<kBytes>(pLine, j) << (j & 63);
    }
  }
#endif
  for (; j + 1 < m; ++j) {
    const unsigned char* p = pLine + j * nPixelBytes;
    map[j >> 6] |= static_cast<uint64_t>(PixelsEqual<kBytes>(p, p + nPixelBytes, nBytes))
                   << (j & 63);
  }
  map[m >> 6] |= uint64_t{1} << (m & 63);
}

// The 64 bits of the map from bit i on.
inline uint64_t MapWindow(const NeighbourMap& map, size_t i) {
  const size_t nShift = i & 63;
  const uint64_t nLow = map[i >> 6] >> nShift;
  return nShift == 0 ? nLow : nLow | map[(i >> 6) + 1] << (64 - nShift);
}

// Writes the runs that cover the m pixels of pLine into pOut, whose buffer
// ends at pOutEnd; returns the bytes written.
template <uint32_t kBytes>
size_t EncodeMappedPixels(const unsigned char* pLine, size_t m, uint32_t nBytes,
                          unsigned char* pOut, const unsigned char* pOutEnd) {
  NeighbourMap map;
  MapEqualNeighbours<kBytes>(pLine, m, nBytes, map);
  const size_t nPixelBytes = PixelBytes<kBytes>(nBytes);
  const unsigned char* pLineEnd = pLine + m * nPixelBytes;
  unsigned char* p = pOut;
  size_t i = 0;
  while (i < m) {
    const uint64_t w = MapWindow(map, i);
    const bool bRepeat = (w & 1) != 0;
    // A repeat run holds pixel i and the nOnes pixels after it. A literal run
    // ends before the first later pixel that equals its successor, or at the
    // stop mark, nZeros + 1 pixels on.
    size_t nOnes = static_cast<size_t>(std::countr_one(w));
    size_t nZeros = static_cast<size_t>(std::countr_zero(w >> 1 | uint64_t{1} << 63));
    if (nOnes == 64 || nZeros == 63) [[unlikely]] {
      const uint64_t w2 = MapWindow(map, i + 64);
      if (nOnes == 64) nOnes += static_cast<size_t>(std::countr_one(w2));
      if (nZeros == 63) nZeros += static_cast<size_t>(std::countr_zero(w2));
    }
    const size_t nRun = std::min(bRepeat ? nOnes + 1 : nZeros + 1, kMaxRunPixels);
    const size_t nRunBytes = bRepeat ? nPixelBytes : nRun * nPixelBytes;
    // A single pixel goes out as a repeat run of one: the byte 128 never appears.
    *p++ = static_cast<unsigned char>(bRepeat || nRun == 1 ? nRun - 1 : 257 - nRun);
    const unsigned char* pRun = pLine + i * nPixelBytes;
    if (nRunBytes <= 16 && pLineEnd - pRun >= 16 && pOutEnd - p >= 16) {
      memcpy(p, pRun, 16);  // one fixed-size move; the bytes after the run are overwritten later
    } else {
      memcpy(p, pRun, nRunBytes);
    }
    p += nRunBytes;
    i += nRun;
  }
  return static_cast<size_t>(p - pOut);
}

// Pixel-by-pixel encoder for lines longer than the bit map.
template <uint32_t kBytes>
size_t EncodeLongLine(const unsigned char* pLine, size_t m, uint32_t nBytes, unsigned char* pOut) {
  const size_t nPixelBytes = PixelBytes<kBytes>(nBytes);
  auto Equal = [&](size_t a, size_t b) {
    return PixelsEqual<kBytes>(pLine + a * nPixelBytes, pLine + b * nPixelBytes, nBytes);
  };
  unsigned char* p = pOut;
  size_t i = 0;
  while (i < m) {
    size_t nRun = 1;
    const bool bRepeat = i + 1 < m && Equal(i, i + 1);
    if (bRepeat) {
      while (nRun < kMaxRunPixels && i + nRun < m && Equal(i, i + nRun)) ++nRun;
    } else {
      for (size_t j = i + 1; nRun < kMaxRunPixels && j < m; ++j, ++nRun) {
        if (j + 1 < m && Equal(j, j + 1)) break;
      }
    }
    const size_t nRunBytes = bRepeat ? nPixelBytes : nRun * nPixelBytes;
    *p++ = static_cast<unsigned char>(bRepeat || nRun == 1 ? nRun - 1 : 257 - nRun);
    memcpy(p, pLine + i * nPixelBytes, nRunBytes);
    p += nRunBytes;
    i += nRun;
  }
  return static_cast<size_t>(p - pOut);
}

template <uint32_t kBytes>
size_t EncodePixels(const unsigned char* pLine, size_t m, uint32_t nBytes, unsigned char* pOut,
                    const unsigned char* pOutEnd) {
  if (m > kMaxMapPixels) return EncodeLongLine<kBytes>(pLine, m, nBytes, pOut);
  return EncodeMappedPixels<kBytes>(pLine, m, nBytes, pOut, pOutEnd);
}

// Makes room for nNeeded bytes; the buffer is left alone when that fails.
bool ReserveOutput(LineEncoder* pEncoder, size_t nNeeded) {
  if (pEncoder->nOutputSize >= nNeeded) return true;
  auto* pNew = new (std::nothrow) unsigned char[nNeeded];
  if (pNew == nullptr) return false;
  delete[] pEncoder->pOutput;
  pEncoder->pOutput = pNew;
  pEncoder->nOutputSize = nNeeded;
  return true;
}

// The three products of the grey formula for every byte value. A product of
// two doubles is rounded the same way at compile time as at run time, so
// adding the table entries in the formula's order gives the formula's sum.
struct GrayProducts {
  std::array<double, 256> adBlue;
  std::array<double, 256> adGreen;
  std::array<double, 256> adRed;
};

constexpr GrayProducts MakeGrayProducts() {
  GrayProducts stTables{};
  for (int n = 0; n < 256; ++n) {
    stTables.adBlue[n] = 0.11 * n;
    stTables.adGreen[n] = 0.59 * n;
    stTables.adRed[n] = 0.3 * n;
  }
  return stTables;
}
constexpr GrayProducts kGrayProducts = MakeGrayProducts();

}  // namespace

int64_t EncodeLine(LineEncoder* pEncoder, const unsigned char* pLine) {
  const size_t nNeeded = std::max(kMinOutputSize, 2 * static_cast<size_t>(pEncoder->nLineBytes));
  if (!ReserveOutput(pEncoder, nNeeded)) return -1;

  unsigned char* pOut = pEncoder->pOutput;
  const unsigned char* pOutEnd = pOut + pEncoder->nOutputSize;
  pOut[0] = static_cast<unsigned char>(static_cast<uint32_t>(pEncoder->nLineRepeat) - 1u);
  const uint32_t nBytes = pEncoder->nBytesPerPixel;
  const size_t nPixels = nBytes != 0 ? pEncoder->nLineBytes / nBytes : 0;
  size_t nEncoded = 0;
  switch (nBytes) {
    case 1:
      nEncoded = EncodePixels<1>(pLine, nPixels, 1, pOut + 1, pOutEnd);
      break;
    case 3:
      nEncoded = EncodePixels<3>(pLine, nPixels, 3, pOut + 1, pOutEnd);
      break;
    default:
      nEncoded = EncodePixels<0>(pLine, nPixels, nBytes, pOut + 1, pOutEnd);
      break;
  }
  return static_cast<int64_t>(1 + nEncoded);
}

void FreeLineEncoder(LineEncoder* pEncoder) {
  delete[] pEncoder->pOutput;
  pEncoder->pOutput = nullptr;
  pEncoder->nOutputSize = 0;
}

void RgbToGray(unsigned char* pGray, const unsigned char* pRgb, int16_t nPixels) {
  const GrayProducts& t = kGrayProducts;
  for (int16_t i = 0; i < nPixels; ++i) {
    const unsigned char* pPixel = pRgb + 3 * static_cast<size_t>(i);
    // The printer's grey values come from this exact double arithmetic,
    // (int)(0.11 * B + 0.59 * G + 0.3 * R) summed in this order; an integer
    // shortcut differs for some inputs.
    const double dGray = (t.adBlue[pPixel[2]] + t.adGreen[pPixel[1]]) + t.adRed[pPixel[0]];
    pGray[i] = static_cast<unsigned char>(static_cast<int>(dGray));
  }
}
