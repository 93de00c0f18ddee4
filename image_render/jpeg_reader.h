// JPEG images decoded with libjpeg.
#pragma once

#include <cstdio>

#include "decoded_image.h"

// Decodes the JPEG image of pFile (at its start) into *pImage: grey images
// as grey, every other as RGB; the resolution from its JFIF density. The
// size is checked against the limits before the pixels are allocated, and
// libjpeg's own buffers are held to the memory limit. A file that ends
// before its image does is damaged.
DecodeResult ReadJpegImage(FILE* pFile, const ImageLimits& limits, DecodedImage* pImage);
