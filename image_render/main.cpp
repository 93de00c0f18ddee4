// vximagerender: a JPEG or PNG image placed on a page as PAPPL places it,
// written as one PPM page ("P6") on standard output. vxprinter runs it for
// every JPEG and PNG document, in a process of its own under processor and
// memory limits, so that a decoder fault or a hostile image costs a job
// and never the server. The image's size is checked against the limits
// before its pixels are allocated.
//
// Exit status: 0 when the page was written; 1 when the image cannot be read
// (damaged, cut short, not of its format) or the page not written; 2 for a
// wrong command line; 3 when the image exceeds the image size or memory
// limit. An "ERROR: " line on standard error says why.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <new>

#include "file_handle.h"
#include "jpeg_reader.h"
#include "page_writer.h"
#include "png_reader.h"
#include "render_request.h"

namespace {

constexpr int kPageWritten = 0;
constexpr int kUnreadable = 1;
constexpr int kUsage = 2;
constexpr int kOverLimit = 3;

int Fail(int nStatus, const std::string& strWhy) {
  std::fprintf(stderr, "ERROR: %s\n", strWhy.c_str());
  return nStatus;
}

int Render(const RenderRequest& request) {
  FileHandle file(std::fopen(request.strImage.c_str(), "rb"));
  if (!file) return Fail(kUnreadable, "Cannot open the image");
  DecodedImage image;
  const bool bJpeg = request.eFormat == ImageFormat::kJpeg;
  const DecodeResult result = bJpeg ? ReadJpegImage(file.get(), request.limits, &image)
                                    : ReadPngImage(file.get(), request.limits, &image);
  if (result.eStatus != DecodeStatus::kDecoded) {
    return Fail(result.eStatus == DecodeStatus::kTooLarge ? kOverLimit : kUnreadable,
                result.strMessage);
  }
  file.reset();
  ImagePlacement placement;
  if (!placement.Place(request.canvas, {image.nWidth, image.nHeight, image.nDepth, image.nPpi})) {
    return Fail(kUnreadable, "The page has no room for the image");
  }
  // PAPPL smooths JPEG images only.
  if (!WritePlacedPage(STDOUT_FILENO, request.nPageWidth, request.nPageHeight,
                       request.canvas.nWidth, request.canvas.nHeight, &placement, image.pixels,
                       bJpeg)) {
    return Fail(kUnreadable, "Cannot write the page");
  }
  return kPageWritten;
}

}  // namespace

int main(int argc, char* argv[]) {
  // A reader that goes away ends the page with a failed write, not a signal.
  signal(SIGPIPE, SIG_IGN);
  RenderRequest request;
  std::string strError;
  if (!ParseRenderRequest(argc - 1, argv + 1, &request, &strError)) {
    std::fprintf(stderr, "vximagerender: %s\n%s", strError.c_str(), kRenderUsage);
    return kUsage;
  }
  try {
    return Render(request);
  } catch (const std::bad_alloc&) {
    return Fail(kOverLimit, "The image needs more than " +
                                std::to_string(request.limits.nMaxMemory >> 20) + " MiB of memory");
  }
}
