// PAPPL's image placement and sampling, in 64-bit arithmetic on byte
// offsets into the image instead of pointers, with every read bounded.
#include "image_placement.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int64_t kHundredthsMmPerInch = 2540;
// orientation-requested values (IPP enum).
constexpr int kPortrait = 3;
constexpr int kLandscape = 4;
constexpr int kReverseLandscape = 5;
constexpr int kReversePortrait = 6;
constexpr int kNoOrientation = 7;
// PAPPL's resolution for an image of unknown resolution printed unscaled.
constexpr int64_t kUnscaledPpi = 200;

bool IsUpright(int nOrientation) {
  return nOrientation != kLandscape && nOrientation != kReverseLandscape;
}

// print-scaling made definite as PAPPL makes it: auto and auto-fit leave
// an image that fits at its own resolution unscaled, else fit it (auto
// fills a page without margins instead); none takes 200 pixels per inch
// for an image that does not say.
ImageScaling DefiniteScaling(const ImageCanvas& canvas, const ImageShape& shape, int nOrientation,
                             int64_t nBoxWidth, int64_t nBoxHeight, int64_t* pnPpi) {
  const ImageScaling eScaling = canvas.eScaling;
  if (eScaling == ImageScaling::kNone && *pnPpi <= 0) *pnPpi = kUnscaledPpi;
  if (eScaling != ImageScaling::kAuto && eScaling != ImageScaling::kAutoFit) return eScaling;
  int64_t nXSize = nBoxWidth + 1;
  int64_t nYSize = nBoxHeight + 1;
  if (*pnPpi > 0) {
    const bool bUpright = IsUpright(nOrientation);
    nXSize = (bUpright ? shape.nWidth : shape.nHeight) * canvas.nXResolution / *pnPpi;
    nYSize = (bUpright ? shape.nHeight : shape.nWidth) * canvas.nYResolution / *pnPpi;
  }
  if (nXSize <= nBoxWidth && nYSize <= nBoxHeight) return ImageScaling::kNone;
  const bool bNoMargins =
      canvas.nLeft == 0 && canvas.nTop == 0 && canvas.nRight == 0 && canvas.nBottom == 0;
  return eScaling == ImageScaling::kAuto && bNoMargins ? ImageScaling::kFill : ImageScaling::kFit;
}

}  // namespace

bool ImagePlacement::Place(const ImageCanvas& canvas, const ImageShape& shape) {
  m_shape = shape;
  m_nCanvasWidth = canvas.nWidth;
  m_nCanvasHeight = canvas.nHeight;
  ImageScaling eScaling = canvas.eScaling;
  int64_t nLeft = 0;
  int64_t nTop = 0;
  int64_t nBoxWidth = canvas.nWidth;
  int64_t nBoxHeight = canvas.nHeight;
  if (eScaling != ImageScaling::kFill) {
    nLeft = canvas.nLeft * canvas.nXResolution / kHundredthsMmPerInch;
    nTop = canvas.nTop * canvas.nYResolution / kHundredthsMmPerInch;
    nBoxWidth -= (canvas.nLeft + canvas.nRight) * canvas.nXResolution / kHundredthsMmPerInch;
    nBoxHeight -= (canvas.nBottom + canvas.nTop) * canvas.nYResolution / kHundredthsMmPerInch;
  }
  if (nBoxWidth <= 0 || nBoxHeight <= 0 || shape.nWidth <= 0 || shape.nHeight <= 0 ||
      (shape.nDepth != 1 && shape.nDepth != 3)) {
    return false;
  }
  int nOrientation = canvas.nOrientation;
  if (nOrientation == kNoOrientation) {
    nOrientation =
        shape.nWidth > shape.nHeight && canvas.nWidth < canvas.nHeight ? kLandscape : kPortrait;
  }
  int64_t nPpi = shape.nPpi;
  eScaling = DefiniteScaling(canvas, shape, nOrientation, nBoxWidth, nBoxHeight, &nPpi);
  Orient(canvas, shape, eScaling, nPpi, nOrientation, nBoxWidth, nBoxHeight);
  m_nXStart = nLeft + (nBoxWidth - m_nXSize) / 2;
  m_nXEnd = std::min(m_nXStart + m_nXSize, canvas.nWidth);
  m_nYStart = nTop + (nBoxHeight - m_nYSize) / 2;
  m_nYEnd = std::min(m_nYStart + m_nYSize, canvas.nHeight);
  m_nXMod = m_nImageWidth % m_nXSize;
  m_nXStep = m_nImageWidth / m_nXSize * m_nXDir;
  m_nYMod = m_nImageHeight % m_nYSize;
  m_nYStep = m_nImageHeight / m_nYSize * m_nYDir;
  m_nY = 0;
  m_nLine = m_nBase;
  m_nYErr = -m_nYMod / 2;
  if (m_nYStart < 0) {
    m_nLine -= m_nYStart * m_nYMod / m_nYSize * m_nYDir;
    m_nYErr -= m_nYStart * m_nYMod % m_nYSize;
  }
  return true;
}

