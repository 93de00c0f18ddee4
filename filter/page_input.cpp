// Page image input: the PPM header parser, the page reader with its band
// buffer, and the spooling of the first copy for further uncollated copies.
//
// A page of an A4 job is 26 MB. The band buffer is therefore kept from one
// page copy to the next when its size does not change (a freed buffer waits
// as the spare), is asked to be backed by huge pages, and is zero-filled only
// where the page read leaves it unfilled: the pixels read cover the rest.
#include "page_input.h"

#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "copy_spool.h"
#include "input_stream.h"
#include "job_run.h"

namespace {

// The header parser's token: up to 70 characters and the terminator.
constexpr size_t kTokenSize = 71;
constexpr int kPpmFieldCount = 4;

constexpr char kReadPixelsFailed[] = "ERROR:   Reading pixels failed\n";
constexpr char kSpoolWriteFailed[] =
    "ERROR: Writing raster data to temporary file failed,just ONE copy will be printed!\n";
constexpr char kSpoolReadFailed[] = "ERROR: Reading raster data from temporary file failed!\n";
constexpr char kPageStartFailed[] = "ERROR: Initializing the printer for new page failed.\n";
constexpr char kShortPage[] = "WARNING: Page %lld ended early; its missing part is printed white\n";
constexpr char kFittedPages[] =
    "WARNING: Pages of %lld x %lld pixels do not fit the paper's %d x %d pixels; they are cut "
    "at the right and bottom and completed with white\n";

constexpr unsigned char kWhite = 0xFF;
// Page image sizes in a header are taken as they stand up to this many digits;
// longer numbers keep the paper's size, as any header that is not plain does.
constexpr size_t kPlainNumberDigitsMax = 9;
constexpr int64_t kPpmMaxValue = 255;

// The comment that, in a header of 0 x 0 pixels, makes the new-sheet marker.
constexpr std::string_view kNewSheetComment = "#new-sheet";
// Longest comment whose text is looked at; longer ones are only skipped.
constexpr size_t kCommentKept = 32;

// Buffers of at least this size are aligned to, and advised to use, huge pages.
constexpr size_t kHugePageSize = size_t{2} << 20;
constexpr size_t kHugeBufferMin = 2 * kHugePageSize;

// The last band buffer freed, kept for the next band of the same size (of
// this job or the next one of the process: its content is never relied on).
struct SpareBuffer {
  unsigned char* pData = nullptr;
  int64_t nSize = 0;
};
SpareBuffer g_stSpare;

// A buffer of nSize bytes: the spare when it has that size, else a new one.
// Its content is undefined.
unsigned char* TakeBuffer(int64_t nSize) {
  if (g_stSpare.pData != nullptr && g_stSpare.nSize == nSize) {
    unsigned char* pData = g_stSpare.pData;
    g_stSpare = {};
    return pData;
  }
  std::free(g_stSpare.pData);
  g_stSpare = {};
  const size_t nBytes = static_cast<size_t>(nSize);
  if (nBytes < kHugeBufferMin)
    return static_cast<unsigned char*>(std::malloc(nBytes > 0 ? nBytes : 1));
  void* pData = nullptr;
  if (posix_memalign(&pData, kHugePageSize, nBytes) != 0) return nullptr;
#ifdef MADV_HUGEPAGE
  // Fewer page faults when the first page is read into it; only advice.
  madvise(pData, nBytes & ~(kHugePageSize - 1), MADV_HUGEPAGE);
#endif
  return static_cast<unsigned char*>(pData);
}

// Allocates the band buffer (nBytesPerLine x nLines bytes) without filling it.
// 0, or 1 with the message printed; a buffer that cannot be had is noted
// for the job, which then fails.
int TakeBandBuffer(int64_t nBytesPerLine, int16_t nLines) {
  FreeBandBuffer();
  if (nBytesPerLine <= 0) {
    std::fputs("Invalid Parameter(s).\n", stderr);
    return 1;
  }
  const int64_t nSize = nBytesPerLine * (nLines > 0 ? nLines : 0);
  pBandBuffer = TakeBuffer(nSize);
  if (pBandBuffer == nullptr) {
    std::fputs("ERROR: Insufficient memory!\n", stderr);
    NoteMakeError(ENOMEM);
    return 1;
  }
  nBandBufferSize = nSize;
  return 0;
}

// True for a token made of 1 to kPlainNumberDigitsMax decimal digits.
bool IsPlainNumber(const char* pszToken) {
  const size_t nLength = std::strlen(pszToken);
  if (nLength == 0 || nLength > kPlainNumberDigitsMax) return false;
  return std::all_of(pszToken, pszToken + nLength, [](char c) { return c >= '0' && c <= '9'; });
}

bool IsPpmWhiteSpace(int nByte) {
  return nByte == ' ' || nByte == '\t' || nByte == '\n' || nByte == '\v' || nByte == '\f' ||
         nByte == '\r';
}

// Frees the band buffer when the page reader leaves, on every path.
struct BandBufferGuard {
  BandBufferGuard() = default;
  BandBufferGuard(const BandBufferGuard&) = delete;
  BandBufferGuard& operator=(const BandBufferGuard&) = delete;
  ~BandBufferGuard() { FreeBandBuffer(); }
};

// Reads a page image of the paper's size straight into the band, white after
// a short read. Returns the bytes read.
int64_t ReadPaperSizedImage(FILE* pInput, int64_t nSize) {
  const int64_t nRead = InputReadBlock(pInput, pBandBuffer, nSize);
  if (nRead > 0 && nRead < nSize) {
    std::memset(pBandBuffer + nRead, kWhite, static_cast<size_t>(nSize - nRead));
  }
  return nRead;
}

// Reads a page image of nWidth x nHeight pixels into the band of the paper's
// nPaperWidth x nPaperHeight pixels: what lies beyond the paper's right and
// bottom edges is read and dropped, what the image does not cover is white.
// Sets *pbShort when the input ended inside the image. Returns the bytes of
// the image read, or 0 when it ended before any.
int64_t ReadFittedImage(FILE* pInput, int64_t nWidth, int64_t nHeight, int64_t nPaperWidth,
                        int64_t nPaperHeight, bool* pbShort) {
  std::memset(pBandBuffer, kWhite, static_cast<size_t>(nBandBufferSize));
  if (nWidth == 0 || nHeight == 0) return 0;  // an image without pixels
  const int64_t nLineBytes = 3 * nWidth;
  const int64_t nKeptBytes = 3 * std::min(nWidth, nPaperWidth);
  int64_t nRead = 0;
  for (int64_t y = 0; y < nHeight; ++y) {
    int64_t nGot = 0;
    if (y < nPaperHeight) {
      // What the input does not give stays white from the fill above.
      nGot = InputReadBlock(pInput, pBandBuffer + y * 3 * nPaperWidth, nKeptBytes);
    }
    if (nGot == (y < nPaperHeight ? nKeptBytes : 0)) {
      nGot += InputSkip(pInput, nLineBytes - nGot);
    }
    nRead += nGot;
    if (nGot < nLineBytes) {
      *pbShort = true;
      break;
    }
  }
  return nRead;
}

// Fills the band of the first copy from the input and spools it when a spool
// file is open. A page image that ends early is completed with white, one of
// another size than the paper's (a plain header) is fitted to it. 0 when the
// band was filled; 1 when no byte could be read or a termination request is
// pending.
int FillBandFromInput(FILE* pInput, const PrintSettings& stSettings, int64_t nSize) {
  JobRun& stRun = CurrentJobRun();
  const HeaderImage& stImage = stRun.stHeaderImage;
  // The band is the whole page (the job start makes it so); only then can the
  // image be placed on it.
  const bool bWholePage = nSize == stSettings.nPixelHeight * stSettings.nBytesPerLine;
  const bool bFit =
      bWholePage && stImage.bPlain &&
      (stImage.nWidth != stSettings.nPixelWidth || stImage.nHeight != stSettings.nPixelHeight);
  bool bShort = false;
  int64_t nRead = 0;
  if (bFit) {
    if (!stRun.bFitReported) {
      std::fprintf(stderr, kFittedPages, static_cast<long long>(stImage.nWidth),
                   static_cast<long long>(stImage.nHeight), stSettings.nPixelWidth,
                   stSettings.nPixelHeight);
      stRun.bFitReported = true;
    }
    nRead = ReadFittedImage(pInput, stImage.nWidth, stImage.nHeight, stSettings.nPixelWidth,
                            stSettings.nPixelHeight, &bShort);
    // An image without pixels is a white page, not a failed read.
    if (stImage.nWidth == 0 || stImage.nHeight == 0) nRead = 1;
  } else {
    nRead = ReadPaperSizedImage(pInput, nSize);
    bShort = nRead < nSize;
  }
  if (g_nCancelRequested) return 1;
  if (nRead <= 0) {
    std::fputs(kReadPixelsFailed, stderr);
    return 1;
  }
  if (bShort) std::fprintf(stderr, kShortPage, static_cast<long long>(nPageNumber));
  if (nTempFd >= 0 && !WriteSpoolBand(pBandBuffer, nSize)) {
    if (g_nCancelRequested) return 1;
    std::fputs(kSpoolWriteFailed, stderr);
    DropSpoolFile();
  }
  return 0;
}

// Fills the band of a further copy from the spool file. 0 or 1.
int FillBandFromSpool(int64_t nSize) {
  if (nTempFd < 0) return 1;
  if (ReadSpoolBand(pBandBuffer, nSize) != 0) {
    if (!g_nCancelRequested) std::fputs(kSpoolReadFailed, stderr);
    return 1;
  }
  return 0;
}

// Records the header's number nField (1 width, 2 height, 3 maximum value)
// in the job's HeaderImage; nValue is -1 for a number that is not plain.
void NoteHeaderNumber(int nField, int64_t nValue) {
  HeaderImage& stImage = CurrentJobRun().stHeaderImage;
  if (nValue < 0 || (nField == 3 && nValue != kPpmMaxValue)) stImage.bPlain = false;
  if (nField == 1) stImage.nWidth = nValue;
  if (nField == 2) stImage.nHeight = nValue;
}

}  // namespace

