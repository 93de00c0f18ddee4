// Report layout. The lines are meant for people but stay stable for scripts:
// one "Key: value" line per item, the PJL lines indented by two blanks and
// the decoded log fields by six.
#include "job_report.h"

#include <cinttypes>

#include "page_orientation.h"

namespace {

// Returns raw over encoded with one decimal, for example 1000000 over 250000 gives "4.0:1"; "-"
// when nothing was encoded avoids dividing by zero.
std::string RatioText(uint64_t nRaw, uint64_t nEncoded) {
  if (nEncoded == 0) return "-";
  char szRatio[48];
  std::snprintf(szRatio, sizeof szRatio, "%.1f:1",
                static_cast<double>(nRaw) / static_cast<double>(nEncoded));
  return szRatio;
}

// Computed in 64 bits: 14880 bytes per line times 7016 lines is 104398080.
uint64_t RawBytes(const PageReport& page) {
  return static_cast<uint64_t>(page.stFields.nBytesPerLine) * page.stFields.nHeight;
}

std::string OrientationText(const PageReport& page, const PjlHeader& header,
                            const JobSettingLog& log) {
  // A negative nLogLine means the header has no log line; without a well-formed log the page's
  // turn cannot be told. An unturned page adds nothing.
  if (header.nLogLine < 0 || !log.bWellFormed) return ", orientation unknown (no job setting log)";
  return IsPageTurned(log, page.nNumber) ? ", turned 180" : "";
}

void PrintCutPage(FILE* pOut, const PageReport& page) {
  // A header cut short leaves its fields incomplete, so only the byte count is shown.
  if (page.nHeaderBytes < kPageHeaderSize) {
    std::fprintf(pOut, "Page %d: cut short by the cancel inside its header (%zu of %zu bytes)\n",
                 page.nNumber, page.nHeaderBytes, kPageHeaderSize);
    return;
  }
  const PageHeaderFields& f = page.stFields;
  // Here the header is whole but the lines are not, so lines read are given against the header's
  // height.
  std::fprintf(pOut,
               "Page %d: %" PRIu32 " x %" PRIu32 " px, %s, cut short by the cancel after %" PRIu64
               " of %" PRIu32 " lines (%" PRIu64 " bytes encoded)\n",
               page.nNumber, f.nWidth, f.nHeight, ColorSpaceName(f.nColorSpace).c_str(),
               page.nLinesRead, f.nHeight, page.nEncodedBytes);
}

}  // namespace

void PrintJobLine(FILE* pOut, const char* pszName, size_t nSize) {
  std::fprintf(pOut, "Job: %s, %zu bytes\n", PrintableText(pszName).c_str(), nSize);
}

void PrintPjlHeader(FILE* pOut, const PjlHeader& header, const JobSettingLog& log) {
  std::fprintf(pOut, "PJL header: %zu lines after the UEL\n", header.lines.size());
  std::fprintf(pOut, "  <UEL>\n");
  // Each header line is printed, and the decoded log goes right under the line whose index is
  // nLogLine.
  for (size_t i = 0; i < header.lines.size(); ++i) {
    std::fprintf(pOut, "  %s\n", PrintableText(header.lines[i]).c_str());
    // The cast lets a negative nLogLine compare without matching any index.
    if (static_cast<int>(i) != header.nLogLine) continue;
    if (!log.bWellFormed) {
      std::fprintf(pOut, "      (not a %zu-character job setting log code)\n", kLogCodeLength);
      continue;
    }
    for (const LogField& field : log.fields) {
      // The code is copied into a std::string so %-9s gets a terminated string.
      std::string code(field.code);
      std::fprintf(pOut, "      %-8s %-9s %s\n", field.pszName, code.c_str(), field.items.c_str());
    }
  }
}

void PrintRasterStart(FILE* pOut, const PjlHeader& header) {
  std::fprintf(pOut, "Raster: \"RaS2\" at byte %zu\n", header.nSyncOffset);
}

void PrintPages(FILE* pOut, const std::vector<PageReport>& pages, const PjlHeader& header,
                const JobSettingLog& log) {
  for (const PageReport& page : pages) {
    if (!page.bComplete) {
      PrintCutPage(pOut, page);
      continue;
    }
    const PageHeaderFields& f = page.stFields;
    std::fprintf(pOut,
                 "Page %d: %" PRIu32 " x %" PRIu32 " px, %s, %" PRIu32 " bits/pixel, %" PRIu32
                 " x %" PRIu32 " dpi, paper %" PRIu32 " x %" PRIu32 " pt, %" PRIu64
                 " bytes encoded, ratio %s%s\n",
                 page.nNumber, f.nWidth, f.nHeight, ColorSpaceName(f.nColorSpace).c_str(),
                 f.nBitsPerPixel, f.nResolutionX, f.nResolutionY, f.nPaperWidth, f.nPaperHeight,
                 page.nEncodedBytes, RatioText(RawBytes(page), page.nEncodedBytes).c_str(),
                 OrientationText(page, header, log).c_str());
  }
}

void PrintJobEnd(FILE* pOut, const JobEnd& end) {
  // The leading blank gives "<UEL> <UEL>" with no EOJ line and "<UEL> @PJL EOJ ... <UEL>" with
  // one.
  std::string eoj = " ";
  if (!end.eojLine.empty()) eoj.append(PrintableText(end.eojLine)).append(" ");
  std::fprintf(pOut, "Job end: byte %zu, <UEL>%s<UEL>\n", end.nOffset, eoj.c_str());
  if (end.bCancelled) {
    // The zero run begins at nRasterEnd, where the pages end.
    std::fprintf(pOut, "Cancelled: yes, %zu zero bytes from byte %zu\n", kCancelRunLength,
                 end.nRasterEnd);
  } else {
    std::fprintf(pOut, "Cancelled: no\n");
  }
}

void PrintTotals(FILE* pOut, const std::vector<PageReport>& pages, size_t nJobSize) {
  int nComplete = 0;
  uint64_t nRaw = 0;
  uint64_t nEncoded = 0;
  for (const PageReport& page : pages) {
    // Pages cut short by a cancel are left out of the count and of both byte totals.
    if (!page.bComplete) continue;
    ++nComplete;
    nRaw += RawBytes(page);
    nEncoded += page.nEncodedBytes;
  }
  std::fprintf(pOut,
               "Total: %d page%s, %" PRIu64 " bytes of pixels in %" PRIu64
               " bytes encoded, ratio %s, job %zu bytes\n",
               nComplete, nComplete == 1 ? "" : "s", nRaw, nEncoded,
               RatioText(nRaw, nEncoded).c_str(), nJobSize);
}

void PrintImages(FILE* pOut, const std::vector<PageImage>& images) {
  for (const PageImage& image : images) {
    // An empty path marks a page that had no pixels, so no image was written.
    if (image.path.empty()) {
      std::fprintf(pOut, "Image %d: none, the page has no pixels\n", image.nNumber);
    } else {
      std::fprintf(pOut, "Image %d: %s\n", image.nNumber, PrintableText(image.path).c_str());
    }
  }
}
