// cups_pwg_writer: the libcups reference for the filter's raster output.
//
//   cups_pwg_writer [--gray] [INPUT]
//
// Reads raw PPM pages ("P6", back to back) from INPUT or standard input and
// writes them to standard output as PWG Raster through libcups' own writer
// (cupsRasterOpenIO in CUPS_RASTER_WRITE_PWG mode, cupsRasterWritePixels one
// line at a time), with the page header fields the filter uses: sRGB 24 bit,
// or sGray 8 bit with grey = (int)(0.11*B + 0.59*G + 0.3*R) in double.
#include <cups/raster.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int kResolution = 300;
constexpr int kMaxToken = 32;

struct FileCloser {
  void operator()(FILE* pFile) const {
    if (pFile != nullptr && pFile != stdin) std::fclose(pFile);
  }
};

struct RasterCloser {
  void operator()(cups_raster_t* pRaster) const { cupsRasterClose(pRaster); }
};

struct PpmHeader {
  int nWidth;
  int nHeight;
  int nMaxValue;
};

// libcups output callback: writes the whole block to standard output.
ssize_t WriteToStdout(void* /*pContext*/, unsigned char* pBuffer, size_t nLength) {
  size_t nDone = 0;
  while (nDone < nLength) {
    const ssize_t n = write(STDOUT_FILENO, pBuffer + nDone, nLength - nDone);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return -1;
    nDone += static_cast<size_t>(n);
  }
  return static_cast<ssize_t>(nLength);
}

// Reads one PPM header token (white space and comments before it skipped).
// False at the end of the input or for an over-long token.
bool ReadToken(FILE* pInput, char (&szToken)[kMaxToken], bool* pbAnyByte) {
  int c = std::getc(pInput);
  while (c != EOF && (c == '#' || std::strchr(" \t\n\v\f\r", c) != nullptr)) {
    *pbAnyByte = true;
    if (c == '#') {
      while (c != EOF && c != '\n' && c != '\r') c = std::getc(pInput);
    }
    c = std::getc(pInput);
  }
  size_t n = 0;
  while (c != EOF && std::strchr(" \t\n\v\f\r#", c) == nullptr) {
    *pbAnyByte = true;
    if (n + 1 >= sizeof(szToken)) return false;
    szToken[n++] = static_cast<char>(c);
    c = std::getc(pInput);
  }
  szToken[n] = '\0';
  // The one white-space byte after the last token belongs to the header.
  if (c == '#') std::ungetc(c, pInput);
  return n > 0;
}

// 0 for a header, 1 at the end of the input, -1 when malformed.
int ReadPpmHeader(FILE* pInput, PpmHeader* pHeader) {
  char szToken[kMaxToken];
  bool bAnyByte = false;
  if (!ReadToken(pInput, szToken, &bAnyByte)) return bAnyByte ? -1 : 1;
  if (std::strcmp(szToken, "P6") != 0) return -1;
  int anValue[3];
  for (int& nValue : anValue) {
    if (!ReadToken(pInput, szToken, &bAnyByte)) return -1;
    nValue = std::atoi(szToken);
  }
  *pHeader = {anValue[0], anValue[1], anValue[2]};
  return (pHeader->nWidth > 0 && pHeader->nHeight > 0 && pHeader->nMaxValue == 255) ? 0 : -1;
}

cups_page_header2_t MakePageHeader(const PpmHeader& stPpm, bool bGray) {
  cups_page_header2_t stHeader;
  std::memset(&stHeader, 0, sizeof(stHeader));
  std::strcpy(stHeader.MediaType, "auto");
  stHeader.HWResolution[0] = kResolution;
  stHeader.HWResolution[1] = kResolution;
  stHeader.PageSize[0] = static_cast<unsigned>((stPpm.nWidth * 72 + kResolution / 2) / kResolution);
  stHeader.PageSize[1] =
      static_cast<unsigned>((stPpm.nHeight * 72 + kResolution / 2) / kResolution);
  stHeader.cupsWidth = static_cast<unsigned>(stPpm.nWidth);
  stHeader.cupsHeight = static_cast<unsigned>(stPpm.nHeight);
  stHeader.cupsBitsPerColor = 8;
  stHeader.cupsBitsPerPixel = bGray ? 8 : 24;
  stHeader.cupsBytesPerLine = static_cast<unsigned>(stPpm.nWidth) * (bGray ? 1 : 3);
  stHeader.cupsColorOrder = CUPS_ORDER_CHUNKED;
  stHeader.cupsColorSpace = bGray ? CUPS_CSPACE_SW : CUPS_CSPACE_SRGB;
  stHeader.cupsNumColors = bGray ? 1 : 3;
  return stHeader;
}