int ReadPpmHeader(FILE* pInput) {
  std::array<char, kTokenSize> szToken{};
  size_t nTokenLength = 0;
  std::array<int, kPpmFieldCount> anField{};
  int nField = 0;
  bool bInComment = false;
  bool bReadAny = false;
  bool bNewSheetComment = false;
  std::array<char, kCommentKept> acComment{};
  size_t nCommentLength = 0;

  for (;;) {
    const int nByte = InputGetByte(pInput);
    if (nByte == kInputEnd) return bReadAny ? -1 : 1;
    bReadAny = true;

    if (bInComment) {
      if (nByte == '\r' || nByte == '\n') {
        bInComment = false;
        bNewSheetComment = bNewSheetComment ||
                           std::string_view(acComment.data(), nCommentLength) == kNewSheetComment;
      } else if (nCommentLength < kCommentKept) {
        acComment[nCommentLength++] = static_cast<char>(nByte);
      }
      continue;
    }
    if (nByte == '#' && nTokenLength == 0) {
      bInComment = true;
      acComment[0] = '#';
      nCommentLength = 1;
      continue;
    }
    if (!IsPpmWhiteSpace(nByte)) {
      // A token longer than its buffer is no PPM header.
      if (nTokenLength + 1 >= kTokenSize) return -1;
      szToken[nTokenLength++] = static_cast<char>(nByte);
      szToken[nTokenLength] = '\0';
      continue;
    }
    if (nTokenLength == 0) return -1;

    if (nField == 0) {
      if (std::strcmp(szToken.data(), "P6") != 0) return -1;
      CurrentJobRun().stHeaderImage = {true, 0, 0};
    } else {
      anField[nField] = ConvertDecimal(szToken.data());
      NoteHeaderNumber(nField, IsPlainNumber(szToken.data()) ? anField[nField] : -1);
    }
    if (nField == kPpmFieldCount - 1) {
      DebugTrace("PPM Header:width(%d) length(%d) maxColor(%d)\n", anField[1], anField[2],
                 anField[3]);
      CurrentJobRun().stHeaderImage.bNewSheetComment = bNewSheetComment;
      return 0;
    }
    ++nField;
    nTokenLength = 0;
    szToken[0] = '\0';
  }
}

