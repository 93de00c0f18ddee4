// Printing through vxprinter to file: devices: each input format checked
// pixel for pixel against ghostscript's rendering, the PJL header, and
// copies with duplex and collation against the CUPS filter's job.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

#include "app_server.h"
#include "descriptor.h"
#include "ghostscript.h"

namespace {

constexpr int kA4Width = 2480;
constexpr int kA4Height = 3508;
// PAPPL places an image of the printable area's size (A4 less 3.175 mm
// margins: 37 pixels left and top, 75 in all) at 300 dpi pixel for pixel.
constexpr int kMargin = 37;
constexpr int kImageWidth = kA4Width - 75;
constexpr int kImageHeight = 3507 - 75;
constexpr size_t kImageBytes = size_t{kImageWidth} * kImageHeight * 3;

// Writes RGB pages of A4 at 300 dpi as a PWG Raster stream with libcups.
void WritePwgRaster(const std::vector<std::vector<uint8_t>>& pages, const std::string& strPath) {
  Descriptor file(open(strPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
  ASSERT_TRUE(file.Valid()) << strPath;
  std::unique_ptr<cups_raster_t, void (*)(cups_raster_t*)> raster(
      cupsRasterOpen(file.Get(), CUPS_RASTER_WRITE_PWG), cupsRasterClose);
  ASSERT_NE(raster, nullptr);
  for (const std::vector<uint8_t>& page : pages) {
    cups_page_header2_t header;
    cupsRasterInitPWGHeader(&header, pwgMediaForPWG("iso_a4_210x297mm"), "srgb_8", 300, 300,
                            "one-sided", nullptr);
    header.cupsHeight = kA4Height;  // the page image of the model's A4
    header.cupsInteger[CUPS_RASTER_PWG_TotalPageCount] = static_cast<unsigned>(pages.size());
    ASSERT_TRUE(cupsRasterWriteHeader2(raster.get(), &header));
    ASSERT_EQ(header.cupsBytesPerLine, static_cast<unsigned>(kA4Width * 3));
    ASSERT_EQ(cupsRasterWritePixels(raster.get(), const_cast<uint8_t*>(page.data()),
                                    static_cast<unsigned>(page.size())),
              page.size());
  }
  raster.reset();
  ASSERT_TRUE(file.Close()) << strPath;
}

class PrintingTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(m_server.StartWithPdf(3, &m_strPdf)); }

  // Runs CUPS' print-job.test with the file and reads the printed job.
  void PrintWithIpptool(const std::string& strPrinter, const std::string& strOut,
                        const std::string& strFile, PrintedJob* pJob) {
    RunResult run = m_server.Ipptool(strPrinter, {"-T", "60", "-f", strFile, "-t"},
                                     IPPTOOL_FILES "/print-job.test");
    ASSERT_EQ(run.Status(), 0) << run.sOut << run.sErr;
    ASSERT_TRUE(m_server.WaitIdle(strPrinter)) << m_server.Log();
    const std::string strJob = OnlyFileIn(strOut);
    ASSERT_FALSE(strJob.empty()) << m_server.Log();
    ASSERT_TRUE(ReadPrintedJob(ReadFile(strJob), pJob));
    for (const char* pszLine : {"@PJL SET PAPER=A4", "@PJL SET DUPLEX=OFF",
                                "@PJL SET RENDERMODE=COLOR", "@PJL SET BORDERLESS=OFF"}) {
      EXPECT_TRUE(HasPjlLine(*pJob, pszLine)) << pszLine;
    }
  }

  // Runs a program of the test (ghostscript, netpbm); false when missing.
  void Run(const std::string& strPath, const std::vector<std::string>& argv,
           const std::string& strStdin = "", const std::string& strStdout = "") {
    pwgtest::RunRequest request = ProgramRun(strPath, argv, {}, strStdin);
    if (!strStdout.empty()) {
      request.eOutput = pwgtest::OutputMode::kFile;
      request.sOutputPath = strStdout;
    }
    RunResult run = pwgtest::RunProgram(request);
    ASSERT_EQ(run.Status(), 0) << strPath << ": " << run.sErr;
  }

  // The image pixels on a white A4 page where PAPPL places them.
  std::vector<uint8_t> PlacedImage(const std::vector<uint8_t>& image) {
    std::vector<uint8_t> page(static_cast<size_t>(kA4Width) * kA4Height * 3, 0xFF);
    for (int y = 0; y < kImageHeight; ++y) {
      std::copy_n(&image[static_cast<size_t>(y) * kImageWidth * 3], kImageWidth * 3,
                  &page[(static_cast<size_t>(y + kMargin) * kA4Width + kMargin) * 3]);
    }
    return page;
  }

  // ghostscript's rendering of the test document's first page at the size
  // of the printable area, as a PPM file.
  std::string RenderImagePage() {
    const std::string strPpm = m_server.Dir().File("page.ppm");
    const RunResult run = pwgtest::RunProgram(pwgtest::GhostscriptRun(
        GHOSTSCRIPT_PATH, {"-sDEVICE=ppmraw", "-r300",
                           "-g" + std::to_string(kImageWidth) + "x" + std::to_string(kImageHeight),
                           "-dLastPage=1", "-sOutputFile=" + strPpm, m_strPdf}));
    EXPECT_EQ(run.Status(), 0) << run.sErr;
    return strPpm;
  }

  AppServer m_server;
  std::string m_strPdf;
};

// A PDF is laid out on the paper as a CUPS queue of the model lays it out
// (pdftopdf with the model's PPD) and rendered by ghostscript.
TEST_F(PrintingTest, PdfPagesAreGhostscriptsPages) {
  const std::string strOut = m_server.AddFilePrinter("pdf");
  PrintedJob job;
  PrintWithIpptool("pdf", strOut, m_strPdf, &job);
  ExpectPages(job, RenderPreparedReference(m_strPdf, VX_SAMPLE_PPD, "", kA4Width, kA4Height),
              {1, 2, 3}, kA4Width, kA4Height, false, false);
}

// The stream holds ghostscript's rendering of the document, written by
// libcups; the printed pages are ghostscript's pages.
TEST_F(PrintingTest, PwgRasterPagesAreGhostscriptsPages) {
  const std::string strPwg = m_server.Dir().File("doc.pwg");
  const std::vector<std::vector<uint8_t>> reference =
      RenderReference(m_strPdf, kA4Width, kA4Height);
  ASSERT_EQ(reference.size(), 3u);
  ASSERT_NO_FATAL_FAILURE(WritePwgRaster(reference, strPwg));
  const std::string strOut = m_server.AddFilePrinter("pwg");
  PrintedJob job;
  PrintWithIpptool("pwg", strOut, strPwg, &job);
  ExpectPages(job, reference, {1, 2, 3}, kA4Width, kA4Height, false, false);
}

TEST_F(PrintingTest, PngIsPlacedPixelForPixel) {
  if (PNMTOPNG_PATH[0] == '\0') GTEST_SKIP() << "pnmtopng (netpbm) is not installed";
  const std::string strPpm = RenderImagePage();
  const std::string strPng = m_server.Dir().File("page.png");
  // 11811 pixels per metre: 300 dpi.
  Run(PNMTOPNG_PATH, {"pnmtopng", "-size", "11811 11811 1"}, strPpm, strPng);
  const std::string strOut = m_server.AddFilePrinter("png");
  PrintedJob job;
  PrintWithIpptool("png", strOut, strPng, &job);
  const std::vector<uint8_t> image = ReadPpm(strPpm, kImageWidth, kImageHeight);
  ASSERT_EQ(image.size(), kImageBytes) << strPpm;
  ExpectPages(job, {PlacedImage(image)}, {1}, kA4Width, kA4Height, false, false);
}

// Copies of an image printed duplex start on a sheet each: the sheet of
// every copy but the last gets a white back, also on a model that drops
// blank pages (VX160 skips them by default), which must not drop the white
// backs that keep the copies apart.
TEST_F(PrintingTest, DuplexImageCopiesStartOnSheetsOfTheirOwn) {
  if (PNMTOPNG_PATH[0] == '\0') GTEST_SKIP() << "pnmtopng (netpbm) is not installed";
  const std::string strPpm = RenderImagePage();
  const std::string strPng = m_server.Dir().File("page.png");
  Run(PNMTOPNG_PATH, {"pnmtopng", "-size", "11811 11811 1"}, strPpm, strPng);
  const std::vector<uint8_t> image = ReadPpm(strPpm, kImageWidth, kImageHeight);
  ASSERT_EQ(image.size(), kImageBytes) << strPpm;
  const std::vector<uint8_t> placed = PlacedImage(image);
  const std::vector<uint8_t> white(placed.size(), 0xFF);
  for (const char* pszModel : {"vx100", "vx160"}) {
    SCOPED_TRACE(pszModel);
    const std::string strName = std::string("copies-") + pszModel;
    const std::string strOut = m_server.Dir().File("out-" + strName);
    mkdir(strOut.c_str(), 0700);
    ASSERT_TRUE(m_server.AddPrinter(strName, pszModel, "file://" + strOut + "?ext=prn"));
    std::string strWhy;
    const int nJob = m_server.Print(strName, strPng, "image/png", "copies",
                                    {{"copies", "3"}, {"sides", "two-sided-short-edge"}}, &strWhy);
    ASSERT_GT(nJob, 0) << strWhy;
    ASSERT_EQ(m_server.WaitForJob(strName, nJob), IPP_JSTATE_COMPLETED) << m_server.Log();
    PrintedJob job;
    ASSERT_TRUE(ReadPrintedJob(ReadFile(OnlyFileIn(strOut)), &job));
    EXPECT_TRUE(HasPjlLine(job, "@PJL SET DUPLEX=ON"));
    ASSERT_EQ(job.pages.size(), 5u);
    for (size_t i = 0; i < job.pages.size(); ++i) {
      EXPECT_TRUE(SamePixels(job.pages[i].pixels, i % 2 == 0 ? placed : white)) << "page " << i + 1;
    }
  }
}

// JPEG is lossy: the reference is the JPEG decoded by libjpeg (jpegtopnm),
// the decoder PAPPL uses.
TEST_F(PrintingTest, JpegIsPlacedPixelForPixel) {
  if (PNMTOJPEG_PATH[0] == '\0' || JPEGTOPNM_PATH[0] == '\0') {
    GTEST_SKIP() << "pnmtojpeg or jpegtopnm (netpbm) is not installed";
  }
  const std::string strPpm = RenderImagePage();
  const std::string strJpeg = m_server.Dir().File("page.jpg");
  Run(PNMTOJPEG_PATH, {"pnmtojpeg", "--quality=95", "--density=300x300dpi"}, strPpm, strJpeg);
  const std::string strDecoded = m_server.Dir().File("decoded.ppm");
  Run(JPEGTOPNM_PATH, {"jpegtopnm"}, strJpeg, strDecoded);
  const std::string strOut = m_server.AddFilePrinter("jpeg");
  PrintedJob job;
  PrintWithIpptool("jpeg", strOut, strJpeg, &job);
  const std::vector<uint8_t> image = ReadPpm(strDecoded, kImageWidth, kImageHeight);
  ASSERT_EQ(image.size(), kImageBytes) << strDecoded;
  ExpectPages(job, {PlacedImage(image)}, {1}, kA4Width, kA4Height, false, false);
}

struct CopiesCase {
  const char* pszName;
  JobOptions app;                // IPP job attributes
  const char* pszFilterCopies;   // the CUPS filter's copies argument
  const char* pszFilterOptions;  // the CUPS filter's options argument
};

// The same document and choices give the same printer job, byte for byte,
// through vxprinter and through a CUPS queue: pdftopdf with the model's PPD
// and the job's options, as the scheduler runs it, then the CUPS filter.
TEST_F(PrintingTest, CopiesAndDuplexAsTheCupsFilterPrintsThem) {
  const CopiesCase cases[] = {
      {"collated long-edge",
       {{"copies", "2"},
        {"sides", "two-sided-long-edge"},
        {"multiple-document-handling", "separate-documents-collated-copies"}},
       "2",
       "sides=two-sided-long-edge collate=true"},
      {"uncollated long-edge",
       {{"copies", "2"},
        {"sides", "two-sided-long-edge"},
        {"multiple-document-handling", "separate-documents-uncollated-copies"}},
       "2",
       "sides=two-sided-long-edge collate=false"},
      {"uncollated short-edge monochrome",
       {{"copies", "3"},
        {"sides", "two-sided-short-edge"},
        {"print-color-mode", "monochrome"},
        {"multiple-document-handling", "separate-documents-uncollated-copies"}},
       "3",
       "sides=two-sided-short-edge print-color-mode=monochrome collate=false"},
  };
  int nCase = 0;
  for (const CopiesCase& c : cases) {
    SCOPED_TRACE(c.pszName);
    const std::string strPrinter = "copies" + std::to_string(++nCase);
    const std::string strOut = m_server.AddFilePrinter(strPrinter);
    std::string strWhy;
    const int nJob =
        m_server.Print(strPrinter, m_strPdf, "application/pdf", "report", c.app, &strWhy);
    ASSERT_GT(nJob, 0) << strWhy;
    ASSERT_EQ(m_server.WaitForJob(strPrinter, nJob), IPP_JSTATE_COMPLETED) << m_server.Log();
    const std::string strAppJob = ReadFile(OnlyFileIn(strOut));
    const std::string strPrepared = m_server.Dir().File(strPrinter + "-prepared.pdf");
    pwgtest::RunRequest prepare = ProgramRun(
        CUPS_SERVERBIN "/filter/pdftopdf",
        {"pdftopdf", "7", OwnUserName(), "report", c.pszFilterCopies, c.pszFilterOptions, m_strPdf},
        {"PPD=" VX_SAMPLE_PPD, "FINAL_CONTENT_TYPE=application/vnd.cups-vx-pwg"});
    prepare.eOutput = pwgtest::OutputMode::kFile;
    prepare.sOutputPath = strPrepared;
    const RunResult prepared = pwgtest::RunProgram(prepare);
    ASSERT_EQ(prepared.Status(), 0) << prepared.sErr;
    RunResult filter =
        RunWithEnvironment(FILTER_PATH,
                           {"pdftovxpwg", "7", OwnUserName(), "report", c.pszFilterCopies,
                            c.pszFilterOptions, strPrepared},
                           {"PPD=" VX_SAMPLE_PPD, "TMPDIR=" + m_server.Dir().File("tmp")});
    ASSERT_EQ(filter.Status(), 0) << filter.sErr;
    EXPECT_EQ(strAppJob.size(), filter.sOut.size());
    EXPECT_TRUE(strAppJob == filter.sOut) << "the jobs differ";
  }
}

}  // namespace
