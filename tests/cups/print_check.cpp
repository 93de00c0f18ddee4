/*
 * Test helpers that run programs with an added environment, take a printed job file apart and
 * build the pixels it ought to contain. ReadPrintedJob splits the bytes at the UEL and the "RaS2"
 * sync word, keeps the PJL lines and hands the raster part to libcups through an in-memory reader.
 * Reference pages come from ghostscript, either from the document itself (RenderReference) or from
 * what pdftopdf makes of it (RenderPreparedReference). ExpectPages compares each printed page with
 * its reference after ExpectedPixels applies the grey conversion and turning.
 */
#include "print_check.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "ghostscript.h"
#include "ppm_reader.h"

namespace {

constexpr char kUel[] = "\x1b%-12345X";
// sizeof counts the terminating NUL, hence the minus one.
constexpr size_t kUelLength = sizeof kUel - 1;
// Length of the zero run before the job end that marks a cancelled job.
constexpr size_t kCancelBytes = 5768;

// libcups reads the raster part of a job from memory.
struct MemoryStream {
  // The string must outlive the libcups stream; nPos is the next byte to hand out.
  const std::string* pBytes;
  size_t nPos;
};

// Read callback for cupsRasterOpenIO: copies at most nLength bytes from nPos on and returns 0 once
// the string is used up, which ends the stream.
ssize_t ReadMemory(void* pContext, unsigned char* pBuffer, size_t nLength) {
  auto* pStream = static_cast<MemoryStream*>(pContext);
  size_t nLeft = pStream->pBytes->size() - pStream->nPos;
  size_t nNow = std::min(nLeft, nLength);
  std::memcpy(pBuffer, pStream->pBytes->data() + pStream->nPos, nNow);
  pStream->nPos += nNow;
  return static_cast<ssize_t>(nNow);
}

void ReadPages(const std::string& strRaster, std::vector<PrintedPage>* pPages) {
  MemoryStream stream = {&strRaster, 0};
  cups_raster_t* pRaster = cupsRasterOpenIO(ReadMemory, &stream, CUPS_RASTER_READ);
  if (pRaster == nullptr) return;
  PrintedPage page;
  // One page per header until no further header can be read. page is reused, and assign resizes
  // and zeroes its buffer for each header, e.g. 2480 RGB pixels give 7440 bytes per line.
  while (cupsRasterReadHeader2(pRaster, &page.header)) {
    page.pixels.assign(static_cast<size_t>(page.header.cupsBytesPerLine) * page.header.cupsHeight,
                       0);
    for (unsigned y = 0; y < page.header.cupsHeight; ++y) {
      cupsRasterReadPixels(
          pRaster, page.pixels.data() + static_cast<size_t>(y) * page.header.cupsBytesPerLine,
          page.header.cupsBytesPerLine);
    }
    // push_back copies the page, so the next iteration can overwrite page.
    pPages->push_back(page);
  }
  cupsRasterClose(pRaster);
}

}  // namespace

std::vector<uint8_t> ReadPpm(const std::string& strPath, int nWidth, int nHeight) {
  pwgtest::PpmImage image;
  // A wrong size gives an empty vector rather than an error, which SamePixels then reports as a
  // size difference.
  if (!pwgtest::ReadPpmFile(strPath, &image) || image.nWidth != nWidth || image.nHeight != nHeight)
    return {};
  return std::move(image.vPixels);
}

pwgtest::RunRequest ProgramRun(const std::string& strPath, const std::vector<std::string>& argv,
                               const std::vector<std::string>& added, const std::string& strStdin) {
  pwgtest::RunRequest request;
  request.sExecPath = strPath;
  request.vArgs = argv;
  for (const std::string& entry : added) {
    const size_t nEqual = entry.find('=');
    // Split at the first '=', so "PPD=/a=b" sets PPD to "/a=b".
    request.vEnvSet.emplace_back(entry.substr(0, nEqual), entry.substr(nEqual + 1));
  }
  request.eInput = pwgtest::InputMode::kPath;
  request.sInputPath = strStdin;
  // 600000 ms, ten minutes per program.
  request.nTimeoutMs = 600000;
  return request;
}

RunResult RunWithEnvironment(const std::string& strPath, const std::vector<std::string>& argv,
                             const std::vector<std::string>& added, const std::string& strStdin) {
  return pwgtest::RunProgram(ProgramRun(strPath, argv, added, strStdin));
}

