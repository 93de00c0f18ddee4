// Deterministic synthetic page images for the benchmarks.
#pragma once

#include <cstddef>
#include <cstdint>

enum class PageKind {
  kText,   // mostly white, lines of black and coloured glyph strokes, a few colour blocks
  kPhoto,  // smooth colour gradients with fine grain
  kNoise,  // random bytes: the encoder's worst case
  kWhite,  // every byte 0xFF
};

// Parses "text", "photo", "noise" or "white"; false for anything else.
bool ParsePageKind(const char* pszName, PageKind* pKind);

// Fills pPixels (nWidth * nHeight RGB pixels, 3 bytes each, top line first)
// with page number nPage of the given kind. The same arguments always give
// the same bytes.
void FillPage(PageKind eKind, int nPage, int nWidth, int nHeight, unsigned char* pPixels);
