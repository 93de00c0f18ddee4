/*
 * Builds the bytes of a test job piece by piece: the UEL and PJL lines ending in "RaS2", page
 * headers, pages encoded with literal runs only, the job end and the cancel run. Callers join them
 * in that order.
 */
#include "job_builder.h"

#include <algorithm>

#include "pwg_page_header.h"

namespace {

// The 9-byte PJL universal exit language sequence, which opens the job and brackets its end.
const std::string kUel = "\x1b%-12345X";

}  // namespace

std::string BuildPjlHeader(const std::vector<std::string>& lines) {
  std::string bytes = kUel;
  for (const std::string& line : lines) bytes += line + "\n";
  return bytes + "RaS2";
}

std::string BuildPjlHeaderWithLog(const std::string& logCode) {
  return BuildPjlHeader({"@PJL ", "@PJL SET HOLD=OFF", "@PJL SET STRINGCODESET=UTF8",
                         "@PJL SET PAPER=A4", "@PJL JOBSETTINGLOG DRIVER=" + logCode,
                         "@PJL SET FIDELITY=TRUE", "@PJL ENTER LANGUAGE=PWGRASTER"});
}

std::string BuildPageHeader(uint32_t nWidth, uint32_t nHeight, bool bColour, uint32_t nPaperWidth,
                            uint32_t nPaperHeight) {
  return pwgtest::PwgPageHeader(nWidth, nHeight, bColour, nPaperWidth, nPaperHeight);
}

std::string EncodeLiteralLines(const std::vector<uint8_t>& pixels, uint32_t nWidth,
                               uint32_t nHeight, uint32_t nPixelBytes) {
  std::string bytes;
  for (uint32_t y = 0; y < nHeight; ++y) {
    bytes += '\0';
    // The cast makes the line offset multiply in size_t rather than in 32 bits.
    const uint8_t* pLine = pixels.data() + static_cast<size_t>(y) * nWidth * nPixelBytes;
    for (uint32_t x = 0; x < nWidth;) {
      uint32_t nRun = std::min<uint32_t>(128, nWidth - x);
      // 257 - n marks a literal run of n pixels (2 gives 255, 128 gives 129), so the reserved byte
      // 128 never appears; one pixel would need 256, so it is written as repeat count 0 instead.
      bytes += static_cast<char>(nRun == 1 ? 0 : 257 - nRun);
      bytes.append(reinterpret_cast<const char*>(pLine + x * nPixelBytes), nRun * nPixelBytes);
      x += nRun;
    }
  }
  return bytes;
}

std::string BuildJobEnd(const std::string& title) {
  // An empty title gives two UELs back to back, with no EOJ line.
  if (title.empty()) return kUel + kUel;
  return kUel + "@PJL EOJ NAME=\"" + title + "\"\r\n" + kUel;
}

std::string CancelRun() {
  // The inspector treats exactly this many zero bytes before the job end as a cancel.
  return std::string(5768, '\0');
}
