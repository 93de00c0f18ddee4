// The pages direct IPP clients get: raster back sides sent turned as
// advertised, PDF laid out on the paper as CUPS' pdftopdf lays it out for a
// queue (checked against ghostscript's rendering of pdftopdf's own output),
// grey raster printed grey, and borderless only for the sizes the model has
// it for.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <set>

#include "app_server.h"
#include "descriptor.h"
#include "ghostscript.h"

namespace {

constexpr int kA4Width = 2480;
constexpr int kA4Height = 3508;

struct PaperPixels {
  const char* pszPwg;
  int nWidth;  // the model's page image (paperinfij2)
  int nHeight;
  const char* pszPjl;  // the PJL paper line
};
constexpr PaperPixels kA4 = {"iso_a4_210x297mm", kA4Width, kA4Height, "@PJL SET PAPER=A4"};
constexpr PaperPixels kLetter = {"na_letter_8.5x11in", 2550, 3300, "@PJL SET PAPER=LETTER"};
constexpr PaperPixels kDl = {"iso_dl_110x220mm", 1299, 2598, nullptr};

// The page turned by 180 degrees: the same RGB pixels read backwards.
std::vector<uint8_t> Turned(const std::vector<uint8_t>& rgb) {
  std::vector<uint8_t> turned(rgb.size());
  const size_t nPixels = rgb.size() / 3;
  for (size_t i = 0; i < nPixels; ++i) std::copy_n(&rgb[i * 3], 3, &turned[(nPixels - 1 - i) * 3]);
  return turned;
}

// Writes pages of A4 at 300 dpi as a PWG or Apple raster stream with
// libcups: RGB, or grey (the pages' first channel).
void WriteRaster(const std::vector<std::vector<uint8_t>>& pages, const std::string& strPath,
                 cups_mode_t mode, const char* pszSides, bool bGrey = false) {
  Descriptor file(open(strPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
  ASSERT_TRUE(file.Valid()) << strPath;
  std::unique_ptr<cups_raster_t, void (*)(cups_raster_t*)> raster(cupsRasterOpen(file.Get(), mode),
                                                                  cupsRasterClose);
  ASSERT_NE(raster, nullptr);
  for (const std::vector<uint8_t>& page : pages) {
    cups_page_header2_t header;
    cupsRasterInitPWGHeader(&header, pwgMediaForPWG(kA4.pszPwg), bGrey ? "sgray_8" : "srgb_8", 300,
                            300, pszSides, "rotated");
    header.cupsHeight = kA4Height;
    header.cupsInteger[CUPS_RASTER_PWG_TotalPageCount] = static_cast<unsigned>(pages.size());
    ASSERT_TRUE(cupsRasterWriteHeader2(raster.get(), &header));
    std::vector<uint8_t> bytes = page;
    if (bGrey) {
      bytes.resize(page.size() / 3);
      for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = page[i * 3];
    }
    ASSERT_EQ(
        cupsRasterWritePixels(raster.get(), bytes.data(), static_cast<unsigned>(bytes.size())),
        bytes.size());
  }
  raster.reset();
  ASSERT_TRUE(file.Close()) << strPath;
}

// A landscape A4 PDF made by ghostscript: a blue page with a red square at
// its bottom left and a green one at its top right, so that turning,
// scaling and cropping all show in the pixels.
void MakeLandscapePdf(const std::string& strPath, SharedTempDir& dir) {
  const std::string strPs = dir.File("landscape.ps");
  WriteFile(strPs,
            "%!PS\n<< /PageSize [842 595] >> setpagedevice\n"
            "0 0 1 setrgbcolor 0 0 842 595 rectfill\n"
            "1 0 0 setrgbcolor 0 0 100 100 rectfill\n"
            "0 1 0 setrgbcolor 742 495 100 100 rectfill\nshowpage\n");
  const RunResult run = pwgtest::RunProgram(pwgtest::GhostscriptRun(
      GHOSTSCRIPT_PATH, {"-sDEVICE=pdfwrite", "-sOutputFile=" + strPath, strPs}));
  ASSERT_EQ(run.Status(), 0) << run.sErr;
}

class PagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string strWhy;
    ASSERT_TRUE(m_server.Start(&strWhy)) << strWhy;
  }

  // Prints the file on a printer of its own and reads the printer job.
  void PrintJob(const std::string& strPrinter, const std::string& strFile,
                const std::string& strFormat, const JobOptions& options, PrintedJob* pJob,
                int* pnJob = nullptr) {
    const std::string strOut = m_server.AddFilePrinter(strPrinter);
    std::string strWhy;
    const int nJob = m_server.Print(strPrinter, strFile, strFormat, "pages", options, &strWhy);
    ASSERT_GT(nJob, 0) << strWhy;
    ASSERT_EQ(m_server.WaitForJob(strPrinter, nJob), IPP_JSTATE_COMPLETED) << m_server.Log();
    ASSERT_TRUE(ReadPrintedJob(ReadFile(OnlyFileIn(strOut)), pJob));
    if (pnJob != nullptr) *pnJob = nJob;
  }

  // The printer's media attributes (media-col-database is sent only when
  // asked for by name); ippDelete the result.
  ipp_t* MediaAttributes(const std::string& strPrinter) {
    http_t* pHttp = httpConnect2("127.0.0.1", m_server.Port(), nullptr, AF_INET,
                                 HTTP_ENCRYPTION_NEVER, 1, 5000, nullptr);
    if (pHttp == nullptr) return nullptr;
    ipp_t* pRequest = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(pRequest, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                 m_server.PrinterUri(strPrinter).c_str());
    static const char* const kNames[] = {"media-col-database", "media-col-ready",
                                         "media-supported"};
    ippAddStrings(pRequest, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 3, nullptr,
                  kNames);
    ipp_t* pResponse = cupsDoRequest(pHttp, pRequest, ("/ipp/print/" + strPrinter).c_str());
    httpClose(pHttp);
    return pResponse;
  }

  AppServer m_server;
};

struct RasterCase {
  const char* pszName;
  cups_mode_t mode;
  const char* pszFormat;
  const char* pszSides;
  bool bBackTurned;  // the client turns back sides (sheet-back rotated: long edge)
};

// Clients send long-edge back sides turned (sheet-back "rotated", URF DM3)
// and short-edge ones as they are; the printer takes the pages as sent.
TEST_F(PagesTest, RasterBackSidesArePrintedAsSent) {
  const std::string strPdf = m_server.Dir().File("doc.pdf");
  MakeTestPdf(strPdf, 3);
  const std::vector<std::vector<uint8_t>> rendered = RenderReference(strPdf, kA4Width, kA4Height);
  ASSERT_EQ(rendered.size(), 3u);
  const RasterCase cases[] = {
      {"pwg long", CUPS_RASTER_WRITE_PWG, "image/pwg-raster", "two-sided-long-edge", true},
      {"pwg short", CUPS_RASTER_WRITE_PWG, "image/pwg-raster", "two-sided-short-edge", false},
      {"urf long", CUPS_RASTER_WRITE_APPLE, "image/urf", "two-sided-long-edge", true},
  };
  int nCase = 0;
  for (const RasterCase& c : cases) {
    SCOPED_TRACE(c.pszName);
    std::vector<std::vector<uint8_t>> sent = rendered;
    if (c.bBackTurned) sent[1] = Turned(sent[1]);
    const std::string strStream = m_server.Dir().File("duplex" + std::to_string(++nCase));
    ASSERT_NO_FATAL_FAILURE(WriteRaster(sent, strStream, c.mode, c.pszSides));
    PrintedJob job;
    ASSERT_NO_FATAL_FAILURE(PrintJob("duplex" + std::to_string(nCase), strStream, c.pszFormat,
                                     {{"sides", c.pszSides}}, &job));
    EXPECT_TRUE(HasPjlLine(job, "@PJL SET DUPLEX=ON"));
    ExpectPages(job, sent, {1, 2, 3}, kA4Width, kA4Height, false, false);
  }
}

// A grey stream without print-color-mode, or with "auto", prints grey; in
// colour mode it prints in colour.
TEST_F(PagesTest, GreyRasterPrintsGrey) {
  std::vector<uint8_t> page(static_cast<size_t>(kA4Width) * kA4Height * 3, 0xFF);
  for (size_t i = 0; i < page.size() / 3 / 2; ++i) {
    page[i * 3] = page[i * 3 + 1] = page[i * 3 + 2] = 0x40;
  }
  const std::string strStream = m_server.Dir().File("grey.pwg");
  ASSERT_NO_FATAL_FAILURE(WriteRaster({page}, strStream, CUPS_RASTER_WRITE_PWG, "one-sided", true));
  const struct {
    const char* pszName;
    JobOptions options;
    bool bGrey;
  } cases[] = {
      {"none", {}, true},
      {"auto", {{"print-color-mode", "auto"}}, true},
      {"color", {{"print-color-mode", "color"}}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pszName);
    PrintedJob job;
    ASSERT_NO_FATAL_FAILURE(
        PrintJob(std::string("grey-") + c.pszName, strStream, "image/pwg-raster", c.options, &job));
    EXPECT_TRUE(
        HasPjlLine(job, c.bGrey ? "@PJL SET RENDERMODE=GRAYSCALE" : "@PJL SET RENDERMODE=COLOR"));
    ExpectPages(job, {page}, {1}, kA4Width, kA4Height, c.bGrey, false);
  }
}

struct PdfCase {
  const char* pszName;
  const char* pszDocument;  // "landscape", "a4" or "letter"
  PaperPixels paper;
  JobOptions options;        // IPP job attributes besides media
  const char* pszReference;  // the queue's options (the sample model's PPD)
  std::vector<int> order;    // reference pages printed (1-based)
};

// Each job's pages are the pages a CUPS queue of the model prints: the
// reference is ghostscript's rendering of what pdftopdf makes of the
// document with the model's PPD (made by the PPD generator) and the job's
// options.
TEST_F(PagesTest, PdfIsLaidOutAsAQueueLaysItOut) {
  const std::string strLandscape = m_server.Dir().File("landscape.pdf");
  ASSERT_NO_FATAL_FAILURE(
      MakeLandscapePdf(strLandscape, const_cast<SharedTempDir&>(m_server.Dir())));
  const std::string strA4 = m_server.Dir().File("a4.pdf");
  MakeTestPdf(strA4, 3);
  const std::string strLetter = m_server.Dir().File("letter.pdf");
  MakeTestPdf(strLetter, 1, "letter", {});
  const PdfCase cases[] = {
      {"landscape on A4, auto", "landscape", kA4, {}, "PageSize=A4", {1}},
      {"landscape on A4, fit",
       "landscape",
       kA4,
       {{"print-scaling", "fit"}},
       "PageSize=A4 print-scaling=fit",
       {1}},
      {"landscape on A4, fill",
       "landscape",
       kA4,
       {{"print-scaling", "fill"}},
       "PageSize=A4 print-scaling=fill",
       {1}},
      {"landscape on A4, none",
       "landscape",
       kA4,
       {{"print-scaling", "none"}},
       "PageSize=A4 print-scaling=none",
       {1}},
      {"landscape on A4, auto-fit",
       "landscape",
       kA4,
       {{"print-scaling", "auto-fit"}},
       "PageSize=A4 print-scaling=auto-fit",
       {1}},
      {"A4 on Letter, auto",
       "a4",
       kLetter,
       {{"page-ranges", "1-1"}},
       "PageSize=Letter page-ranges=1-1",
       {1}},
      {"Letter on A4, auto", "letter", kA4, {}, "PageSize=A4", {1}},
      {"A4 on DL, auto",
       "a4",
       kDl,
       {{"page-ranges", "1-1"}},
       "PageSize=EnvDL page-ranges=1-1",
       {1}},
      {"A4 on DL, fill",
       "a4",
       kDl,
       {{"page-ranges", "1-1"}, {"print-scaling", "fill"}},
       "PageSize=EnvDL print-scaling=fill page-ranges=1-1",
       {1}},
      {"A4 turned to landscape",
       "a4",
       kA4,
       {{"page-ranges", "1-1"}, {"orientation-requested", "4"}},
       "PageSize=A4 orientation-requested=4 page-ranges=1-1",
       {1}},
      {"borderless A4, fill",
       "landscape",
       kA4,
       {{"print-scaling", "fill"},
        {"media-col",
         "{media-size-name=iso_a4_210x297mm media-bottom-margin=0 media-left-margin=0 "
         "media-right-margin=0 media-top-margin=0}"}},
       "PageSize=A4.Fullbleed print-scaling=fill",
       {1}},
      {"page range, two collated copies",
       "a4",
       kA4,
       {{"page-ranges", "2-3"},
        {"copies", "2"},
        {"multiple-document-handling", "separate-documents-collated-copies"}},
       "PageSize=A4 page-ranges=2-3",
       {1, 2, 1, 2}},
      {"page range, three uncollated copies",
       "a4",
       kA4,
       {{"page-ranges", "2-3"},
        {"copies", "3"},
        {"multiple-document-handling", "separate-documents-uncollated-copies"}},
       "PageSize=A4 page-ranges=2-3",
       {1, 1, 1, 2, 2, 2}},
  };
  int nCase = 0;
  for (const PdfCase& c : cases) {
    SCOPED_TRACE(c.pszName);
    const std::string strDocument = m_server.Dir().File(std::string(c.pszDocument) + ".pdf");
    const std::vector<std::vector<uint8_t>> reference = RenderPreparedReference(
        strDocument, VX_SAMPLE_PPD, c.pszReference, c.paper.nWidth, c.paper.nHeight);
    ASSERT_FALSE(reference.empty());
    JobOptions options = c.options;
    const bool bMediaCol = std::any_of(options.begin(), options.end(), [](const auto& option) {
      return option.first == "media-col";
    });
    if (!bMediaCol) options.emplace_back("media", c.paper.pszPwg);
    PrintedJob job;
    int nJob = 0;
    ASSERT_NO_FATAL_FAILURE(PrintJob("pdf" + std::to_string(++nCase), strDocument,
                                     "application/pdf", options, &job, &nJob));
    if (c.paper.pszPjl != nullptr) {
      EXPECT_TRUE(HasPjlLine(job, c.paper.pszPjl));
    }
    ExpectPages(job, reference, c.order, c.paper.nWidth, c.paper.nHeight, false, false);
    ipp_t* pAttrs = m_server.JobAttributes("pdf" + std::to_string(nCase), nJob);
    ASSERT_NE(pAttrs, nullptr);
    EXPECT_EQ(ippGetInteger(ippFindAttribute(pAttrs, "job-impressions", IPP_TAG_INTEGER), 0),
              static_cast<int>(c.order.size()));
    EXPECT_EQ(
        ippGetInteger(ippFindAttribute(pAttrs, "job-impressions-completed", IPP_TAG_INTEGER), 0),
        static_cast<int>(c.order.size()));
    ippDelete(pAttrs);
  }
}

// The sizes whose borderless entries the printer lists in an attribute.
std::set<std::string> BorderlessSizes(ipp_t* pAttrs, const char* pszName) {
  std::set<std::string> sizes;
  ipp_attribute_t* pAttr = ippFindAttribute(pAttrs, pszName, IPP_TAG_BEGIN_COLLECTION);
  for (int i = 0; i < ippGetCount(pAttr); ++i) {
    ipp_t* pCol = ippGetCollection(pAttr, i);
    bool bZero = true;
    for (const char* pszMargin :
         {"media-bottom-margin", "media-left-margin", "media-right-margin", "media-top-margin"}) {
      bZero = bZero && ippGetInteger(ippFindAttribute(pCol, pszMargin, IPP_TAG_INTEGER), 0) == 0;
    }
    const char* pszSize =
        ippGetString(ippFindAttribute(pCol, "media-size-name", IPP_TAG_ZERO), 0, nullptr);
    if (bZero && pszSize != nullptr) sizes.insert(pszSize);
  }
  return sizes;
}

// The sample model has borderless variants of ten sizes: only those are
// offered without margins, and a job asking for another is refused.
TEST_F(PagesTest, BorderlessOnlyWhereTheModelHasIt) {
  const std::string strOut = m_server.AddFilePrinter("borderless");
  ipp_t* pAttrs = MediaAttributes("borderless");
  ASSERT_NE(pAttrs, nullptr);
  const std::set<std::string> expected = {
      "iso_a3_297x420mm", "na_ledger_11x17in",   "iso_a4_210x297mm",   "na_letter_8.5x11in",
      "iso_a6_105x148mm", "na_index-4x6_4x6in",  "na_index-5x8_5x8in", "oe_photo-l_3.5x5in",
      "na_5x7_5x7in",     "jpn_hagaki_100x148mm"};
  EXPECT_EQ(BorderlessSizes(pAttrs, "media-col-database"), expected);
  const int nEntries =
      ippGetCount(ippFindAttribute(pAttrs, "media-col-database", IPP_TAG_BEGIN_COLLECTION));
  const int nSizes = ippGetCount(ippFindAttribute(pAttrs, "media-supported", IPP_TAG_KEYWORD));
  EXPECT_EQ(nEntries, nSizes + static_cast<int>(expected.size()));
  for (const std::string& strSize : BorderlessSizes(pAttrs, "media-col-ready")) {
    EXPECT_EQ(expected.count(strSize), 1u) << strSize << " is ready borderless";
  }
  ippDelete(pAttrs);

  const std::string strPdf = m_server.Dir().File("doc.pdf");
  MakeTestPdf(strPdf, 1);
  const std::string strZero =
      " media-bottom-margin=0 media-left-margin=0 media-right-margin=0 media-top-margin=0}";
  std::string strWhy;
  EXPECT_EQ(m_server.Print("borderless", strPdf, "application/pdf", "a5",
                           {{"media-col", "{media-size-name=iso_a5_148x210mm" + strZero}}, &strWhy),
            0);
  EXPECT_EQ(cupsLastError(), IPP_STATUS_ERROR_ATTRIBUTES_OR_VALUES) << strWhy;
  const int nJob =
      m_server.Print("borderless", strPdf, "application/pdf", "a4",
                     {{"media-col", "{media-size-name=iso_a4_210x297mm" + strZero}}, &strWhy);
  ASSERT_GT(nJob, 0) << strWhy;
  ASSERT_EQ(m_server.WaitForJob("borderless", nJob), IPP_JSTATE_COMPLETED) << m_server.Log();
  PrintedJob job;
  ASSERT_TRUE(ReadPrintedJob(ReadFile(OnlyFileIn(strOut)), &job));
  EXPECT_TRUE(HasPjlLine(job, "@PJL SET BORDERLESS=ON"));
}

}  // namespace
