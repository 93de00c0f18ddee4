// PNG images decoded with libpng.
#pragma once

#include <cstdio>

#include "decoded_image.h"

// Decodes the PNG image of pFile (at its start) into *pImage: grey images
// as grey, every other as RGB, 16 bits scaled to 8, palettes expanded,
// transparency laid over white; the resolution from its pHYs chunk. The
// size is checked against the limits before the pixels are allocated. A
// file that ends before its image does is damaged; the reading ends there.
DecodeResult ReadPngImage(FILE* pFile, const ImageLimits& limits, DecodedImage* pImage);