// The walk through the image for the orientation, and the image's size on
// the canvas: at its resolution (unscaled), or the printable box's width
// with the height that keeps its shape, made to fit or to fill the box.
void ImagePlacement::Orient(const ImageCanvas& canvas, const ImageShape& shape,
                            ImageScaling eScaling, int64_t nPpi, int nOrientation,
                            int64_t nBoxWidth, int64_t nBoxHeight) {
  const int64_t nW = shape.nWidth;
  const int64_t nH = shape.nHeight;
  const int64_t nD = shape.nDepth;
  const bool bUpright = IsUpright(nOrientation);
  m_nImageWidth = bUpright ? nW : nH;
  m_nImageHeight = bUpright ? nH : nW;
  if (nOrientation == kReversePortrait) {
    m_nBase = nD * nW * nH - nD;
    m_nXDir = -nD;
    m_nYDir = -nD * nW;
  } else if (nOrientation == kLandscape) {  // turned 90 degrees counter-clockwise
    m_nBase = nD * nW - nD;
    m_nXDir = nD * nW;
    m_nYDir = -nD;
  } else if (nOrientation == kReverseLandscape) {  // turned 90 degrees clockwise
    m_nBase = nD * (nH - 1) * nW;
    m_nXDir = -nD * nW;
    m_nYDir = nD;
  } else {
    m_nBase = 0;
    m_nXDir = nD;
    m_nYDir = nD * nW;
  }
  if (eScaling == ImageScaling::kNone) {
    m_nXSize = m_nImageWidth * canvas.nXResolution / nPpi;
    m_nYSize = m_nImageHeight * canvas.nYResolution / nPpi;
  } else {
    m_nXSize = nBoxWidth;
    m_nYSize = m_nXSize * m_nImageHeight / m_nImageWidth;
    if ((m_nYSize > nBoxHeight && eScaling == ImageScaling::kFit) ||
        (m_nYSize < nBoxHeight && eScaling == ImageScaling::kFill)) {
      m_nYSize = nBoxHeight;
      m_nXSize = m_nYSize * m_nImageWidth / m_nImageHeight;
    }
  }
  m_nXSize = std::max<int64_t>(m_nXSize, 1);
  m_nYSize = std::max<int64_t>(m_nYSize, 1);
}

void ImagePlacement::NextRow(const uint8_t* pPixels, bool bSmooth, uint8_t* pRgb) {
  std::memset(pRgb, 0xFF, static_cast<size_t>(m_nCanvasWidth) * 3);
  const int64_t nY = m_nY++;
  if (nY < m_nYStart || nY >= m_nYEnd) return;
  SampleRow(pPixels, bSmooth, pRgb);
  m_nLine += m_nYStep;
  m_nYErr += m_nYMod;
  if (m_nYErr >= m_nYSize) {
    m_nLine += m_nYDir;
    m_nYErr -= m_nYSize;
  }
}

void ImagePlacement::SampleRow(const uint8_t* pPixels, bool bSmooth, uint8_t* pRgb) const {
  int64_t nAt = m_nLine;
  int64_t nX = m_nXStart;
  int64_t nXErr = -m_nXMod / 2;
  if (m_nXStart < 0) {
    nAt -= m_nXStart * m_nXMod / m_nXSize * m_nXDir;
    nX = 0;
    nXErr -= m_nXStart * m_nXMod % m_nXSize;
  }
  for (; nX < m_nXEnd; ++nX) {
    Pixel(pPixels, nAt, nXErr, bSmooth, pRgb + 3 * nX);
    nAt += m_nXStep;
    nXErr += m_nXMod;
    if (nXErr >= m_nXSize) {
      nXErr -= m_nXSize;
      nAt += m_nXDir;
    }
  }
}

// One canvas pixel from the image pixel at byte offset nAt: a copy, or
// PAPPL's blend with its right, lower and lower right neighbours by the
// errors. Offsets outside the image stand for the pixel itself (a
// neighbour) or for white (the pixel).
void ImagePlacement::Pixel(const uint8_t* pPixels, int64_t nAt, int64_t nXErr, bool bSmooth,
                           uint8_t* pRgb) const {
  const int64_t nD = m_shape.nDepth;
  const int64_t nEnd = m_shape.nWidth * m_shape.nHeight * nD;
  const auto inside = [nD, nEnd](int64_t nOffset) { return nOffset >= 0 && nOffset + nD <= nEnd; };
  if (!inside(nAt)) return;
  uint8_t aValue[3];
  if (bSmooth && m_nYErr >= 0 && nXErr >= 0) {
    const int64_t nRight = inside(nAt + m_nXDir) ? nAt + m_nXDir : nAt;
    const int64_t nDown = inside(nAt + m_nYDir) ? nAt + m_nYDir : nAt;
    const int64_t nDiagonal = inside(nAt + m_nXDir + m_nYDir) ? nAt + m_nXDir + m_nYDir : nAt;
    for (int64_t j = 0; j < nD; ++j) {
      const int64_t nTop =
          ((m_nXSize - nXErr) * pPixels[nAt + j] + nXErr * pPixels[nRight + j]) / m_nXSize;
      const int64_t nBottom =
          ((m_nXSize - nXErr) * pPixels[nDown + j] + nXErr * pPixels[nDiagonal + j]) / m_nXSize;
      aValue[j] =
          static_cast<uint8_t>(((m_nYSize - m_nYErr) * nTop + m_nYErr * nBottom) / m_nYSize);
    }
  } else {
    for (int64_t j = 0; j < nD; ++j) aValue[j] = pPixels[nAt + j];
  }
  if (nD == 1) aValue[1] = aValue[2] = aValue[0];
  std::memcpy(pRgb, aValue, 3);
}
