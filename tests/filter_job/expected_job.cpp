/*
 * Builds by hand the bytes a test expects from pwgfilter. PatternImage makes repeatable RGB images
 * and PpmPage turns one into the filter's input. PwgPage turns the same image into the page the
 * printer should get, with each line run-length coded by EncodeRuns and equal lines in a row
 * merged under one repeat byte. A test compares DefaultJobHeader(), the PwgPage strings and
 * JobEnd(), joined in that order, with the filter's output. No state is kept between calls.
 */
#include "expected_job.h"

#include <algorithm>
#include <cstring>

#include "pwg_page_header.h"

namespace filter_test {

namespace {

// The PJL Universal Exit Language sequence; it opens the job header and appears twice in JobEnd.
const std::string kUel = "\x1b%-12345X";

// The header pwgfilter writes for a page of the test model (A4, 300 dpi).
std::string PageHeader(int nWidth, int nHeight, bool bGrey) {
  // bGrey is passed inverted as the third argument; 595 and 842 are the paper's size in points.
  return pwgtest::PwgPageHeader(static_cast<uint32_t>(nWidth), static_cast<uint32_t>(nHeight),
                                !bGrey, 595, 842);
}

// The PWG Raster runs of one line of n pixels of nBpp bytes (no repeat byte).
std::string EncodeRuns(const std::string& strLine, int nBpp) {
  // Trace for pixels A A A B C D D: the repeat of three gives count 2 then A; B starts a literal
  // that takes C and stops before D, which equals its successor, giving 255 (257 − 2) then B C; D
  // D gives 1 then D.
  const int n = static_cast<int>(strLine.size()) / nBpp;
  auto Pixel = [&](int i) { return strLine.substr(static_cast<size_t>(i) * nBpp, nBpp); };
  std::string strOut;
  int i = 0;
  while (i < n) {
    if (i + 1 < n && Pixel(i) == Pixel(i + 1)) {
      int j = i + 1;
      while (j < n && j - i < 128 && Pixel(j) == Pixel(i)) ++j;
      strOut += static_cast<char>(j - i - 1);
      strOut += Pixel(i);
      i = j;
      continue;
    }
    int nCount = 1;
    int j = i + 1;
    // A literal grows while the next pixel does not start an equal pair, and the line's last pixel
    // joins it unless the literal already has 128.
    while (nCount < 128 && j < n && (j == n - 1 || Pixel(j) != Pixel(j + 1))) {
      ++nCount;
      ++j;
    }
    // A lone pixel is written as a repeat count of 0, not as a literal of one.
    strOut += static_cast<char>(nCount == 1 ? 0 : 257 - nCount);
    for (int k = i; k < i + nCount; ++k) strOut += Pixel(k);
    i += nCount;
  }
  return strOut;
}

}  // namespace

uint8_t GreyOf(const uint8_t* pRgb) {
  // The terms are summed in this order and truncated, not rounded; floating-point addition is not
  // associative, so another order can change the result at a boundary.
  double dSum = 0.11 * pRgb[2] + 0.59 * pRgb[1];
  dSum += 0.3 * pRgb[0];
  return static_cast<uint8_t>(static_cast<int>(dSum));
}

Image PatternImage(int nWidth, int nHeight, int nSeed) {
  Image stImage{nWidth, nHeight, std::vector<uint8_t>(static_cast<size_t>(nWidth) * nHeight * 3)};
  for (int y = 0; y < nHeight; ++y) {
    // Every third line repeats the one above it.
    const int nRow = (y % 3 == 2) ? y - 1 : y;
    for (int x = 0; x < nWidth; ++x) {
      uint8_t* p = stImage.Pixel(x, y);
      const int nRun = x / 3;  // runs of three equal pixels, then a literal tail
      // Left of the middle nKey changes every three pixels, giving runs; right of it every pixel
      // differs; channels wrap modulo 256.
      const int nKey = (x < nWidth / 2) ? nRun : x;
      p[0] = static_cast<uint8_t>(nSeed * 40 + nKey * 17 + nRow * 5);
      p[1] = static_cast<uint8_t>(nSeed * 70 + nKey * 29);
      p[2] = static_cast<uint8_t>(nSeed * 90 + nRow * 11 + nKey);
    }
  }
  return stImage;
}

std::string PpmPage(const Image& stImage) {
  return "P6\n" + std::to_string(stImage.nWidth) + " " + std::to_string(stImage.nHeight) +
         "\n255\n" + std::string(stImage.vPixels.begin(), stImage.vPixels.end());
}

std::string DefaultJobHeader(bool bGrey) {
  return kUel + "@PJL \n" + "@PJL SET HOLD=OFF\n" + "@PJL SET STRINGCODESET=UTF8\n" +
         "@PJL SET PAPER=A4\n" + "@PJL SET BORDERLESS=OFF\n" + "@PJL SET JTTOPMARGIN=300\n" +
         "@PJL SET JTBOTMARGIN=300\n" + "@PJL SET JTLEFTMARGIN=300\n" +
         "@PJL SET JTRIGHTMARGIN=300\n" +
         (bGrey ? "@PJL SET RENDERMODE=GRAYSCALE\n" : "@PJL SET RENDERMODE=COLOR\n") +
         "@PJL SET PRINTQUALITY=NORMAL\n" + "@PJL SET DUPLEX=OFF\n" +
         "@PJL SET MEDIATYPE=REGULAR\n" + "@PJL SET MANUALFEED=OFF\n" +
         "@PJL SET SOURCETRAY=AUTO\n" + "@PJL JOBSETTINGLOG DRIVER=I000403611000000010002000900" +
         (bGrey ? "01" : "02") + "00000007\n" + "@PJL SET FIDELITY=TRUE\n" +
         "@PJL ENTER LANGUAGE=PWGRASTER\n" + "RaS2";
}

std::string JobEnd() {
  return kUel + kUel;
}

std::string CancelSequence() {
  return std::string(5768, '\0');
}

std::string PwgPage(const Image& stImage, bool bGrey, bool bReversed) {
  const int nWidth = stImage.nWidth;
  const int nBpp = bGrey ? 1 : 3;
  std::vector<std::string> vLines;
  for (int k = 0; k < stImage.nHeight; ++k) {
    // bReversed walks both rows and columns backwards, which turns the image by 180 degrees.
    const int y = bReversed ? stImage.nHeight - 1 - k : k;
    std::string strLine;
    for (int i = 0; i < nWidth; ++i) {
      const int x = bReversed ? nWidth - 1 - i : i;
      const uint8_t* p = &stImage.vPixels[(static_cast<size_t>(y) * nWidth + x) * 3];
      if (bGrey) {
        strLine += static_cast<char>(GreyOf(p));
      } else {
        strLine.append(reinterpret_cast<const char*>(p), 3);
      }
    }
    vLines.push_back(EncodeRuns(strLine, nBpp));
  }
  std::string strPage = PageHeader(nWidth, stImage.nHeight, bGrey);
  // Up to 256 equal encoded lines share one repeat byte, which holds their count minus one.
  for (size_t i = 0; i < vLines.size();) {
    size_t j = i + 1;
    while (j < vLines.size() && j - i < 256 && vLines[j] == vLines[i]) ++j;
    strPage += static_cast<char>(j - i - 1);
    strPage += vLines[i];
    i = j;
  }
  return strPage;
}

}  // namespace filter_test
