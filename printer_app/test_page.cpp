// The test page: a PDF written by hand (a catalogue, one page, two base
// fonts, one content stream, the cross-reference table).
#include "test_page.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

#include "app_context.h"
#include "web_labels.h"
#include "write_all.h"

namespace {

// 72 points per inch over 2540 hundredths of a millimetre per inch; A4's width of 21000 becomes
// 21000 × 72 / 2540 ≈ 595.28 points.
constexpr double kPointsPerHundredthMm = 72.0 / 2540.0;

// A PDF string literal of printable ASCII.
std::string PdfText(const std::string& s) {
  std::string strOut = "(";
  for (char c : s) {
    if (c == '(' || c == ')' || c == '\\') strOut += '\\';
    strOut += (c >= ' ' && c <= '~') ? c : '?';
  }
  return strOut + ")";
}

// Every argument is a double, so callers pass unused trailing zeros; output longer than 127
// characters is cut off by snprintf.
std::string Format(const char* pszFormat, double a, double b, double c, double d) {
  char acText[128];
  std::snprintf(acText, sizeof acText, pszFormat, a, b, c, d);
  return acText;
}

// One line of text at (x, y) in font /F1 (regular) or /F2 (bold).
std::string TextLine(double x, double y, bool bBold, double dSize, const std::string& strText) {
  // The font number goes through %.0f because Format takes only doubles, so 2 prints as "/F2".
  return Format("BT /F%.0f %.0f Tf %.1f %.1f Td ", bBold ? 2 : 1, dSize, x, y) + PdfText(strText) +
         " Tj ET\n";
}

// The page's drawing: a frame on the margins, the facts, colour patches
// and a grey ramp.
std::string PageContent(const TestPageFacts& facts, double dWidth, double dHeight) {
  // The left margin is also used for the right edge and the bottom margin for the top, so the
  // frame is symmetric.
  const double dLeft = facts.nLeftRight * kPointsPerHundredthMm;
  const double dBottom = facts.nBottomTop * kPointsPerHundredthMm;
  const double dInset = std::max(dLeft, dBottom) + 18.0;
  // The half-point offset and one-point shrink keep the one-point stroke just inside the margins.
  std::string s = "0 0 0 RG 1 w " + Format("%.2f %.2f %.2f %.2f re S\n", dLeft + 0.5, dBottom + 0.5,
                                           dWidth - 2 * dLeft - 1, dHeight - 2 * dBottom - 1);
  // Text starts 18 points below the inset; each following line moves down 16 points through the
  // decrement inside the loop call.
  double y = dHeight - dInset - 18;
  s += TextLine(dInset, y, true, 18, "vxprinter test page");
  const std::string lines[] = {"Printer: " + facts.strPrinter, "Model: " + facts.strModel,
                               "Media: " + facts.strMedia, "Printed: " + facts.strWhen,
                               "The frame follows the printable area's edges."};
  for (const std::string& strLine : lines) s += TextLine(dInset, y -= 16, false, 11, strLine);
  // Cyan, magenta, yellow, black, red, green, blue patches.
  static constexpr double kPatches[][3] = {{0, 1, 1}, {1, 0, 1}, {1, 1, 0}, {0, 0, 0},
                                           {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  // A patch is at most 36 points, or an eighth of the width between the insets: seven patches at
  // 1.1 spacing end at 7.6 widths and eleven ramp steps at 0.7 take 7.7, both within eight.
  const double dPatch = std::min(36.0, (dWidth - 2 * dInset) / 8);
  y -= dPatch + 16;
  double x = dInset;
  for (const auto& rgb : kPatches) {
    s += Format("%.2f %.2f %.2f rg ", rgb[0], rgb[1], rgb[2], 0) +
         Format("%.2f %.2f %.2f %.2f re f\n", x, y, dPatch, dPatch);
    x += dPatch * 1.1;
  }
  y -= dPatch * 0.6 + 4;
  x = dInset;
  for (int i = 0; i <= 10; ++i) {
    // Grey level i / 10 runs from black at 0.0 to white at 1.0; the second Format supplies only
    // the rectangle's height.
    s += Format("%.2f g %.2f %.2f %.2f ", i / 10.0, x, y, dPatch * 0.7) +
         Format("%.2f re f\n", dPatch * 0.5, 0, 0, 0);
    x += dPatch * 0.7;
  }
  return s;
}

}  // namespace

std::string TestPagePdf(const TestPageFacts& facts) {
  const double dWidth = facts.nWidth * kPointsPerHundredthMm;
  const double dHeight = facts.nLength * kPointsPerHundredthMm;
  const std::string strContent = PageContent(facts, dWidth, dHeight);
  // Object numbers come from this order, starting at 1, so the "2 0 R", "3 0 R" to "6 0 R"
  // references depend on it.
  const std::string objects[] = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      Format("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 %.2f %.2f] ", dWidth, dHeight, 0, 0) +
          "/Resources << /Font << /F1 4 0 R /F2 5 0 R >> >> /Contents 6 0 R >>",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold >>",
      "<< /Length " + std::to_string(strContent.size()) + " >>\nstream\n" + strContent +
          "endstream",
  };
  std::string strPdf = "%PDF-1.4\n";
  std::vector<size_t> offsets;
  // Each object's byte offset is taken before it is appended, which the cross-reference table
  // needs.
  for (size_t i = 0; i < std::size(objects); ++i) {
    offsets.push_back(strPdf.size());
    strPdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const size_t nXref = strPdf.size();
  // The table starts with object 0 as the free-list head, so its size is the object count plus
  // one, here 7.
  strPdf += "xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f \n";
  for (size_t nOffset : offsets) {
    char acEntry[24];
    // Each entry is exactly 20 bytes (ten-digit offset, generation, 'n', space, newline), as the
    // PDF format requires; the buffer holds 24.
    std::snprintf(acEntry, sizeof acEntry, "%010zu 00000 n \n", nOffset);
    strPdf += acEntry;
  }
  strPdf += "trailer\n<< /Size " + std::to_string(offsets.size() + 1) +
            " /Root 1 0 R >>\nstartxref\n" + std::to_string(nXref) + "\n%%EOF\n";
  return strPdf;
}

const char* WriteTestPage(pappl_printer_t* printer, char* buffer, size_t bufsize) {
  pappl_pr_driver_data_t data;
  papplPrinterGetDriverData(printer, &data);
  const auto* pDriver = static_cast<const ModelDriver*>(data.extension);
  // Without the program's ModelDriver in the driver extension there is no spool directory to write
  // into, so no test page.
  if (pDriver == nullptr || pDriver->pContext == nullptr) return nullptr;
  const time_t now = time(nullptr);
  char acWhen[64] = "";
  struct tm local {};
  strftime(acWhen, sizeof acWhen, "%Y-%m-%d %H:%M", localtime_r(&now, &local));
  const pappl_media_col_t& media = data.media_default;
  const TestPageFacts facts{papplPrinterGetName(printer),
                            data.make_and_model,
                            CorrectedMediaSizeLabel(media.size_name) != nullptr
                                ? CorrectedMediaSizeLabel(media.size_name)
                                : media.size_name,
                            media.size_width,
                            media.size_length,
                            media.left_margin,
                            media.bottom_margin,
                            acWhen};
  // The random suffix makes the name hard to guess; if getrandom fails the current time is used.
  unsigned int nRandom = 0;
  if (getrandom(&nRandom, sizeof nRandom, 0) != sizeof nRandom)
    nRandom = static_cast<unsigned>(now);
  std::snprintf(buffer, bufsize, "%s/vxprinter-testpage-%d-%08x.pdf",
                pDriver->pContext->options.strSpoolDirectory.c_str(), papplPrinterGetID(printer),
                nRandom);
  // O_EXCL fails rather than reuse an existing file of that name, and O_NOFOLLOW refuses a
  // symbolic link there.
  const int fd = open(buffer, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  const std::string strPdf = TestPagePdf(facts);
  const bool bWritten = fd >= 0 && WriteAll(fd, strPdf.data(), strPdf.size());
  // A file that failed to close or was only partly written is removed, so no broken PDF is left
  // for PAPPL to print.
  if (fd >= 0 && (close(fd) != 0 || !bWritten)) unlink(buffer);
  if (fd < 0 || !bWritten) {
    papplLogPrinter(printer, PAPPL_LOGLEVEL_ERROR, "Cannot write the test page %s.", buffer);
    return nullptr;
  }
  return buffer;
}
