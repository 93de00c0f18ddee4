// libpng's reader with its errors brought back here (setjmp). The reading
// stops at the first error: nothing after it reads the file again.
#include "png_reader.h"

#include <png.h>

#include <vector>

namespace {

// The reader and what a jump back needs. Declared before the setjmp point,
// so that a jump back never skips a destructor.
struct PngSession {
  png_structp pRead = nullptr;
  png_infop pInfo = nullptr;
  std::string strError;              // libpng's last error message
  std::vector<png_bytep> rowStarts;  // where each row goes

  ~PngSession() {
    if (pRead != nullptr)
      png_destroy_read_struct(&pRead, pInfo != nullptr ? &pInfo : nullptr, nullptr);
  }
};

void PngError(png_structp pRead, png_const_charp pszMessage) {
  static_cast<PngSession*>(png_get_error_ptr(pRead))->strError = pszMessage;
  png_longjmp(pRead, 1);
}

void PngWarning(png_structp, png_const_charp) {}

int PngPpi(png_structp pRead, png_infop pInfo) {
  const png_uint_32 nX = png_get_x_pixels_per_inch(pRead, pInfo);
  const png_uint_32 nY = png_get_y_pixels_per_inch(pRead, pInfo);
  // A resolution that differs across and down says nothing usable.
  return nX == nY && nX <= 1000000 ? static_cast<int>(nX) : 0;
}

// The transformations to 8-bit grey or RGB without transparency, as
// PAPPL's own PNG filter makes them.
void SetTransforms(png_structp pRead, png_infop pInfo) {
  if (png_get_valid(pRead, pInfo, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(pRead);
  if (png_get_bit_depth(pRead, pInfo) > 8) png_set_scale_16(pRead);
  if (png_get_bit_depth(pRead, pInfo) < 8) png_set_packing(pRead);
  if (png_get_color_type(pRead, pInfo) & PNG_COLOR_MASK_PALETTE) png_set_palette_to_rgb(pRead);
  png_color_16 stWhite = {};
  stWhite.red = stWhite.green = stWhite.blue = stWhite.gray = 65535;
  png_set_background(pRead, &stWhite, PNG_BACKGROUND_GAMMA_SCREEN, 0, 1);
  png_read_update_info(pRead, pInfo);
}

// Reads the header, checks the size and decodes the image. Runs between
// the setjmp and any jump back: no object here needs a destructor.
void Decode(PngSession* pSession, FILE* pFile, const ImageLimits& limits, DecodedImage* pImage,
            DecodeResult* pResult) {
  png_structp pRead = pSession->pRead;
  png_infop pInfo = pSession->pInfo;
  png_init_io(pRead, pFile);
#if defined(PNG_SKIP_sRGB_CHECK_PROFILE) && defined(PNG_SET_OPTION_SUPPORTED)
  png_set_option(pRead, PNG_SKIP_sRGB_CHECK_PROFILE, PNG_OPTION_ON);
#endif
  png_read_info(pRead, pInfo);
  const png_uint_32 nWidth = png_get_image_width(pRead, pInfo);
  const png_uint_32 nHeight = png_get_image_height(pRead, pInfo);
  const uint64_t nDepth = (png_get_color_type(pRead, pInfo) & PNG_COLOR_MASK_COLOR) ? 3 : 1;
  *pResult = CheckImageSize(nWidth, nHeight, nDepth, sizeof(png_bytep), limits);
  if (pResult->eStatus != DecodeStatus::kDecoded) return;
  SetTransforms(pRead, pInfo);
  const png_byte nChannels = png_get_channels(pRead, pInfo);
  if ((nChannels != 1 && nChannels != 3) ||
      png_get_rowbytes(pRead, pInfo) != static_cast<size_t>(nWidth) * nChannels) {
    *pResult = {DecodeStatus::kDamaged, "The PNG image has a pixel layout that cannot be read"};
    return;
  }
  pImage->nWidth = static_cast<int>(nWidth);
  pImage->nHeight = static_cast<int>(nHeight);
  pImage->nDepth = nChannels;
  pImage->nPpi = PngPpi(pRead, pInfo);
  const size_t nRowBytes = static_cast<size_t>(nWidth) * nChannels;
  pImage->pixels.assign(nRowBytes * nHeight, 0xFF);
  pSession->rowStarts.resize(nHeight);
  for (png_uint_32 y = 0; y < nHeight; ++y) {
    pSession->rowStarts[y] = pImage->pixels.data() + nRowBytes * y;
  }
  png_read_image(pRead, pSession->rowStarts.data());
}

}  // namespace

DecodeResult ReadPngImage(FILE* pFile, const ImageLimits& limits, DecodedImage* pImage) {
  PngSession session;
  session.pRead = png_create_read_struct(PNG_LIBPNG_VER_STRING, &session, PngError, PngWarning);
  if (session.pRead != nullptr) session.pInfo = png_create_info_struct(session.pRead);
  if (session.pInfo == nullptr) return {DecodeStatus::kTooLarge, "No memory for a PNG reader"};
  DecodeResult result;
  if (setjmp(png_jmpbuf(session.pRead)) != 0) {
    result = {DecodeStatus::kDamaged, "The PNG image cannot be read: " + session.strError};
    return result;
  }
  Decode(&session, pFile, limits, pImage, &result);
  return result;
}