void ConvertToGray(unsigned char* pGray, const unsigned char* pRgb, int nPixels) {
  for (int i = 0; i < nPixels; ++i, pRgb += 3) {
    const double dSum = 0.11 * pRgb[2] + 0.59 * pRgb[1];
    pGray[i] = static_cast<unsigned char>(static_cast<int>(dSum + 0.3 * pRgb[0]));
  }
}

// Writes one page: header, then every line through cupsRasterWritePixels.
bool WritePage(cups_raster_t* pRaster, const PpmHeader& stPpm, const unsigned char* pPixels,
               bool bGray, std::vector<unsigned char>& aGrayLine) {
  cups_page_header2_t stHeader = MakePageHeader(stPpm, bGray);
  if (!cupsRasterWriteHeader2(pRaster, &stHeader)) return false;
  const size_t nStride = static_cast<size_t>(stPpm.nWidth) * 3;
  for (int y = 0; y < stPpm.nHeight; ++y) {
    const unsigned char* pLine = pPixels + nStride * y;
    unsigned nWritten;
    if (bGray) {
      ConvertToGray(aGrayLine.data(), pLine, stPpm.nWidth);
      nWritten = cupsRasterWritePixels(pRaster, aGrayLine.data(), stHeader.cupsBytesPerLine);
    } else {
      nWritten = cupsRasterWritePixels(pRaster, const_cast<unsigned char*>(pLine),
                                       stHeader.cupsBytesPerLine);
    }
    if (nWritten != stHeader.cupsBytesPerLine) return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  bool bGray = false;
  const char* pszInput = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--gray") == 0) {
      bGray = true;
    } else if (pszInput == nullptr) {
      pszInput = argv[i];
    } else {
      std::fprintf(stderr, "usage: cups_pwg_writer [--gray] [INPUT]\n");
      return 2;
    }
  }
  std::unique_ptr<FILE, FileCloser> pInput(pszInput ? std::fopen(pszInput, "rb") : stdin);
  if (!pInput) {
    std::perror(pszInput);
    return 1;
  }
  std::unique_ptr<cups_raster_t, RasterCloser> pRaster(
      cupsRasterOpenIO(WriteToStdout, nullptr, CUPS_RASTER_WRITE_PWG));
  if (!pRaster) {
    std::fprintf(stderr, "cups_pwg_writer: cannot open the raster stream\n");
    return 1;
  }
  std::vector<unsigned char> aPixels;
  std::vector<unsigned char> aGrayLine;
  int nPages = 0;
  PpmHeader stPpm;
  int nResult;
  while ((nResult = ReadPpmHeader(pInput.get(), &stPpm)) == 0) {
    const size_t nBytes = static_cast<size_t>(stPpm.nWidth) * stPpm.nHeight * 3;
    aPixels.resize(nBytes);
    aGrayLine.resize(static_cast<size_t>(stPpm.nWidth));
    if (std::fread(aPixels.data(), 1, nBytes, pInput.get()) != nBytes) {
      std::fprintf(stderr, "cups_pwg_writer: page %d is cut off\n", nPages + 1);
      return 1;
    }
    if (!WritePage(pRaster.get(), stPpm, aPixels.data(), bGray, aGrayLine)) {
      std::fprintf(stderr, "cups_pwg_writer: writing page %d failed\n", nPages + 1);
      return 1;
    }
    ++nPages;
  }
  if (nResult < 0 || nPages == 0) {
    std::fprintf(stderr, "cups_pwg_writer: %s\n",
                 nResult < 0 ? "malformed PPM header" : "no pages");
    return 1;
  }
  return 0;
}
