// The choice of renderers: what the document scan finds in PDF text (images
// and their sizes, the page count, streams), on any bytes without reading
// past them; the rule from what was found, the processors and VX_RENDERERS
// to one or two renderers.
#include "renderer_choice.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "file_io.h"
#include "temp_dir.h"

namespace {

// Image objects as writers lay them out: keys in any order, names with and
// without whitespace between them, sizes given directly or by reference;
// a page tree of two levels, an outline, a stream whose data looks like a
// page tree.
constexpr char kImages[] =
    "%PDF-1.7\n"
    "4 0 obj\n<</Type/XObject/Subtype/Image/Width 3000/Height 4000/BitsPerComponent 8"
    "/Filter/DCTDecode/Length 3>>stream\nabc\nendstream\nendobj\n"
    "5 0 obj\n<< /Height 300\n/Width 400 /Subtype\n/Image /ColorSpace /DeviceGray"
    " /Length 2 >>\nstream\nxy\nendstream\nendobj\n"
    "6 0 obj\n<</Subtype /Image /Width 7 0 R /Height 100 /Length 1>>stream\nz\nendstream\nendobj\n"
    "8 0 obj\n<</ProcSet[/PDF/ImageB/ImageC]/Subtype/ImageMask/Subtype/Form"
    "/Length 1>>stream\nq\nendstream\nendobj\n"
    "2 0 obj\n<</Type/Pages/Kids[9 0 R 10 0 R]/Count 5>>\nendobj\n"
    "9 0 obj\n<</Type /Pages /Parent 2 0 R /Count 3>>\nendobj\n"
    "11 0 obj\n<</Type/Outlines/Count 40>>\nendobj\n"
    // Data that looks like a page tree, skipped by its length.
    "12 0 obj\n<</Length 30>>stream\n/Type/Pages/Count 99 endobj xx\nendstream\nendobj\n"
    "%%EOF\n";

DocumentScan ScanText(const std::string& strText) {
  return ScanDocumentBytes(strText);
}

TEST(DocumentScan, FindsImagesSizesPagesAndStreams) {
  const DocumentScan scan = ScanText(kImages);
  EXPECT_TRUE(scan.bPdf);
  // 4, 5 and 6 are images (6 without a direct width); 8 is not.
  EXPECT_EQ(scan.nImages, 3);
  EXPECT_EQ(scan.nImageSamples, 3000 * 4000 + 400 * 300);
  // The root's count, not an inner node's, the outline's or the data's.
  EXPECT_EQ(scan.nPages, 5);
  EXPECT_EQ(scan.nStreams, 5);
  EXPECT_EQ(ImageSamplesPerPage(scan), (3000 * 4000 + 400 * 300) / 5);
}

TEST(DocumentScan, DocumentsThatAreNotPdfHaveNothingToCount) {
  for (const char* pszText : {"%!PS-Adobe-3.0\n/Subtype /Image /Width 10 /Height 10\n", "",
                              "garbage %PDF", "\x89PNG\r\n\x1a\n"}) {
    SCOPED_TRACE(pszText);
    const DocumentScan scan = ScanText(pszText);
    EXPECT_FALSE(scan.bPdf);
    EXPECT_EQ(scan.nImages, 0);
    EXPECT_EQ(ImageSamplesPerPage(scan), 0);
  }
}

// A stream after an image's, in the same object (a broken file), does not
// take the image's dictionary for its own.
TEST(DocumentScan, EachImageCountsOnce) {
  const DocumentScan scan = ScanText(
      "%PDF-1.4\n4 0 obj\n<</Subtype/Image/Width 10/Height 10/Length 1>>stream\nA\nendstream\n"
      "<</Length 1>>stream\nB\nendstream\nendobj\n");
  EXPECT_EQ(scan.nStreams, 2);
  EXPECT_EQ(scan.nImages, 1);
  EXPECT_EQ(scan.nImageSamples, 100);
}

// Sizes that are no plain numbers, or numbers too large to be sizes, give
// no samples; the image still counts.
TEST(DocumentScan, SizesThatAreNotNumbersGiveNoSamples) {
  const char* const kDictionaries[] = {
      "<</Subtype/Image/Width/Height 5>>",
      "<</Subtype/Image/Width 5.5/Height 5>>",
      "<</Subtype/Image/Width 99999999999/Height 5>>",
      "<</Subtype/Image/Width -5/Height 5>>",
      "<</Subtype/Image/Width 5 0 R/Height 5>>",
      "<</Subtype/Image/Widths 5/Height 5>>",
  };
  for (const char* pszDictionary : kDictionaries) {
    SCOPED_TRACE(pszDictionary);
    const DocumentScan scan =
        ScanText(std::string("%PDF-1.4\n1 0 obj\n") + pszDictionary + "stream\nendstream\n");
    EXPECT_EQ(scan.nImages, 1);
    EXPECT_EQ(scan.nImageSamples, 0);
  }
}

// Without a page count in the open (a page tree in a compressed object
// stream) the stream objects that are not images stand for the pages; a
// scan of part of a large file scales its samples to the whole.
TEST(DocumentScan, SamplesPerPageWithoutACountAndFromPartOfAFile) {
  DocumentScan scan;
  scan.nImages = 4;
  scan.nImageSamples = 48000000;
  scan.nStreams = 10;
  EXPECT_EQ(ImageSamplesPerPage(scan), 8000000);
  scan.nStreams = 4;  // only images: at least one page
  EXPECT_EQ(ImageSamplesPerPage(scan), 48000000);
  scan.nPages = 8;
  scan.nScannedBytes = 1000;
  scan.nFileBytes = 3000;
  EXPECT_EQ(ImageSamplesPerPage(scan), 18000000);
}

// Every prefix of a document (a file cut anywhere, a key at the very end)
// is scanned without reading past its end: each prefix is a heap block of
// exactly its size, so that AddressSanitizer sees any read beyond it. (A
// cut after "/Subtype/Image" of "/Subtype/ImageMask" gives a fourth image.)
TEST(DocumentScan, EveryPrefixStaysInsideItsBytes) {
  const std::string strText = kImages;
  for (size_t nLength = 0; nLength <= strText.size(); ++nLength) {
    std::unique_ptr<char[]> pCopy(new char[nLength > 0 ? nLength : 1]);
    strText.copy(pCopy.get(), nLength);
    const DocumentScan scan = ScanDocumentBytes(std::string_view(pCopy.get(), nLength));
    ASSERT_LE(scan.nImages, 4) << nLength;
    ASSERT_LE(scan.nImageSamples, 3000 * 4000 + 400 * 300) << nLength;
  }
}

DocumentScan Document(int64_t nPages, int64_t nSamplesPerPage) {
  DocumentScan scan;
  scan.bPdf = true;
  scan.nPages = nPages;
  scan.nImages = nSamplesPerPage > 0 ? nPages : 0;
  scan.nImageSamples = nPages * nSamplesPerPage;
  scan.nStreams = nPages + scan.nImages;
  scan.nScannedBytes = scan.nFileBytes = 1000;
  return scan;
}

TEST(RendererChoice, FromTheOverrideTheProcessorsAndTheDocument) {
  const DocumentScan kText = Document(24, 0);
  const DocumentScan kPhotos = Document(8, 12000000);       // a camera photo a page
  const DocumentScan kSmallPictures = Document(6, 820000);  // three small pictures a page
  const DocumentScan kOnePhotoInText = Document(21, 12000000 / 21);
  const DocumentScan kOnePage = Document(1, 12000000);
  DocumentScan photosWithoutCount = kPhotos;  // page tree compressed
  photosWithoutCount.nPages = 0;
  const DocumentScan kPostScript;

  struct Case {
    const char* pszName;
    const char* pszOverride;
    int nProcessors;
    DocumentScan scan;
    int nExpected;
  };
  const Case kCases[] = {
      {"text on two processors", nullptr, 2, kText, 1},
      {"photos on two processors", nullptr, 2, kPhotos, 2},
      {"photos, page count unseen", nullptr, 2, photosWithoutCount, 2},
      {"threshold reached", nullptr, 2, Document(4, kTwoRendererSamples), 2},
      {"just below the threshold", nullptr, 2, Document(4, kTwoRendererSamples - 1), 1},
      {"small pictures", nullptr, 2, kSmallPictures, 1},
      {"one photo among text pages", nullptr, 2, kOnePhotoInText, 1},
      {"one page of photo", nullptr, 2, kOnePage, 1},
      {"PostScript", nullptr, 2, kPostScript, 1},
      {"photos on one processor", nullptr, 1, kPhotos, 1},
      {"text on four processors", nullptr, 4, kText, 2},
      {"one page on four processors", nullptr, 4, kOnePage, 1},
      {"override 1 on photos", "1", 2, kPhotos, 1},
      {"override 1 on four processors", "1", 4, kText, 1},
      {"override 2 on text", "2", 2, kText, 2},
      {"override 2 on one processor, one page", "2", 1, kOnePage, 2},
      {"override neither 1 nor 2: ignored", "3", 2, kPhotos, 2},
      {"empty override: ignored", "", 2, kText, 1},
      {"override with more after it: ignored", "2 ", 2, kText, 1},
  };
  for (const Case& test : kCases) {
    SCOPED_TRACE(test.pszName);
    RendererHints hints;
    hints.pszOverride = test.pszOverride;
    hints.nProcessors = test.nProcessors;
    hints.scan = test.scan;
    EXPECT_EQ(ChooseRenderers(hints), test.nExpected);
  }
}

// VX_RENDERERS reaches the choice from the environment and decides even
// for a document of one page, which alone would get one renderer.
TEST(RendererChoice, VxRenderersFromTheEnvironment) {
  pwgtest::TempDir dir;
  const std::string strDocument = dir.File("one.pdf");
  pwgtest::WriteFile(strDocument, "%PDF-1.4\n1 0 obj<</Type/Pages/Count 1>>endobj\n");
  const char* pszSaved = std::getenv("VX_RENDERERS");
  const std::string strSaved = pszSaved != nullptr ? pszSaved : "";
  setenv("VX_RENDERERS", "2", 1);
  EXPECT_EQ(RenderersForDocument(strDocument), 2);
  setenv("VX_RENDERERS", "1", 1);
  EXPECT_EQ(RenderersForDocument(strDocument), 1);
  unsetenv("VX_RENDERERS");
  EXPECT_EQ(RenderersForDocument(strDocument), 1);
  if (pszSaved != nullptr) setenv("VX_RENDERERS", strSaved.c_str(), 1);
}

}  // namespace