bool IsNewSheetMarker() {
  const HeaderImage& stImage = CurrentJobRun().stHeaderImage;
  return stImage.bNewSheetComment && stImage.bPlain && stImage.nWidth == 0 && stImage.nHeight == 0;
}

int16_t ReadPage(JobSettings* pJob, PageState* pState) {
  const PrintSettings& stSettings = pJob->stSettings;
  if (stSettings.nPixelHeight <= 0) return 0;
  if (g_stPrinterOps.pfnPageStart == nullptr || g_stPrinterOps.pfnPageBody == nullptr) return 1;

  BandBufferGuard stGuard;
  // The job start makes a band as tall as the page; a band height that was
  // never set reads the page as one band all the same.
  auto BandLines = [&]() -> int16_t {
    return pState->nBandHeight > 0 ? pState->nBandHeight : stSettings.nPixelHeight;
  };
  int16_t nLines = BandLines();
  int nLinesDone = 0;
  int16_t nStatus = 0;

  for (;;) {
    // Every byte of the band is then written by the read below, or the band
    // is not used.
    if (TakeBandBuffer(stSettings.nBytesPerLine, nLines) != 0) {
      if (stSettings.nBytesPerLine > 0) return 1;  // out of memory
      // A zero width: nothing can be read for the page.
      if (nCopyIndex > 0) return 1;
      std::fputs(kReadPixelsFailed, stderr);
      return nStatus;
    }
    if (nCopyIndex == 0) {
      if (FillBandFromInput(pJob->pInputFile, stSettings, nBandBufferSize) != 0) {
        return g_nCancelRequested ? 1 : nStatus;
      }
    } else if (FillBandFromSpool(nBandBufferSize) != 0) {
      return 1;
    }

    if (nStatus != 0) return nStatus;
    const int16_t nStartStatus = g_stPrinterOps.pfnPageStart(pJob, pState);
    if (nStartStatus != 0) {
      std::fputs(kPageStartFailed, stderr);
      return nStartStatus;
    }
    nStatus = g_stPrinterOps.pfnPageBody(pJob, pState);
    FreeBandBuffer();

    nLines = BandLines();
    nLinesDone += nLines;
    if (nLinesDone >= stSettings.nPixelHeight) return nStatus;
  }
}

