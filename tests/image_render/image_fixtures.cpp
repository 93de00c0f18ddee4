// Test images written with the libraries' own encoders.
#include "image_fixtures.h"

#include <jpeglib.h>
#include <png.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "pwg_page_header.h"

namespace imagetest {

using pwgtest::PutBigEndian32;

namespace {

// libpng's write callback: png_set_write_fn stores the string as the io pointer, so each block of
// encoded bytes is appended to the output in the order libpng produces it.
void AppendPng(png_structp pWrite, png_bytep pData, png_size_t nLength) {
  static_cast<std::string*>(png_get_io_ptr(pWrite))
      ->append(reinterpret_cast<char*>(pData), nLength);
}

// Nothing to flush, since every block is already in the string when AppendPng returns.
void FlushPng(png_structp) {}

// Chooses the colour type from bytes per pixel at 8 bits per sample, so the depth equals the
// channel count; any depth other than 1, 2 or 4, 3 included, gives RGB.
int PngColorType(int nDepth) {
  switch (nDepth) {
    case 1:
      return PNG_COLOR_TYPE_GRAY;
    case 2:
      return PNG_COLOR_TYPE_GRAY_ALPHA;
    case 4:
      return PNG_COLOR_TYPE_RGBA;
    default:
      return PNG_COLOR_TYPE_RGB;
  }
}

}  // namespace

// Each byte is the low 8 bits of a 32-bit xorshift state advanced by shifts of 13, 17 and 5, so
// the same seed always gives the same pixels.
std::vector<uint8_t> NoisePixels(int nWidth, int nHeight, int nDepth, unsigned nSeed) {
  std::vector<uint8_t> pixels(static_cast<size_t>(nWidth) * nHeight * nDepth);
  uint32_t nState = nSeed * 2654435761u + 1;
  for (uint8_t& nByte : pixels) {
    nState ^= nState << 13;
    nState ^= nState >> 17;
    nState ^= nState << 5;
    nByte = static_cast<uint8_t>(nState);
  }
  return pixels;
}

std::string MakePng(int nWidth, int nHeight, int nDepth, const std::vector<uint8_t>& pixels,
                    int nPpi) {
  std::string strPng;
  png_structp pWrite = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop pInfo = png_create_info_struct(pWrite);
  // libpng reports errors by longjmp back to this point, which frees both structs and turns the
  // error into an exception; it is set before any call that can fail.
  if (setjmp(png_jmpbuf(pWrite)) != 0) {
    png_destroy_write_struct(&pWrite, &pInfo);
    throw std::runtime_error("libpng could not write the test image");
  }
  // Output goes to strPng instead of a FILE; this must come before png_write_info.
  png_set_write_fn(pWrite, &strPng, AppendPng, FlushPng);
  png_set_IHDR(pWrite, pInfo, static_cast<png_uint_32>(nWidth), static_cast<png_uint_32>(nHeight),
               8, PngColorType(nDepth), PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (nPpi > 0) {
    // Pixels per metre, as PAPPL reads them back to pixels per inch.
    const png_uint_32 nPerMetre = static_cast<png_uint_32>(nPpi / 0.0254 + 0.5);
    // For example 300 ppi gives 300 / 0.0254 + 0.5 = 11811.5, truncated to 11811 per metre on both
    // axes.
    png_set_pHYs(pWrite, pInfo, nPerMetre, nPerMetre, PNG_RESOLUTION_METER);
  }
  png_write_info(pWrite, pInfo);
  // Rows are packed with no padding, row y starting at y * nWidth * nDepth, so pixels must hold
  // nHeight such rows.
  const size_t nRowBytes = static_cast<size_t>(nWidth) * nDepth;
  for (int y = 0; y < nHeight; ++y) {
    png_write_row(pWrite, const_cast<png_bytep>(pixels.data() + nRowBytes * y));
  }
  png_write_end(pWrite, pInfo);
  png_destroy_write_struct(&pWrite, &pInfo);
  return strPng;
}

std::string MakeJpeg(int nWidth, int nHeight, int nDepth, const std::vector<uint8_t>& pixels,
                     int nQuality, int nDpi) {
  jpeg_compress_struct info = {};
  jpeg_error_mgr errors = {};
  info.err = jpeg_std_error(&errors);  // errors end the test program
  jpeg_create_compress(&info);
  unsigned char* pOut = nullptr;
  unsigned long nOut = 0;
  // libjpeg allocates the output buffer itself and sets pOut and nOut when compression finishes;
  // the buffer is released with std::free below.
  jpeg_mem_dest(&info, &pOut, &nOut);
  info.image_width = static_cast<JDIMENSION>(nWidth);
  info.image_height = static_cast<JDIMENSION>(nHeight);
  info.input_components = nDepth;
  // Set before jpeg_set_defaults, which picks the file's colour space from in_color_space; any
  // depth but 1 is taken as RGB.
  info.in_color_space = nDepth == 1 ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, nQuality, TRUE);
  if (nDpi > 0) {
    // Unit 1 means dots per inch; this comes after jpeg_set_defaults, which would reset the
    // density fields.
    info.density_unit = 1;
    info.X_density = info.Y_density = static_cast<UINT16>(nDpi);
  }
  jpeg_start_compress(&info, TRUE);
  const size_t nRowBytes = static_cast<size_t>(nWidth) * nDepth;
  // jpeg_write_scanlines advances next_scanline, one row per call here, so each row is read at
  // next_scanline * nWidth * nDepth.
  while (info.next_scanline < info.image_height) {
    JSAMPROW pRow = const_cast<JSAMPROW>(pixels.data() + nRowBytes * info.next_scanline);
    jpeg_write_scanlines(&info, &pRow, 1);
  }
  jpeg_finish_compress(&info);
  std::string strJpeg(reinterpret_cast<char*>(pOut), nOut);
  jpeg_destroy_compress(&info);
  std::free(pOut);
  return strJpeg;
}

std::string WithPngSize(std::string strPng, uint32_t nWidth, uint32_t nHeight) {
  // Signature (8), IHDR length (4), "IHDR" (4), width, height, 5 more bytes, CRC.
  constexpr size_t kType = 12;
  // Width sits at 16 and height at 20, after the 8-byte signature and IHDR's length and type; 13
  // data bytes put the CRC at 29. PNG requires IHDR to be the first chunk.
  constexpr size_t kData = 16;
  constexpr size_t kCrc = kData + 13;
  PutBigEndian32(&strPng, kData, nWidth);
  PutBigEndian32(&strPng, kData + 4, nHeight);
  // The CRC covers the 4 type bytes and 13 data bytes, 17 bytes from offset 12; crc32(0, nullptr,
  // 0) is zlib's starting value.
  const uLong nCrc =
      crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(strPng.data() + kType), 17);
  PutBigEndian32(&strPng, kCrc, static_cast<uint32_t>(nCrc));
  return strPng;
}

