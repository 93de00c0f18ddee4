// The image renderer: where an image lands on the page (PAPPL's rules, by
// hand-computed cases), its decoders on good, damaged and oversized images,
// and the program run as vxprinter runs it.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "file_io.h"
#include "image_fixtures.h"
#include "image_placement.h"
#include "jpeg_reader.h"
#include "png_reader.h"
#include "process_runner.h"
#include "temp_dir.h"

namespace {

using imagetest::MakeJpeg;
using imagetest::MakePng;
using imagetest::NoisePixels;

// Deleter for the unique_ptr in Decode, so the memory stream is closed on every return path.
struct FileCloser {
  void operator()(FILE* pFile) const { std::fclose(pFile); }
};

// Draws every canvas row; the canvas as RGB rows.
std::vector<uint8_t> DrawCanvas(ImagePlacement* pPlacement, const ImageCanvas& canvas,
                                const std::vector<uint8_t>& pixels, bool bSmooth) {
  // Output is RGB, 3 bytes per canvas pixel; NextRow is called once per canvas row from the top,
  // writing row y at y * nWidth * 3, and receives the whole image each time.
  std::vector<uint8_t> drawn(static_cast<size_t>(canvas.nWidth * canvas.nHeight * 3));
  for (int64_t y = 0; y < canvas.nHeight; ++y) {
    pPlacement->NextRow(pixels.data(), bSmooth, drawn.data() + y * canvas.nWidth * 3);
  }
  return drawn;
}

// Margins are in hundredths of a millimetre, as the cases expect: 254 is one pixel at 10 dpi and
// 30 at 300 dpi. Orientation 3 is portrait.
ImageCanvas Canvas(int64_t nWidth, int64_t nHeight, ImageScaling eScaling, int nOrientation = 3,
                   int64_t nDpi = 300, int64_t nMargin = 0) {
  ImageCanvas canvas;
  canvas.nWidth = nWidth;
  canvas.nHeight = nHeight;
  canvas.nXResolution = canvas.nYResolution = nDpi;
  canvas.nLeft = canvas.nTop = canvas.nRight = canvas.nBottom = nMargin;
  canvas.eScaling = eScaling;
  canvas.nOrientation = nOrientation;
  return canvas;
}

struct PlacementCase {
  const char* pszName;
  ImageCanvas canvas;
  // Width, height, bytes per pixel and pixels per inch, 0 meaning the file gives no resolution.
  ImageShape shape;
  int64_t nLeft, nTop, nWidth, nHeight;  // where PAPPL puts the image
};

TEST(ImagePlacement, SizesAndPositionsAsPapplPlacesThem) {
  // Worked cases: 10 x 5 at 300 ppi on a 300 dpi page stays 10 x 5 at (20 - 10) / 2 = 5 and (20 -
  // 5) / 2 = 7.5, truncated to 7. Filling scales 5 rows to 20, so width 40 at -10. Margins of 254
  // at 10 dpi leave 18 x 18 from (1, 1): fitted 18 x 9 at top 1 + 4 = 5. At 200 ppi, 10 x 5
  // becomes 15 x 7 at (2, 6). 100000 x 1 fitted to width 20 has height 0.0002, raised to 1 at top
  // 9.
  const PlacementCase cases[] = {
      {"unscaled at its own resolution, centred",
       Canvas(20, 20, ImageScaling::kAuto),
       {10, 5, 3, 300},
       5,
       7,
       10,
       5},
      {"no resolution on a page without margins: filled",
       Canvas(20, 20, ImageScaling::kAuto),
       {10, 5, 3, 0},
       -10,
       0,
       40,
       20},
      {"auto-fit: fitted", Canvas(20, 20, ImageScaling::kAutoFit), {10, 5, 3, 0}, 0, 5, 20, 10},
      {"no resolution with margins: fitted inside them",
       Canvas(20, 20, ImageScaling::kAuto, 3, 10, 254),
       {10, 5, 3, 0},
       1,
       5,
       18,
       9},
      {"none without a resolution: 200 pixels per inch",
       Canvas(20, 20, ImageScaling::kNone),
       {10, 5, 3, 0},
       2,
       6,
       15,
       7},
      {"larger than the page at its resolution, fit",
       Canvas(20, 20, ImageScaling::kFit),
       {40, 10, 3, 300},
       0,
       7,
       20,
       5},
      {"fill crops the long side",
       Canvas(20, 20, ImageScaling::kFill),
       {10, 40, 1, 0},
       0,
       -30,
       20,
       80},
      {"a size that comes out 0 is 1",
       Canvas(20, 20, ImageScaling::kFit),
       {100000, 1, 1, 0},
       0,
       9,
       20,
       1},
  };
  for (const PlacementCase& c : cases) {
    SCOPED_TRACE(c.pszName);
    ImagePlacement placement;
    ASSERT_TRUE(placement.Place(c.canvas, c.shape));
    EXPECT_EQ(placement.Left(), c.nLeft);
    EXPECT_EQ(placement.Top(), c.nTop);
    EXPECT_EQ(placement.Width(), c.nWidth);
    EXPECT_EQ(placement.Height(), c.nHeight);
  }
  ImagePlacement placement;
  // 2540 at 10 dpi is 10 pixels on each side of a 20-pixel page, leaving no room.
  EXPECT_FALSE(placement.Place(Canvas(20, 20, ImageScaling::kAuto, 3, 10, 2540), {10, 5, 3, 0}))
      << "margins that leave no room";
}

// A 4 x 2 grey image whose pixel (x, y) is 10y + x + 1, drawn 1:1.
struct TurnCase {
  const char* pszName;
  int nOrientation;
  int64_t nCanvasWidth, nCanvasHeight;
  std::vector<uint8_t> expected;  // the canvas, one grey value per pixel
};

TEST(ImagePlacement, TurnsAsOrientationRequestedSays) {
  // Row 0 is 1 2 3 4 and row 1 is 11 12 13 14.
  const std::vector<uint8_t> image = {1, 2, 3, 4, 11, 12, 13, 14};
  // Landscape puts the image on a 2 x 4 canvas with its right column on top: canvas row 0 is 4
  // then 14, the last row 1 then 11. Orientation 7 on a tall canvas gives the same result as
  // landscape for this wide image.
  const TurnCase cases[] = {
      {"portrait", 3, 4, 2, {1, 2, 3, 4, 11, 12, 13, 14}},
      {"reverse portrait", 6, 4, 2, {14, 13, 12, 11, 4, 3, 2, 1}},
      {"landscape: turned counter-clockwise", 4, 2, 4, {4, 14, 3, 13, 2, 12, 1, 11}},
      {"reverse landscape: turned clockwise", 5, 2, 4, {11, 1, 12, 2, 13, 3, 14, 4}},
      {"none: a wide image on a tall page as landscape", 7, 2, 4, {4, 14, 3, 13, 2, 12, 1, 11}},
  };
  for (const TurnCase& c : cases) {
    // At 1:1 smoothing must not change any value, so both modes expect the same canvas.
    for (bool bSmooth : {false, true}) {
      SCOPED_TRACE(std::string(c.pszName) + (bSmooth ? ", smoothed" : ""));
      const ImageCanvas canvas =
          Canvas(c.nCanvasWidth, c.nCanvasHeight, ImageScaling::kNone, c.nOrientation);
      ImagePlacement placement;
      ASSERT_TRUE(placement.Place(canvas, {4, 2, 1, 300}));
      const std::vector<uint8_t> drawn = DrawCanvas(&placement, canvas, image, bSmooth);
      for (size_t i = 0; i < c.expected.size(); ++i) {
        // A grey image is drawn as RGB with equal channels, so red and blue both carry the grey
        // value.
        EXPECT_EQ(drawn[3 * i], c.expected[i]) << "pixel " << i;
        EXPECT_EQ(drawn[3 * i + 2], c.expected[i]) << "pixel " << i;
      }
    }
  }
}

// Fitted to three quarters: PAPPL's nearest pixels with the error carried
// along the row, the rest of the canvas white; and a canvas far smaller and larger than the image,
// turned every way, only ever reads inside the image (AddressSanitizer watches).
TEST(ImagePlacement, SamplesInsideTheImage) {
  const std::vector<uint8_t> image = {1, 2, 3, 4, 11, 12, 13, 14};
  // Fitting 4 x 2 into 3 x 2 gives 3 x 1, the 1.5 rows truncated, at top 0.
  const ImageCanvas halved = Canvas(3, 2, ImageScaling::kFit);
  ImagePlacement placement;
  ASSERT_TRUE(placement.Place(halved, {4, 2, 1, 0}));
  // Stepping 4 / 3 source pixels per canvas pixel reads columns 0, 1 and 2, values 1, 2, 3; the
  // second canvas row lies outside the image and stays white.
  EXPECT_EQ(DrawCanvas(&placement, halved, image, false),
            (std::vector<uint8_t>{1, 1, 1, 2, 2, 2, 3, 3, 3, 255, 255, 255, 255, 255, 255, 255, 255,
                                  255}));
  const std::vector<uint8_t> noise = NoisePixels(37, 11, 3, 1);
  // Every orientation, scaling and canvas size, with one placement reused for each Place call;
  // canvases from 5 x 8 to 211 x 214 are far smaller and larger than 37 x 11.
  for (int nOrientation = 3; nOrientation <= 7; ++nOrientation) {
    for (ImageScaling eScaling : {ImageScaling::kFill, ImageScaling::kFit, ImageScaling::kNone}) {
      for (int64_t nSide : {5, 29, 211}) {
        const ImageCanvas canvas =
            Canvas(nSide, nSide + 3, eScaling, nOrientation, 300, nSide > 5 ? 30 : 0);
        ASSERT_TRUE(placement.Place(canvas, {37, 11, 3, 150}));
        DrawCanvas(&placement, canvas, noise, true);
      }
    }
  }
}

struct DecodeCase {
  const char* pszName;
  std::string strFile;
  bool bJpeg;
  DecodeStatus eStatus;
  std::string strMessage;  // a part of the message; "" for a decoded image
  int nWidth, nHeight, nDepth, nPpi;
};

// A decoding of the bytes under the limits of the test (100 million
// pixels, 256 MiB).
DecodeResult Decode(const std::string& strFile, bool bJpeg, DecodedImage* pImage) {
  // fmemopen reads the string's own bytes; the const_cast only fits its char* parameter, since the
  // stream is opened read-only.
  std::unique_ptr<FILE, FileCloser> file(
      fmemopen(const_cast<char*>(strFile.data()), strFile.size(), "rb"));
  const ImageLimits limits = {100'000'000, uint64_t{256} << 20};
  return bJpeg ? ReadJpegImage(file.get(), limits, pImage)
               : ReadPngImage(file.get(), limits, pImage);
}

TEST(ImageDecoders, GoodDamagedAndOversizedImages) {
  // One noise image encoded both ways, PNG at 300 ppi and JPEG at quality 90 with 150 dpi, the
  // resolutions the decoded cases expect.
  const std::vector<uint8_t> rgb = NoisePixels(300, 200, 3, 7);
  const std::string strPng = MakePng(300, 200, 3, rgb, 300);
  const std::string strJpeg = MakeJpeg(300, 200, 3, rgb, 90, 150);
  // RGBA comes back with depth 3, its alpha laid over white. Halving a noisy file cuts inside the
  // image data. 16000 x 16000 is 256000000 pixels, over the pixel limit; 9000 x 9000 is 81000000,
  // under it, so only the memory limit can refuse it.
  const DecodeCase cases[] = {
      {"RGB PNG", strPng, false, DecodeStatus::kDecoded, "", 300, 200, 3, 300},
      {"grey PNG", MakePng(5, 4, 1, NoisePixels(5, 4, 1, 2)), false, DecodeStatus::kDecoded, "", 5,
       4, 1, 0},
      {"RGBA PNG", MakePng(5, 4, 4, NoisePixels(5, 4, 4, 3)), false, DecodeStatus::kDecoded, "", 5,
       4, 3, 0},
      {"RGB JPEG", strJpeg, true, DecodeStatus::kDecoded, "", 300, 200, 3, 150},
      {"grey JPEG", MakeJpeg(9, 8, 1, NoisePixels(9, 8, 1, 4)), true, DecodeStatus::kDecoded, "", 9,
       8, 1, 0},
      {"PNG cut short", strPng.substr(0, strPng.size() / 2), false, DecodeStatus::kDamaged,
       "The PNG image cannot be read: Read Error", 0, 0, 0, 0},
      {"JPEG cut short", strJpeg.substr(0, strJpeg.size() / 2), true, DecodeStatus::kDamaged,
       "The JPEG image is cut short", 0, 0, 0, 0},
      {"PNG declaring 16000 x 16000", imagetest::WithPngSize(strPng, 16000, 16000), false,
       DecodeStatus::kTooLarge,
       "The image's 16000 x 16000 pixels exceed the image size limit of 100000000 pixels", 0, 0, 0,
       0},
      {"JPEG declaring 16000 x 16000", imagetest::WithJpegSize(strJpeg, 16000, 16000), true,
       DecodeStatus::kTooLarge,
       "The image's 16000 x 16000 pixels exceed the image size limit of 100000000 pixels", 0, 0, 0,
       0},
      {"PNG within the pixels, over the memory", imagetest::WithPngSize(strPng, 9000, 9000), false,
       DecodeStatus::kTooLarge, "The image's 9000 x 9000 pixels need more than 256 MiB of memory",
       0, 0, 0, 0},
      {"PNG bytes as JPEG", strPng, true, DecodeStatus::kDamaged, "Not a JPEG file", 0, 0, 0, 0},
      {"JPEG bytes as PNG", strJpeg, false, DecodeStatus::kDamaged, "Not a PNG file", 0, 0, 0, 0},
      {"empty PNG", "", false, DecodeStatus::kDamaged, "The PNG image cannot be read", 0, 0, 0, 0},
  };
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(c.pszName);
    DecodedImage image;
    const DecodeResult result = Decode(c.strFile, c.bJpeg, &image);
    EXPECT_EQ(result.eStatus, c.eStatus) << result.strMessage;
    // find of an empty string is 0, so decoded cases, whose expected message is empty, pass this
    // check whatever the message.
    EXPECT_NE(result.strMessage.find(c.strMessage), std::string::npos) << result.strMessage;
    if (c.eStatus != DecodeStatus::kDecoded) {
      if (c.eStatus == DecodeStatus::kTooLarge) {
        // Pixels must still be empty: the size limit is checked before any buffer is allocated.
        EXPECT_TRUE(image.pixels.empty()) << "allocated before the check";
      }
      continue;
    }
    EXPECT_EQ(image.nWidth, c.nWidth);
    EXPECT_EQ(image.nHeight, c.nHeight);
    EXPECT_EQ(image.nDepth, c.nDepth);
    EXPECT_EQ(image.nPpi, c.nPpi);
    EXPECT_EQ(image.pixels.size(), static_cast<size_t>(c.nWidth) * c.nHeight * c.nDepth);
  }
  DecodedImage png;
  ASSERT_EQ(Decode(strPng, false, &png).eStatus, DecodeStatus::kDecoded);
  // PNG is compared byte for byte with the input; JPEG is lossy, so only its shape is checked.
  EXPECT_EQ(png.pixels, rgb) << "PNG is lossless";
}