::testing::AssertionResult ReadPrintedJob(const std::string& strBytes, PrintedJob* pJob) {
  // Every later offset assumes the UEL at byte 0.
  if (strBytes.compare(0, kUelLength, kUel) != 0) {
    return ::testing::AssertionFailure() << "the job does not begin with the UEL";
  }
  // The search starts after the UEL; the PJL header is everything between the two, split into
  // lines at each newline, so any carriage return stays in the line.
  size_t nSync = strBytes.find("RaS2", kUelLength);
  if (nSync == std::string::npos) return ::testing::AssertionFailure() << "no RaS2 in the job";
  std::istringstream header(strBytes.substr(kUelLength, nSync - kUelLength));
  for (std::string strLine; std::getline(header, strLine);) pJob->pjl.push_back(strLine);
  // Two UELs are needed from the end: the last one must close the file, and the one before it
  // starts the job end. For UEL, PJL, RaS2, pages, UEL, job end text, UEL, nEnd is the
  // second-to-last UEL; a file whose only UEL is the opening one gives npos and fails.
  size_t nLastUel = strBytes.rfind(kUel);
  size_t nEnd = nLastUel == 0 ? std::string::npos : strBytes.rfind(kUel, nLastUel - 1);
  if (nLastUel + kUelLength != strBytes.size() || nEnd == std::string::npos || nEnd < nSync) {
    return ::testing::AssertionFailure() << "the job does not end with the job end";
  }
  pJob->strJobEnd = strBytes.substr(nEnd);
  // Cancelled when the kCancelBytes bytes right before the job end are all zero and lie wholly
  // after the four bytes of "RaS2"; such a job's pages are not read.
  pJob->bCancelled =
      nEnd >= nSync + 4 + kCancelBytes &&
      strBytes.compare(nEnd - kCancelBytes, kCancelBytes, std::string(kCancelBytes, '\0')) == 0;
  // libcups gets the bytes from "RaS2" up to the job end, so the sync word is the first thing it
  // reads.
  if (!pJob->bCancelled) ReadPages(strBytes.substr(nSync, nEnd - nSync), &pJob->pages);
  return ::testing::AssertionSuccess();
}

bool HasPjlLine(const PrintedJob& job, const std::string& strLine) {
  return std::find(job.pjl.begin(), job.pjl.end(), strLine) != job.pjl.end();
}

std::vector<std::vector<uint8_t>> RenderReference(const std::string& strDocument, int nWidth,
                                                  int nHeight) {
  SharedTempDir pages;
  // -g sets the page size in pixels, and -dFIXEDMEDIA keeps it for every page whatever the
  // document asks for.
  const std::string strSize = "-g" + std::to_string(nWidth) + "x" + std::to_string(nHeight);
  RunResult run = pwgtest::RunProgram(pwgtest::GhostscriptRun(
      GHOSTSCRIPT_PATH, {"-sDEVICE=ppmraw", "-r300", strSize, "-dFIXEDMEDIA",
                         "-sOutputFile=" + pages.File("page-%03d.ppm"), strDocument}));
  std::vector<std::vector<uint8_t>> result;
  // A failed ghostscript run gives no pages at all.
  if (run.Status() != 0) return result;
  // Ghostscript numbers the files from 1, and the loop stops at the first missing one. A page of
  // the wrong size still adds an empty entry, so indexes stay aligned with the document's pages.
  for (int n = 1;; ++n) {
    char acName[32];
    std::snprintf(acName, sizeof acName, "page-%03d.ppm", n);
    if (access(pages.File(acName).c_str(), R_OK) != 0) break;
    result.push_back(ReadPpm(pages.File(acName), nWidth, nHeight));
  }
  return result;
}

std::vector<uint8_t> ExpectedPixels(const std::vector<uint8_t>& rgb, int nWidth, bool bGrey,
                                    bool bTurned) {
  const size_t nPixels = rgb.size() / 3;
  const size_t nChannels = bGrey ? 1 : 3;
  std::vector<uint8_t> result(nPixels * nChannels);
  for (size_t i = 0; i < nPixels; ++i) {
    const uint8_t* p = &rgb[i * 3];
    // The turned page is the same image read backwards, pixel by pixel.
    const size_t nTarget = bTurned ? nPixels - 1 - i : i;
    if (bGrey) {
      // The filter's grey: 0.11 B + 0.59 G, then + 0.3 R, truncated.
      double dGrey = 0.11 * p[2] + 0.59 * p[1];
      dGrey += 0.3 * p[0];
      result[nTarget] = static_cast<uint8_t>(dGrey);
    } else {
      std::memcpy(&result[nTarget * 3], p, 3);
    }
  }
  (void)nWidth;
  return result;
}

::testing::AssertionResult SamePixels(const std::vector<uint8_t>& printed,
                                      const std::vector<uint8_t>& expected) {
  // Checking sizes first keeps std::mismatch from reading past the end of expected.
  if (printed.size() != expected.size()) {
    return ::testing::AssertionFailure()
           << "printed " << printed.size() << " bytes, expected " << expected.size();
  }
  auto mismatch = std::mismatch(printed.begin(), printed.end(), expected.begin());
  if (mismatch.first == printed.end()) return ::testing::AssertionSuccess();
  // The offset is in bytes, so on an RGB page byte 7 is the second channel of pixel 2, counting
  // from 0.
  return ::testing::AssertionFailure()
         << "first difference at byte " << (mismatch.first - printed.begin()) << ": printed "
         << int(*mismatch.first) << ", expected " << int(*mismatch.second);
}

