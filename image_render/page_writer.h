// The one page the image renderer writes: a PPM page of the job's page
// image size, the placed image drawn on it.
#pragma once

#include <cstdint>
#include <vector>

#include "image_placement.h"

// Writes the page to nFd: PPM header, then nPageHeight rows of nPageWidth
// RGB pixels; the canvas rows are cut or completed with white to that
// width, and rows below the canvas are white. False when the output fails.
bool WritePlacedPage(int nFd, int nPageWidth, int nPageHeight, int64_t nCanvasWidth,
                     int64_t nCanvasHeight, ImagePlacement* pPlacement,
                     const std::vector<uint8_t>& pixels, bool bSmooth);
