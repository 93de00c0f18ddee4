// libjpeg's decompressor with its errors brought back here (setjmp) and its
// warnings watched for the end of data.
#include "jpeg_reader.h"

#include <setjmp.h>

// jpeglib.h needs the standard types first.
#include <jerror.h>
#include <jpeglib.h>

namespace {

// The decompressor and its error handling. Declared before the setjmp
// point, so that a jump back never skips a destructor.
struct JpegSession {
  jpeg_decompress_struct info = {};
  jpeg_error_mgr errors = {};
  jmp_buf jump = {};
  char acMessage[JMSG_LENGTH_MAX] = {};
  bool bCreated = false;
  bool bEndedEarly = false;  // libjpeg met the end of the file inside the image

  ~JpegSession() {
    if (bCreated) jpeg_destroy_decompress(&info);
  }
};

JpegSession* SessionOf(j_common_ptr pInfo) {
  return reinterpret_cast<JpegSession*>(pInfo->client_data);
}

// libjpeg's error exit: keeps the message and jumps back to the reader.
[[noreturn]] void JpegError(j_common_ptr pInfo) {
  JpegSession* pSession = SessionOf(pInfo);
  pInfo->err->format_message(pInfo, pSession->acMessage);
  longjmp(pSession->jump, 1);
}

// libjpeg's messages: warnings are dropped, but the end of the data inside
// the image (libjpeg pads the rest with grey) is noted.
void JpegMessage(j_common_ptr pInfo, int nLevel) {
  if (nLevel < 0 && pInfo->err->msg_code == JWRN_JPEG_EOF) SessionOf(pInfo)->bEndedEarly = true;
}

int JpegPpi(const jpeg_decompress_struct& info) {
  int nX = 0;
  int nY = 0;
  if (info.density_unit == 1) {  // dots per inch
    nX = info.X_density;
    nY = info.Y_density;
  } else if (info.density_unit == 2) {  // dots per centimetre
    nX = info.X_density * 254 / 100;
    nY = info.Y_density * 254 / 100;
  }
  // A resolution that differs across and down says nothing usable.
  return nX == nY ? nX : 0;
}

// Decodes every row into the image. A libjpeg error jumps back to the
// caller's setjmp.
void DecodeRows(JpegSession* pSession, DecodedImage* pImage) {
  jpeg_decompress_struct& info = pSession->info;
  jpeg_start_decompress(&info);
  const size_t nRowBytes = static_cast<size_t>(info.output_width) * info.output_components;
  while (info.output_scanline < info.output_height) {
    JSAMPROW pRow = pImage->pixels.data() + nRowBytes * info.output_scanline;
    jpeg_read_scanlines(&info, &pRow, 1);
  }
  jpeg_finish_decompress(&info);
}

// Reads the header, checks the size and decodes the image. Runs between
// the setjmp and any jump back: no object here needs a destructor.
void Decode(JpegSession* pSession, FILE* pFile, const ImageLimits& limits, DecodedImage* pImage,
            DecodeResult* pResult) {
  jpeg_decompress_struct& info = pSession->info;
  jpeg_create_decompress(&info);
  pSession->bCreated = true;
  // Whole-image buffers libjpeg would need beyond this fail instead.
  info.mem->max_memory_to_use = static_cast<long>(limits.nMaxMemory);
  jpeg_stdio_src(&info, pFile);
  jpeg_read_header(&info, TRUE);
  info.out_color_space = info.num_components == 1 ? JCS_GRAYSCALE : JCS_RGB;
  info.quantize_colors = FALSE;
  jpeg_calc_output_dimensions(&info);
  // A progressive image keeps its coefficients, 2 bytes a sample, besides.
  const uint64_t nComponents = static_cast<uint64_t>(info.num_components);
  const uint64_t nPerPixel = static_cast<uint64_t>(info.output_components) +
                             (jpeg_has_multiple_scans(&info) ? 2 * nComponents : 0);
  *pResult = CheckImageSize(info.output_width, info.output_height, nPerPixel, 0, limits);
  if (pResult->eStatus != DecodeStatus::kDecoded) return;
  pImage->nWidth = static_cast<int>(info.output_width);
  pImage->nHeight = static_cast<int>(info.output_height);
  pImage->nDepth = info.output_components;
  pImage->nPpi = JpegPpi(info);
  pImage->pixels.assign(static_cast<size_t>(info.output_width) * info.output_height *
                            static_cast<size_t>(info.output_components),
                        0xFF);
  DecodeRows(pSession, pImage);
  if (pSession->bEndedEarly) *pResult = {DecodeStatus::kDamaged, "The JPEG image is cut short"};
}

}  // namespace

DecodeResult ReadJpegImage(FILE* pFile, const ImageLimits& limits, DecodedImage* pImage) {
  JpegSession session;
  session.info.err = jpeg_std_error(&session.errors);
  session.errors.error_exit = JpegError;
  session.errors.emit_message = JpegMessage;
  session.info.client_data = &session;
  DecodeResult result;
  if (setjmp(session.jump) != 0) {
    result = {DecodeStatus::kDamaged,
              std::string("The JPEG image cannot be read: ") + session.acMessage};
    return result;
  }
  Decode(&session, pFile, limits, pImage, &result);
  return result;
}