// Transparency is laid over white, as PAPPL does.
TEST(ImageDecoders, TransparencyOverWhite) {
  // The first pixel is fully transparent and becomes white; the second is opaque and keeps its
  // colour.
  const std::vector<uint8_t> rgba = {10, 20, 30, 0, 10, 20, 30, 255};
  DecodedImage image;
  ASSERT_EQ(Decode(MakePng(2, 1, 4, rgba), false, &image).eStatus, DecodeStatus::kDecoded);
  EXPECT_EQ(image.pixels, (std::vector<uint8_t>{255, 255, 255, 10, 20, 30}));
}

struct RunCase {
  const char* pszName;
  std::string strImage;
  const char* pszFormat;
  // Exit status 0 for a page, 3 for an image over the limits, 1 for a damaged or mismatched one,
  // as the cases give them.
  int nStatus;
  std::string strError;  // standard error holds it
};

// The program as vxprinter runs it: a page of the page image size with
// the image at 300 dpi placed pixel for pixel inside the margins; an
// oversized or damaged image ends with its status and message and no page.
TEST(ImageRenderProgram, WritesOnePageOrSaysWhy) {
  pwgtest::TempDir dir;
  const std::vector<uint8_t> rgb = NoisePixels(60, 40, 3, 9);
  const std::string strPng = MakePng(60, 40, 3, rgb, 300);
  const RunCase cases[] = {
      {"page", strPng, "png", 0, ""},
      {"oversized", imagetest::WithPngSize(strPng, 16000, 16000), "png", 3,
       "ERROR: The image's 16000 x 16000 pixels exceed the image size limit of 100000000 "
       "pixels\n"},
      {"cut short", strPng.substr(0, 100), "png", 1, "ERROR: The PNG image cannot be read"},
      {"not of its format", "%PDF-1.4\n", "jpeg", 1, "ERROR: The JPEG image cannot be read"},
  };
  for (const RunCase& c : cases) {
    SCOPED_TRACE(c.pszName);
    const std::string strImage = dir.File("image");
    pwgtest::WriteFile(strImage, c.strImage);
    pwgtest::RunRequest request;
    request.sExecPath = VXIMAGERENDER_PATH;
    // Page 100 x 80 and raster 90 x 70 at 300 dpi, margins of 254 hundredths of a millimetre (30
    // pixels), and the test's limits; the image path comes last.
    request.vArgs = {"vximagerender",   "-format",   c.pszFormat,   "-page",        "100x80",
                     "-raster",         "90x70",     "-resolution", "300x300",      "-margins",
                     "254,254,254,254", "-scaling",  "auto",        "-orientation", "3",
                     "-max-pixels",     "100000000", "-max-memory", "256",          strImage};
    const pwgtest::RunResult run = pwgtest::RunProgram(request);
    EXPECT_EQ(run.Status(), c.nStatus) << run.sErr;
    EXPECT_NE(run.sErr.find(c.strError), std::string::npos) << run.sErr;
    // A failed run must write nothing to standard output, so no partial page.
    if (c.nStatus != 0) {
      EXPECT_EQ(run.sOut, "");
      continue;
    }
    // Margins of 30 pixels leave a box of 30 x 10 at (30, 30) on the 90 x 70
    // raster: the image (60 x 40 at 300 dpi) does not fit at its size, so it
    // is fitted to 15 x 10, every fourth pixel, at (37, 30). The page is the
    // raster completed with white to 100 x 80.
    std::string strExpected = "P6\n100 80\n255\n";
    const size_t nHeader = strExpected.size();
    // The header, then 100 * 80 * 3 = 24000 bytes of white.
    strExpected.resize(nHeader + 100 * 80 * 3, '\xFF');
    for (int y = 0; y < 10; ++y) {
      for (int x = 0; x < 15; ++x) {
        for (int c = 0; c < 3; ++c) {
          // Canvas pixel (37 + x, 30 + y) on 100-pixel rows takes image pixel (4x, 4y) on 60-pixel
          // rows; x and y reach 14 and 9, so 4x stays below 60 and 4y below 40.
          strExpected[nHeader + ((30 + y) * 100 + 37 + x) * 3 + c] =
              static_cast<char>(rgb[((4 * y) * 60 + 4 * x) * 3 + c]);
        }
      }
    }
    // Compared inside EXPECT_TRUE, so a failure prints the short message instead of both
    // 24000-byte pages.
    EXPECT_TRUE(run.sOut == strExpected) << "the page differs";
  }
}

}  // namespace