std::string WithJpegSize(std::string strJpeg, uint16_t nWidth, uint16_t nHeight) {
  // Markers after SOI: FF xx, a 2-byte length; SOF0 to SOF2 hold the
  // precision, then height and width.
  size_t nAt = 2;
  // Each segment is FF, a marker byte and a big-endian length that counts itself but not the
  // marker; nAt + 9 < size keeps bytes up to nAt + 8 readable, and a byte other than FF ends the
  // walk.
  while (nAt + 9 < strJpeg.size() && static_cast<uint8_t>(strJpeg[nAt]) == 0xFF) {
    const uint8_t nMarker = static_cast<uint8_t>(strJpeg[nAt + 1]);
    // In SOF0 to SOF2 the precision is at nAt + 4, then height at 5 to 6 and width at 7 to 8, both
    // big-endian.
    if (nMarker >= 0xC0 && nMarker <= 0xC2) {
      strJpeg[nAt + 5] = static_cast<char>(nHeight >> 8);
      strJpeg[nAt + 6] = static_cast<char>(nHeight);
      strJpeg[nAt + 7] = static_cast<char>(nWidth >> 8);
      strJpeg[nAt + 8] = static_cast<char>(nWidth);
      return strJpeg;
    }
    // For a JFIF APP0 segment of length 16, the next marker is at 2 + 2 + 16 = 20.
    nAt +=
        2 + (static_cast<uint8_t>(strJpeg[nAt + 2]) << 8) + static_cast<uint8_t>(strJpeg[nAt + 3]);
  }
  throw std::runtime_error("no frame header in the test JPEG");
}

std::string PwgHeader(uint32_t nWidth, uint32_t nHeight, uint32_t nBitsPerPixel,
                      uint32_t nBytesPerLine, uint32_t nColorSpace, uint32_t nDpi) {
  pwgtest::PwgHeaderFields stFields;
  stFields.nWidth = nWidth;
  stFields.nHeight = nHeight;
  stFields.nBitsPerColor = 8;
  stFields.nBitsPerPixel = nBitsPerPixel;
  stFields.nBytesPerLine = nBytesPerLine;
  stFields.nColorSpace = nColorSpace;
  // 24 bits per pixel gives 3 colours and 8 gives 1, matching the fixed 8 bits per colour.
  stFields.nNumColors = nBitsPerPixel / 8;
  stFields.nResolution = nDpi;
  return pwgtest::PwgPageHeader(stFields);
}

}  // namespace imagetest
