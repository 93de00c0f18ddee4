// The document scan on documents ghostscript wrote.
#include <gtest/gtest.h>

#include <string>

#include "document_scan.h"
#include "file_io.h"
#include "ghostscript.h"
#include "temp_dir.h"

namespace {

// Documents as ghostscript writes them: text pages, and pages with a
// photo each; the scan of the file agrees with what was drawn.
TEST(DocumentScan, DocumentsGhostscriptWrote) {
  pwgtest::TempDir dir;
  const std::string strText = dir.File("text.pdf");
  const std::string strPhotos = dir.File("photos.pdf");
  auto Write = [](const std::string& strPdf, const std::string& strPostScript) {
    pwgtest::RunRequest request = pwgtest::GhostscriptRun(
        GHOSTSCRIPT_PATH, {"-sDEVICE=pdfwrite", "-sOutputFile=" + strPdf, "-c", strPostScript});
    const pwgtest::RunResult result = pwgtest::RunProgram(request);
    ASSERT_EQ(result.Status(), 0) << result.sErr;
  };
  Write(strText,
        "/Helvetica findfont 12 scalefont setfont 1 1 4 { pop 72 700 moveto (Text) show showpage }"
        " for");
  // A 1200 x 900 picture of a colour ramp on each of three pages, each
  // page's its own (ghostscript keeps a picture drawn again only once).
  Write(strPhotos,
        "/row 3600 string def 1 1 3 { /pg exch def"
        " 0 1 3599 { row exch dup 7 mul pg add 256 mod put } for"
        " gsave 50 50 translate 500 375 scale"
        " 1200 900 8 [1200 0 0 -900 0 900] { row } false 3 colorimage grestore showpage } for");

  const DocumentScan text = ScanDocument(strText);
  EXPECT_TRUE(text.bPdf);
  EXPECT_EQ(text.nImages, 0);
  EXPECT_EQ(text.nPages, 4);
  const DocumentScan photos = ScanDocument(strPhotos);
  EXPECT_EQ(photos.nImages, 3);
  EXPECT_EQ(photos.nImageSamples, 3 * 1200 * 900);
  EXPECT_EQ(photos.nPages, 3);
  EXPECT_EQ(photos.nFileBytes, static_cast<int64_t>(pwgtest::ReadFile(strPhotos).size()));
  EXPECT_EQ(ImageSamplesPerPage(photos), 1200 * 900);

  EXPECT_FALSE(ScanDocument(dir.File("missing.pdf")).bPdf);
  EXPECT_FALSE(ScanDocument(dir.Path().string()).bPdf);  // a directory
}

}  // namespace