void MakeTestPdf(const std::string& strPath, int nPages) {
  // A4, with no blank pages.
  MakeTestPdf(strPath, nPages, "a4", {});
}

void MakeTestPdf(const std::string& strPath, int nPages, const std::string& strPaper,
                 const std::vector<int>& blankPages) {
  std::ostringstream blanks;
  for (int nPage : blankPages) blanks << nPage << " ";
  std::ostringstream program;
  // For each page i, the PostScript ORs i == e over every entry e of blank, and blank pages only
  // get showpage. The others get a block whose green part is (i mod 4) / 3, so pages 1 to 4 get
  // 1/3, 2/3, 1 and 0, and the number drawn through a three-character string, which holds numbers
  // up to 999.
  program << "/Helvetica findfont 120 scalefont setfont\n"
          << "/blank [" << blanks.str() << "] def\n"
          << "1 1 " << nPages << " {\n"
          << "  false blank { 2 index eq or } forall {\n"
          << "    pop\n"
          << "  } {\n"
          << "    dup 4 mod 3 div 0.8 exch 0.2 setrgbcolor 40 700 150 100 rectfill\n"
          << "    0.5 setgray 0 300 595 40 rectfill\n"
          << "    0 0 0.6 setrgbcolor 250 450 moveto 3 string cvs show\n"
          << "  } ifelse showpage\n"
          << "} for\n";
  RunResult run = pwgtest::RunProgram(
      pwgtest::GhostscriptRun(GHOSTSCRIPT_PATH, {"-sDEVICE=pdfwrite", "-sPAPERSIZE=" + strPaper,
                                                 "-sOutputFile=" + strPath, "-c", program.str()}));
  // ASSERT_EQ returns from this helper only; the caller's test is marked failed but keeps running.
  ASSERT_EQ(run.Status(), 0) << run.sErr;
}

std::vector<std::vector<uint8_t>> RenderPreparedReference(const std::string& strDocument,
                                                          const std::string& strPpd,
                                                          const std::string& strOptions, int nWidth,
                                                          int nHeight,
                                                          const std::string& strFinalContentType) {
  SharedTempDir dir;
  const std::string strPrepared = dir.File("prepared.pdf");
  pwgtest::RunRequest request =
      ProgramRun(CUPS_SERVERBIN "/filter/pdftopdf",
                 {"pdftopdf", "1", "tester", "reference", "1", strOptions, strDocument},
                 {"PPD=" + strPpd, "FINAL_CONTENT_TYPE=" + strFinalContentType});
  // pdftopdf writes the prepared PDF to standard output, which goes into this file.
  request.eOutput = pwgtest::OutputMode::kFile;
  request.sOutputPath = strPrepared;
  const RunResult run = pwgtest::RunProgram(request);
  if (run.Status() != 0) {
    // A non-fatal failure and no pages; ExpectPages then stops at its ASSERT_LE on the first
    // nonzero order entry.
    ADD_FAILURE() << "pdftopdf failed: " << run.sErr;
    return {};
  }
  return RenderReference(strPrepared, nWidth, nHeight);
}

void ExpectPages(const PrintedJob& job, const std::vector<std::vector<uint8_t>>& reference,
                 const std::vector<int>& order, int nWidth, int nHeight, bool bGrey,
                 bool bTurnEven) {
  // A page-count mismatch ends the check before job.pages is indexed.
  ASSERT_EQ(job.pages.size(), order.size());
  // What an order entry of 0 compares against: an all-white RGB page of the full size.
  const std::vector<uint8_t> white(static_cast<size_t>(nWidth) * nHeight * 3, 0xFF);
  for (size_t k = 0; k < order.size(); ++k) {
    SCOPED_TRACE("printed page " + std::to_string(k + 1));
    const PrintedPage& page = job.pages[k];
    EXPECT_EQ(page.header.cupsWidth, static_cast<unsigned>(nWidth));
    EXPECT_EQ(page.header.cupsHeight, static_cast<unsigned>(nHeight));
    EXPECT_EQ(page.header.cupsColorSpace, bGrey ? CUPS_CSPACE_SW : CUPS_CSPACE_SRGB);
    // Guards reference[order[k] - 1]; with an empty reference, any nonzero entry fails here.
    ASSERT_LE(static_cast<size_t>(order[k]), reference.size());
    const std::vector<uint8_t>& source = order[k] == 0 ? white : reference[order[k] - 1];
    // The expected page is derived from the RGB reference, so a grey job is held to the filter's
    // grey formula, not to a ghostscript grey rendering.
    EXPECT_TRUE(
        SamePixels(page.pixels, ExpectedPixels(source, nWidth, bGrey, bTurnEven && k % 2 == 1)));
  }
}
