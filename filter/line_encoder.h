// The PWG Raster line encoder and the grey conversion.
#pragma once

#include <cstddef>
#include <cstdint>

// State of the line encoder, one per page body call.
struct LineEncoder {
  uint32_t nLineBytes;      // bytes in the line: pixels * nBytesPerPixel
  int32_t nLineRepeat;      // times the line is printed (the first byte is this - 1)
  uint32_t nBytesPerPixel;  // 3 colour, 1 grey
  unsigned char* pOutput;   // output buffer, nullptr until the first line
  size_t nOutputSize;       // capacity of pOutput
};

// Encodes one line into pOutput; the encoded length, or -1 when the output
// buffer cannot be allocated.
int64_t EncodeLine(LineEncoder* pEncoder, const unsigned char* pLine);

// Releases the encoder's output buffer (allocated by EncodeLine with new[]).
void FreeLineEncoder(LineEncoder* pEncoder);

// Converts nPixels RGB pixels to grey: (int)(0.11*B + 0.59*G + 0.3*R).
void RgbToGray(unsigned char* pGray, const unsigned char* pRgb, int16_t nPixels);
