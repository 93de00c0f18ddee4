// The image renderer's command line: the image, the page it is placed on
// as PAPPL's print options describe it, the page written, and the limits.
#pragma once

#include <string>

#include "decoded_image.h"
#include "image_placement.h"

enum class ImageFormat { kJpeg, kPng };

struct RenderRequest {
  ImageFormat eFormat = ImageFormat::kJpeg;
  int nPageWidth = 0;  // the PPM page written, in pixels
  int nPageHeight = 0;
  ImageCanvas canvas;  // where the image is placed (cut or completed to the page)
  ImageLimits limits;
  std::string strImage;
};

// The usage line.
extern const char kRenderUsage[];

// Reads the arguments after the program name. False with the reason in
// *pstrError when one is missing, unknown or out of its range.
bool ParseRenderRequest(int argc, const char* const argv[], RenderRequest* pRequest,
                        std::string* pstrError);
