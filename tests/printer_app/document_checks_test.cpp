// The checks of what a client sends: document formats by media type and
// signature, raster page headers and the fitting of their rows, the
// rendering limits as server options, what the renderers say and the
// message of a rendering that went over a limit.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "document_check.h"
#include "document_format.h"
#include "raster_page.h"
#include "render_failure.h"
#include "renderer_messages.h"
#include "server_options.h"
#include "write_all.h"

namespace {

// Copies byte for byte, so starts built with an explicit length keep their embedded NUL bytes.
std::vector<uint8_t> Bytes(const std::string& strText) {
  return std::vector<uint8_t>(strText.begin(), strText.end());
}

// eMatch is checked against the labelled type; pszDetected is checked against detection with no
// label.
struct SignatureCase {
  const char* pszName;
  std::string strStart;  // the document's first bytes
  const char* pszType;   // the media type it is labelled with
  SignatureMatch eMatch;
  const char* pszDetected;  // what an application/octet-stream of it is (nullptr: refused)
};

TEST(DocumentFormat, SignaturesOfThePrintableFormats) {
  // A signature must begin at byte 0 ("PDF after a blank" mismatches). A start too short to decide
  // gives kTooShort and not kMismatch, and so does no data at all. Detection gives nullptr for a
  // mismatch, a short start and formats outside the five, such as PostScript or text.
  const SignatureCase cases[] = {
      {"PDF", "%PDF-1.7\n", "application/pdf", SignatureMatch::kMatch, "application/pdf"},
      {"PostScript as PDF", "%!PS-Adobe-3.0\n", "application/pdf", SignatureMatch::kMismatch,
       nullptr},
      {"PDF after a blank", " %PDF-1.4\n", "application/pdf", SignatureMatch::kMismatch, nullptr},
      {"PDF's first bytes only", "%PD", "application/pdf", SignatureMatch::kTooShort, nullptr},
      {"JPEG with JFIF", "\xFF\xD8\xFF\xE0\x00\x10JFIF", "image/jpeg", SignatureMatch::kMatch,
       "image/jpeg"},
      {"JPEG starting with its tables", "\xFF\xD8\xFF\xDB\x00\x43", "image/jpeg",
       SignatureMatch::kMatch, "image/jpeg"},
      {"PNG", "\x89PNG\r\n\x1A\n\0\0\0\rIHDR", "image/png", SignatureMatch::kMatch, "image/png"},
      {"PNG without its line ends", "\x89PNG\n\x1A\n\0", "image/png", SignatureMatch::kMismatch,
       nullptr},
      {"PWG Raster", std::string("RaS2PwgRaster\0", 14), "image/pwg-raster", SignatureMatch::kMatch,
       "image/pwg-raster"},
      {"CUPS Raster as PWG", "RaS3....", "image/pwg-raster", SignatureMatch::kMismatch, nullptr},
      {"Apple Raster", std::string("UNIRAST\0\0\0\0\1", 12), "image/urf", SignatureMatch::kMatch,
       "image/urf"},
      {"text as a PNG", "hello, world\n", "image/png", SignatureMatch::kMismatch, nullptr},
      {"nothing", "", "image/jpeg", SignatureMatch::kTooShort, nullptr},
  };
  for (const SignatureCase& c : cases) {
    SCOPED_TRACE(c.pszName);
    DocumentFormat eFormat;
    // Each labelled type must be known and must come back unchanged from MimeTypeOf.
    ASSERT_TRUE(FormatOfMimeType(c.pszType, &eFormat));
    EXPECT_STREQ(MimeTypeOf(eFormat), c.pszType);
    const std::vector<uint8_t> start = Bytes(c.strStart);
    EXPECT_EQ(MatchSignature(eFormat, start.data(), start.size()), c.eMatch);
    const char* pszDetected = DetectDocumentFormat(start.data(), start.size(), nullptr);
    if (c.pszDetected == nullptr) {
      EXPECT_EQ(pszDetected, nullptr) << pszDetected;
    } else {
      EXPECT_STREQ(pszDetected, c.pszDetected);
    }
  }
  DocumentFormat eFormat;
  // Types outside the five printable ones have no DocumentFormat, including
  // application/octet-stream and the empty string; an octet-stream document goes through detection
  // instead.
  for (const char* pszType :
       {"text/plain", "application/postscript", "application/octet-stream", "image/tiff", ""}) {
    EXPECT_FALSE(FormatOfMimeType(pszType, &eFormat)) << pszType;
  }
  EXPECT_EQ(MislabelledMessage(DocumentFormat::kPdf),
            "The document is labelled application/pdf but does not begin as a PDF document does");
  // The message lists all five accepted types in a fixed order.
  EXPECT_EQ(UnsupportedFormatMessage("text/plain"),
            "Document format text/plain is not supported: this printer prints application/pdf, "
            "image/jpeg, image/png, image/pwg-raster and image/urf");
}

// A PWG header as libcups makes it for A4 sRGB 8-bit at 300 dpi, changed.
cups_page_header2_t PwgHeader(void (*change)(cups_page_header2_t*)) {
  // The header is filled first and edited after, so each case starts from a valid page: by the
  // messages below, 2480 x 3507 pixels of 24 bits, 7440 bytes per line.
  cups_page_header2_t header;
  cupsRasterInitPWGHeader(&header, pwgMediaForPWG("iso_a4_210x297mm"), "srgb_8", 300, 300,
                          "one-sided", nullptr);
  if (change != nullptr) change(&header);
  return header;
}

struct PageCase {
  const char* pszName;
  void (*change)(cups_page_header2_t*);
  const char* pszError;  // nullptr: accepted
};

TEST(RasterPage, HeadersCheckedAsPapplsDriversCheckThem) {
  // Bytes per line must equal width times bytes per pixel exactly: 2480 and 7443 are both refused.
  // 536870913 x 24 bits = 12884901912 bits, which modulo 2^32 is 24 bits, or 3 bytes; the check
  // still reports a bad size. Only 8-bit sRGB and 8-bit grey are accepted. The pixel limit trips
  // at 2480 x 40000 = 99,200,000 > 50,000,000, and the resolution must equal limits.nDpi.
  const PageCase cases[] = {
      {"sRGB 8-bit A4", nullptr, nullptr},
      {"sGray 8-bit",
       [](cups_page_header2_t* p) {
         p->cupsColorSpace = CUPS_CSPACE_SW;
         p->cupsBitsPerPixel = 8;
         p->cupsBytesPerLine = p->cupsWidth;
       },
       nullptr},
      {"width x 24 bits wraps 32 bits to 3 bytes per line",
       [](cups_page_header2_t* p) {
         p->cupsWidth = 536870913;
         p->cupsBytesPerLine = 3;
       },
       "Bad raster page size 536870913 x 3507 pixels"},
      {"bytes per line short of the width",
       [](cups_page_header2_t* p) { p->cupsBytesPerLine = p->cupsWidth; },
       "Bad raster page: 2480 bytes per line for 2480 pixels of 24 bits"},
      {"bytes per line beyond the width", [](cups_page_header2_t* p) { p->cupsBytesPerLine += 3; },
       "Bad raster page: 7443 bytes per line for 2480 pixels of 24 bits"},
      {"no width",
       [](cups_page_header2_t* p) {
         p->cupsWidth = 0;
         p->cupsBytesPerLine = 0;
       },
       "Bad raster page size 0 x 3507 pixels"},
      {"no height", [](cups_page_header2_t* p) { p->cupsHeight = 0; },
       "Bad raster page size 2480 x 0 pixels"},
      {"sRGB at 8 bits per pixel",
       [](cups_page_header2_t* p) {
         p->cupsBitsPerPixel = 8;
         p->cupsBytesPerLine = p->cupsWidth;
       },
       "Unsupported raster page: colour space 19, 8 bits per colour, 8 bits per pixel"},
      {"16 bits per colour",
       [](cups_page_header2_t* p) {
         p->cupsBitsPerColor = 16;
         p->cupsBitsPerPixel = 48;
         p->cupsBytesPerLine = p->cupsWidth * 6;
       },
       "Unsupported raster page: colour space 19, 16 bits per colour, 48 bits per pixel"},
      {"CMYK", [](cups_page_header2_t* p) { p->cupsColorSpace = CUPS_CSPACE_CMYK; },
       "Unsupported raster page: colour space 6, 8 bits per colour, 24 bits per pixel"},
      {"banded", [](cups_page_header2_t* p) { p->cupsColorOrder = CUPS_ORDER_BANDED; },
       "Unsupported raster page: colour space 19, 8 bits per colour, 24 bits per pixel"},
      {"more pixels than the limit", [](cups_page_header2_t* p) { p->cupsHeight = 40000; },
       "The raster page's 2480 x 40000 pixels exceed the image size limit of 50000000 pixels"},
      {"600 dpi", [](cups_page_header2_t* p) { p->HWResolution[0] = p->HWResolution[1] = 600; },
       "Unsupported raster resolution 600x600 dpi"},
  };
  RasterPageLimits limits;
  limits.nDpi = 300;
  // The unchanged page has 2480 x 3507 = 8,697,360 pixels, well under this limit, so only the
  // height case trips it.
  limits.nMaxPixels = 50'000'000;
  for (const PageCase& c : cases) {
    SCOPED_TRACE(c.pszName);
    RasterPageLayout layout;
    std::string strError;
    const bool bAccepted = CheckRasterPage(PwgHeader(c.change), limits, &layout, &strError);
    EXPECT_EQ(bAccepted, c.pszError == nullptr) << strError;
    if (c.pszError != nullptr) {
      EXPECT_EQ(strError, c.pszError);
    }
    if (bAccepted) {
      // The product is taken in size_t, so it cannot wrap on any accepted width.
      EXPECT_EQ(layout.nBytesPerLine, size_t{layout.nWidth} * layout.nBytesPerPixel);
    }
  }
}

// eSpace and nWidth describe the source line; nOutPixels is the width of the RGB output row, and
// expected holds 3 bytes per output pixel.
struct RowCase {
  const char* pszName;
  cups_cspace_t eSpace;
  unsigned nWidth;
  std::vector<uint8_t> line;
  size_t nOutPixels;
  std::vector<uint8_t> expected;
};

TEST(RasterPage, RowsFittedToThePageImage) {
  // A short line is padded with white (255), a long one is cut at the right, grey is copied into
  // all three channels, and K is inverted (0 becomes 255, 255 becomes 0).
  const RowCase cases[] = {
      {"RGB completed with white",
       CUPS_CSPACE_SRGB,
       2,
       {1, 2, 3, 4, 5, 6},
       3,
       {1, 2, 3, 4, 5, 6, 255, 255, 255}},
      {"RGB cut at the right",
       CUPS_CSPACE_SRGB,
       3,
       {1, 2, 3, 4, 5, 6, 7, 8, 9},
       2,
       {1, 2, 3, 4, 5, 6}},
      {"sGray made RGB", CUPS_CSPACE_SW, 2, {0, 200}, 3, {0, 0, 0, 200, 200, 200, 255, 255, 255}},
      {"K inverted", CUPS_CSPACE_K, 2, {0, 255}, 2, {255, 255, 255, 0, 0, 0}},
  };
  for (const RowCase& c : cases) {
    SCOPED_TRACE(c.pszName);
    cups_page_header2_t header = PwgHeader(nullptr);
    // Every non-sRGB space here is one 8-bit channel: 8 bits per pixel and 1 byte per pixel.
    const bool bGrey = c.eSpace != CUPS_CSPACE_SRGB;
    header.cupsColorSpace = c.eSpace;
    header.cupsBitsPerPixel = bGrey ? 8 : 24;
    header.cupsWidth = c.nWidth;
    header.cupsBytesPerLine = c.nWidth * (bGrey ? 1 : 3);
    RasterPageLimits limits;
    limits.nMaxPixels = 1'000'000;
    RasterPageLayout layout;
    std::string strError;
    ASSERT_TRUE(CheckRasterPage(header, limits, &layout, &strError)) << strError;
    // The row starts filled with 0x55, so any byte FitRasterRow leaves unwritten shows up as a
    // mismatch.
    std::vector<uint8_t> row(c.nOutPixels * 3, 0x55);
    FitRasterRow(layout, c.line.data(), c.line.size(), row.data(), c.nOutPixels);
    EXPECT_EQ(row, c.expected);
  }
  // A line shorter than its layout says is read no further than its end
  // (AddressSanitizer watches the heap copy).
  RasterPageLayout layout;
  // A hand-made layout claims 4 pixels in 12 bytes, but the line holds 6: the two pixels present
  // are copied and the other two are filled white.
  layout.nWidth = 4;
  layout.nBytesPerLine = 12;
  const std::vector<uint8_t> shortLine = {9, 8, 7, 6, 5, 4};
  std::vector<uint8_t> row(12);
  FitRasterRow(layout, shortLine.data(), shortLine.size(), row.data(), 4);
  EXPECT_EQ(row, (std::vector<uint8_t>{9, 8, 7, 6, 5, 4, 255, 255, 255, 255, 255, 255}));
}

TEST(ServerOptions, ReadsTheRenderingLimits) {
  ServerOptions defaults;
  // The defaults are 300 seconds of processor time, 1024 MiB of memory and 100,000,000 pixels.
  EXPECT_EQ(defaults.nCpuTimeLimit, 300u);
  EXPECT_EQ(defaults.nMemoryLimit, 1024u);
  EXPECT_EQ(defaults.nImageSizeLimit, 100'000'000u);
  ServerOptions options;
  std::string strError;
  ASSERT_TRUE(ParseServerOptions(
      {{"cpu-time-limit", "20"}, {"memory-limit", "256"}, {"image-size-limit", "4000000"}},
      &options, &strError))
      << strError;
  EXPECT_EQ(options.nCpuTimeLimit, 20u);
  EXPECT_EQ(options.nMemoryLimit, 256u);
  EXPECT_EQ(options.nImageSizeLimit, 4'000'000u);
  // Refused: zero, a negative value and 86401 for processor time; 63 for memory (256 is accepted);
  // a unit suffix; an empty value; and 99999999999999999999, which exceeds even a 64-bit unsigned
  // value (about 1.8e19).
  for (const auto& bad : std::vector<std::pair<std::string, std::string>>{
           {"cpu-time-limit", "0"},
           {"cpu-time-limit", "-5"},
           {"cpu-time-limit", "86401"},
           {"memory-limit", "63"},
           {"memory-limit", "1g"},
           {"image-size-limit", ""},
           {"image-size-limit", "99999999999999999999"}}) {
    ServerOptions other;
    EXPECT_FALSE(ParseServerOptions({bad}, &other, &strError)) << bad.first << "=" << bad.second;
    // The error must name the option it is about.
    EXPECT_NE(strError.find(bad.first), std::string::npos) << strError;
  }
}

// ghostscript's report of memory it could not have, of pages it left out
// (its words when a page needs more memory than the limit allows), the image
// renderer's reason (its last ERROR line), and lines too long to keep whole.
TEST(RendererMessages, KeepsWhatTheJobsMessageNeeds) {
  // Start comes before any writes and Finish after the last one.
  RendererMessages messages;
  ASSERT_TRUE(messages.Start());
  const std::string strNotDrawn =
      "   **** Error: Page drawing error occurred.\n"
      "               Could not draw this page at all, page will be missing in the output.\n";
  // The 5000-character line must not disturb what follows it. The last "ERROR:" line wins over
  // "first" and is kept without its prefix. The VMerror line sets OutOfMemory. Two copies of the
  // page-drawing error count as 2 pages, and the final line is still read although no newline ends
  // it.
  const std::string strSaid = "   **** Warning: something\n" + std::string(5000, 'x') +
                              "\nERROR: first\nError: /VMerror in --string--\n" + strNotDrawn +
                              strNotDrawn + "ERROR: The image is cut short";
  ASSERT_TRUE(WriteAll(messages.WriteFd(), strSaid.data(), strSaid.size()));
  messages.Finish();
  EXPECT_TRUE(messages.OutOfMemory());
  EXPECT_EQ(messages.LastError(), "The image is cut short");
  EXPECT_EQ(messages.PagesNotDrawn(), 2);

  // With nothing written, Finish still returns and every report is empty.
  RendererMessages quiet;
  ASSERT_TRUE(quiet.Start());
  quiet.Finish();
  EXPECT_FALSE(quiet.OutOfMemory());
  EXPECT_EQ(quiet.LastError(), "");
  EXPECT_EQ(quiet.PagesNotDrawn(), 0);
  // The message names the default memory limit of 1024 MiB.
  EXPECT_EQ(PagesNotDrawnMessage(ServerOptions{}),
            "ghostscript could not draw the document's pages: they are damaged, or need more "
            "than the memory limit of 1024 MiB");
}

struct FailureCase {
  const char* pszName;
  RenderFailure failure;
  const char* pszMessage;
};

TEST(RenderFailure, NamesTheLimitARendererWentOver) {
  ServerOptions limits;
  limits.nCpuTimeLimit = 20;
  limits.nMemoryLimit = 256;
  // 128 plus a signal number stands for a renderer ended by that signal, as shells report it.
  // SIGXCPU names the processor-time limit (20 seconds), and the out-of-memory flag names the
  // memory limit (256 MiB). A renderer's own reason wins over the generic message. SIGKILL names
  // no limit, so the given message stands.
  const FailureCase cases[] = {
      {"processor time",
       {"ghostscript could not render", 128 + SIGXCPU, "", false},
       "The document used more than 20 seconds of processor time"},
      {"ghostscript's VMerror",
       {"ghostscript could not render", 1, "", true},
       "The document needed more than 256 MiB of memory"},
      {"the image renderer's reason",
       {"status 3", 3, "The image's 9 x 9 pixels exceed", false},
       "The image's 9 x 9 pixels exceed"},
      {"anything else",
       {"ghostscript could not render the document (status 1)", 1, "", false},
       "ghostscript could not render the document (status 1)"},
      {"killed otherwise",
       {"the page ended early", 128 + SIGKILL, "", false},
       "the page ended early"},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.pszName);
    EXPECT_EQ(RenderFailureMessage(c.failure, limits), c.pszMessage);
  }
}

}  // namespace
