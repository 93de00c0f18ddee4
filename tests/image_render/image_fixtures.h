// Small images made in memory for the tests: PNG with libpng, JPEG with
// libjpeg, noise and gradients, and the same files with another declared
// size or cut short.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace imagetest {

// nWidth x nHeight pixels of nDepth bytes (1 grey, 3 RGB) of pseudo-random
// values from nSeed (noise compresses badly, so a cut lands inside the
// image data).
std::vector<uint8_t> NoisePixels(int nWidth, int nHeight, int nDepth, unsigned nSeed);

// A PNG file of the pixels: nDepth 1 (grey), 2 (grey + alpha), 3 (RGB) or 4
// (RGBA), 8 bits per sample; with a pHYs chunk of nPpi pixels per inch
// when nPpi > 0.
std::string MakePng(int nWidth, int nHeight, int nDepth, const std::vector<uint8_t>& pixels,
                    int nPpi = 0);

// A baseline JPEG file of the pixels (nDepth 1 or 3) at the quality, with a
// JFIF density of nDpi dots per inch when nDpi > 0.
std::string MakeJpeg(int nWidth, int nHeight, int nDepth, const std::vector<uint8_t>& pixels,
                     int nQuality = 90, int nDpi = 0);

// The PNG with another size in its header (IHDR and its CRC rewritten):
// a file that declares more than it holds.
std::string WithPngSize(std::string strPng, uint32_t nWidth, uint32_t nHeight);

// The JPEG with another size in its frame header (the first SOFn marker).
std::string WithJpegSize(std::string strJpeg, uint16_t nWidth, uint16_t nHeight);

// A PWG Raster page header ("RaS2" excluded) with these fields; the rest
// zero: 8 bits per colour, chunked.
std::string PwgHeader(uint32_t nWidth, uint32_t nHeight, uint32_t nBitsPerPixel,
                      uint32_t nBytesPerLine, uint32_t nColorSpace, uint32_t nDpi);

}  // namespace imagetest