int16_t WriteWhitePage(JobSettings* pJob, PageState* pState) {
  const PrintSettings& stSettings = pJob->stSettings;
  if (g_stPrinterOps.pfnPageStart == nullptr || g_stPrinterOps.pfnPageBody == nullptr) return 1;
  BandBufferGuard stGuard;
  if (TakeBandBuffer(stSettings.nBytesPerLine, stSettings.nPixelHeight) != 0) return 1;
  std::memset(pBandBuffer, kWhite, static_cast<size_t>(nBandBufferSize));
  pState->nPageFlags |= kPageFlagWhiteBack;
  int16_t nStatus = g_stPrinterOps.pfnPageStart(pJob, pState);
  if (nStatus != 0) {
    std::fputs(kPageStartFailed, stderr);
  } else {
    nStatus = g_stPrinterOps.pfnPageBody(pJob, pState);
  }
  pState->nPageFlags &= static_cast<uint16_t>(~kPageFlagWhiteBack);
  return nStatus;
}

int AllocBandBuffer(int64_t nBytesPerLine, int16_t nLines) {
  const int nResult = TakeBandBuffer(nBytesPerLine, nLines);
  if (nResult == 0) std::memset(pBandBuffer, 0, static_cast<size_t>(nBandBufferSize));
  return nResult;
}

void FreeBandBuffer() {
  if (pBandBuffer != nullptr) {
    std::free(g_stSpare.pData);
    g_stSpare = {pBandBuffer, nBandBufferSize};
  }
  pBandBuffer = nullptr;
  nBandBufferSize = 0;
}
