// Where an image goes on the page and how it is sampled there: the rules
// of PAPPL's own image printing (papplJobFilterImage in PAPPL 1.3.1), so
// that a JPEG or PNG prints where and at the size it printed before:
// print-scaling, orientation-requested, the printable area inside the
// margins, the image's resolution, nearest-neighbour sampling with error
// accumulation (and PAPPL's smoothing for JPEG). Unlike PAPPL, every pixel
// read is bounded by the image, and a size that would come out 0 is 1.
#pragma once

#include <cstdint>

// print-scaling.
enum class ImageScaling { kAuto, kAutoFit, kFill, kFit, kNone };

// The page the image is placed on, as PAPPL's print options give it.
struct ImageCanvas {
  int64_t nWidth = 0;   // the job's raster page in pixels (PAPPL's cupsWidth)
  int64_t nHeight = 0;  // (cupsHeight)
  int64_t nXResolution = 300;
  int64_t nYResolution = 300;
  int64_t nLeft = 0;  // margins in hundredths of millimetres
  int64_t nTop = 0;
  int64_t nRight = 0;
  int64_t nBottom = 0;
  ImageScaling eScaling = ImageScaling::kAuto;
  int nOrientation = 3;  // orientation-requested: 3 to 6, 7 for none (chosen by the image's shape)
};

// The image: size, bytes per pixel (1 or 3) and pixels per inch (0: unknown).
struct ImageShape {
  int64_t nWidth = 0;
  int64_t nHeight = 0;
  int64_t nDepth = 3;
  int64_t nPpi = 0;
};

// Draws the canvas row by row.
class ImagePlacement {
 public:
  // Places the image on the canvas. False when the canvas has no printable
  // area (margins that leave nothing) or the image no pixels.
  bool Place(const ImageCanvas& canvas, const ImageShape& shape);

  // Writes the next canvas row (the first call row 0) as canvas width x 3
  // bytes of RGB to pRgb: white outside the image, the image's pixels
  // inside (grey made RGB). pPixels holds the image as ImageShape says.
  // bSmooth: PAPPL's smoothing between neighbouring pixels.
  void NextRow(const uint8_t* pPixels, bool bSmooth, uint8_t* pRgb);

  int64_t Left() const { return m_nXStart; }  // where the image begins on the canvas
  int64_t Top() const { return m_nYStart; }
  int64_t Width() const { return m_nXSize; }  // its size there
  int64_t Height() const { return m_nYSize; }

 private:
  void Orient(const ImageCanvas& canvas, const ImageShape& shape, ImageScaling eScaling,
              int64_t nPpi, int nOrientation, int64_t nBoxWidth, int64_t nBoxHeight);
  void SampleRow(const uint8_t* pPixels, bool bSmooth, uint8_t* pRgb) const;
  void Pixel(const uint8_t* pPixels, int64_t nAt, int64_t nXErr, bool bSmooth, uint8_t* pRgb) const;

  ImageShape m_shape;
  int64_t m_nCanvasWidth = 0;
  int64_t m_nCanvasHeight = 0;
  int64_t m_nImageWidth = 0;  // the image's width and height as turned onto the page
  int64_t m_nImageHeight = 0;
  int64_t m_nBase = 0;  // byte offset of the pixel at the turned image's top left
  int64_t m_nXDir = 0;  // byte steps to the next pixel across and down
  int64_t m_nYDir = 0;
  int64_t m_nXSize = 0;  // the image's size on the canvas
  int64_t m_nYSize = 0;
  int64_t m_nXStart = 0;
  int64_t m_nXEnd = 0;
  int64_t m_nYStart = 0;
  int64_t m_nYEnd = 0;
  int64_t m_nXMod = 0;
  int64_t m_nXStep = 0;
  int64_t m_nYMod = 0;
  int64_t m_nYStep = 0;
  // The walk down the image.
  int64_t m_nY = 0;     // the next canvas row
  int64_t m_nLine = 0;  // byte offset of the image row for it
  int64_t m_nYErr = 0;
};
