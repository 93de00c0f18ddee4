// Page images: libcups decodes the lines that the strict walk has already
// accepted, and libpng stores them one row at a time, so no page is ever
// held whole in memory.
#include "page_images.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "cups_raster_source.h"
#include "png_file.h"

namespace {

bool MakeDirectory(const char* pszDirectory, std::string* pError) {
  if (mkdir(pszDirectory, 0777) == 0) return true;
  struct stat stInfo {};
  if (errno == EEXIST && stat(pszDirectory, &stInfo) == 0 && S_ISDIR(stInfo.st_mode)) return true;
  *pError = std::string("cannot create the directory ") + pszDirectory + ": " +
            std::strerror(errno == EEXIST ? ENOTDIR : errno);
  return false;
}

// The image layout of a page: grey or colour, 8 bits per sample.
bool IsPngLayout(const PageHeaderFields& f, bool* pColour) {
  // Only 8 bits per sample can become a PNG here, and then sRGB must be 24 bits per pixel and
  // sGray 8. Since the walk already checked that bytes per line equal width x bits per pixel / 8,
  // each PNG row (width x 3 or width x 1 bytes) is exactly one page line.
  if (f.nBitsPerColor != 8) return false;
  *pColour = f.nColorSpace == kColorSpaceSrgb;
  if (*pColour) return f.nBitsPerPixel == 24;
  return f.nColorSpace == kColorSpaceSgray && f.nBitsPerPixel == 8;
}

// libcups's reading of the header must agree with the strict walk's fields, because the line
// buffer and the PNG size below come from the walk's fields, not from libcups.
bool SameGeometry(const cups_page_header2_t& stCups, const PageHeaderFields& f) {
  return stCups.cupsWidth == f.nWidth && stCups.cupsHeight == f.nHeight &&
         stCups.cupsBytesPerLine == f.nBytesPerLine;
}

bool WriteOnePage(std::span<const uint8_t> pageBytes, const PageReport& page,
                  const std::string& path, std::string* pError) {
  const PageHeaderFields& f = page.stFields;
  std::string where = "page " + std::to_string(page.nNumber);
  bool bColour = false;
  if (!IsPngLayout(f, &bColour)) {
    *pError = where + ": no PNG for " + ColorSpaceName(f.nColorSpace) + " with " +
              std::to_string(f.nBitsPerPixel) + " bits per pixel";
    return false;
  }
  CupsRasterSource source(pageBytes);
  cups_page_header2_t stCups{};
  if (!source.ReadHeader(&stCups) || !SameGeometry(stCups, f)) {
    *pError = where + ": libcups does not read the page header";
    return false;
  }
  PngFile png;
  if (!png.Open(path.c_str(), f.nWidth, f.nHeight, bColour, pError)) return false;
  // One buffer is reused for every line; for example, an sRGB page 2480 pixels wide needs 7440
  // bytes.
  std::vector<uint8_t> line(f.nBytesPerLine);
  for (uint32_t y = 0; y < f.nHeight; ++y) {
    // One ReadLine runs per image row, nHeight times in all; on any failure the PngFile destructor
    // closes the unfinished file.
    if (!source.ReadLine(line.data(), f.nBytesPerLine)) {
      *pError = where + ": libcups cannot decode line " + std::to_string(y + 1);
      return false;
    }
    if (!png.WriteRow(line.data(), pError)) return false;
  }
  return png.Finish(pError);
}

}  // namespace

std::string PageImageName(int nPageNumber) {
  char szName[32];
  // %03d pads to at least three digits: page 7 gives "page-007.png" and page 1234 gives
  // "page-1234.png"; 32 bytes hold any int.
  std::snprintf(szName, sizeof szName, "page-%03d.png", nPageNumber);
  return szName;
}

bool WritePageImages(std::span<const uint8_t> job, const std::vector<PageReport>& pages,
                     const char* pszDirectory, std::vector<PageImage>* pImages,
                     std::string* pError) {
  if (!MakeDirectory(pszDirectory, pError)) return false;
  for (const PageReport& page : pages) {
    // The walk lists complete pages first and at most one cut-short page last, so this skips only
    // that final partial page.
    if (!page.bComplete) break;
    PageImage stImage{page.nNumber, {}};
    // A zero width or height gives an entry with an empty path and no file.
    if (page.stFields.nWidth > 0 && page.stFields.nHeight > 0) {
      stImage.path = std::string(pszDirectory) + "/" + PageImageName(page.nNumber);
      // This covers the header and the line data together; a complete page always has its full
      // header, so nHeaderBytes is kPageHeaderSize.
      auto pageBytes = job.subspan(page.nHeaderOffset, page.nHeaderBytes + page.nEncodedBytes);
      // This stops at the first failing page; the entries pushed for earlier pages stay in
      // *pImages.
      if (!WriteOnePage(pageBytes, page, stImage.path, pError)) return false;
    }
    pImages->push_back(stImage);
  }
  return true;
}
