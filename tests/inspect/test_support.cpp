/*
 * Runs a program through pwgtest::RunProgram with standard input taken from a path, and reads a
 * PNG back with libpng's simplified API as packed 8-bit grey or RGB rows.
 */
#include "test_support.h"

#include <png.h>

RunResult RunCommandLine(const std::vector<std::string>& argv, const std::string& stdinPath) {
  pwgtest::RunRequest request;
  request.sExecPath = argv.at(0);
  request.vArgs = argv;
  request.eInput = pwgtest::InputMode::kPath;
  request.sInputPath = stdinPath;
  // A ten-minute limit.
  request.nTimeoutMs = 600000;
  return pwgtest::RunProgram(request);
}

bool ReadPng(const std::string& path, PngImage* pImage) {
  png_image stImage{};
  stImage.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&stImage, path.c_str())) return false;
  bool bColour = (stImage.format & PNG_FORMAT_FLAG_COLOR) != 0;
  // libpng converts whatever the file holds to the requested 8-bit format, so 3 or 1 channels
  // always match the layout asked for.
  stImage.format = bColour ? PNG_FORMAT_RGB : PNG_FORMAT_GRAY;
  pImage->nWidth = stImage.width;
  pImage->nHeight = stImage.height;
  pImage->nChannels = bColour ? 3 : 1;
  pImage->pixels.resize(PNG_IMAGE_SIZE(stImage));
  // Row stride 0 lets libpng pack the rows with no padding.
  if (!png_image_finish_read(&stImage, nullptr, pImage->pixels.data(), 0, nullptr)) {
    png_image_free(&stImage);
    return false;
  }
  return true;
}
