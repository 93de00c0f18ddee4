// Documents vxprinter must not print, sent to one running server: each is
// refused before a job exists (client-error-document-format-not-supported)
// or its job is aborted within its limit with a message that says why; the
// server never goes down, a good job prints after each one, and the server
// starts again with the same state file. The documents are made here.
#include <sys/stat.h>

#include <chrono>
#include <functional>
#include <string>

#include "app_server.h"
#include "image_fixtures.h"
#include "wait_until.h"

namespace {

using imagetest::MakeJpeg;
using imagetest::MakePng;
using imagetest::NoisePixels;
using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr char kPrinter[] = "test";
// The processor time limit of the test server: the spinning PDF goes over
// it, every good document stays far inside it.
constexpr int kCpuSeconds = 5;

// A small PDF that keeps ghostscript busy for ever: each of nLevels forms
// draws the one below it ten times, the last a tiny square (10^nLevels
// squares on one page).
std::string NestedFormsPdf(int nLevels) {
  std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R /Resources << "
      "/XObject << /X " +
          std::to_string(4 + nLevels) + " 0 R >> >> >>",
      "<< /Length 5 >>\nstream\n/X Do\nendstream"};
  for (int nLevel = 0; nLevel < nLevels; ++nLevel) {
    std::string strBody = "0 0 1 1 re f";
    std::string strResources;
    if (nLevel > 0) {
      strBody = "/X Do";
      for (int i = 1; i < 10; ++i) strBody += " /X Do";
      strResources = "/Resources << /XObject << /X " + std::to_string(4 + nLevel) + " 0 R >> >> ";
    }
    objects.push_back("<< /Type /XObject /Subtype /Form /BBox [0 0 10 10] " + strResources +
                      "/Length " + std::to_string(strBody.size()) + " >>\nstream\n" + strBody +
                      "\nendstream");
  }
  std::string strPdf = "%PDF-1.4\n";
  std::string strXref = "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (size_t i = 0; i < objects.size(); ++i) {
    char acEntry[32];
    std::snprintf(acEntry, sizeof acEntry, "%010zu 00000 n \n", strPdf.size());
    strXref += acEntry;
    strPdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const size_t nXref = strPdf.size();
  return strPdf + strXref + "trailer\n<< /Size " + std::to_string(objects.size() + 1) +
         " /Root 1 0 R >>\nstartxref\n" + std::to_string(nXref) + "\n%%EOF\n";
}

// A PWG Raster stream of one A4 sRGB page at 300 dpi with only nRows of its
// 3508 rows, each white (runs of 128 pixels and one of 48).
std::string ShortPwgRaster(int nRows) {
  std::string strRow(1, '\0');  // the row's repeat count
  for (int i = 0; i < 19; ++i) strRow += "\x7F\xFF\xFF\xFF";
  strRow += "\x2F\xFF\xFF\xFF";
  std::string strStream = "RaS2" + imagetest::PwgHeader(2480, 3508, 24, 2480 * 3, 19, 300);
  for (int i = 0; i < nRows; ++i) strStream += strRow;
  return strStream;
}

enum class Sent { kPrintJob, kSendDocument, kSubmit };

struct BadDocument {
  const char* pszName;
  std::string strBytes;
  const char* pszFormat;  // document-format sent
  Sent eSent;
  bool bRefused;           // refused before a job exists; else the job is aborted
  std::string strMessage;  // in the refusal or the job's message
};

class DocumentsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string strWhy;
    ASSERT_TRUE(m_server.Start(&strWhy, {"cpu-time-limit=" + std::to_string(kCpuSeconds)}))
        << strWhy;
    const std::string strOut = m_server.Dir().File("out");
    mkdir(strOut.c_str(), 0700);
    ASSERT_TRUE(m_server.AddPrinter(kPrinter, "vx100", "file://" + strOut + "?ext=prn"));
    m_strGood = m_server.Dir().File("good.pdf");
    MakeTestPdf(m_strGood, 1);
  }

  // Create-Job, then Send-Document of the file; the job id, and the
  // Send-Document's status and message.
  int SendDocument(const std::string& strFile, const char* pszFormat, ipp_status_t* peStatus,
                   std::string* pstrMessage) {
    http_t* pHttp = httpConnect2("127.0.0.1", m_server.Port(), nullptr, AF_INET,
                                 HTTP_ENCRYPTION_NEVER, 1, 5000, nullptr);
    if (pHttp == nullptr) return 0;
    const std::string strResource = std::string("/ipp/print/") + kPrinter;
    ipp_t* pCreate = NewRequest(IPP_OP_CREATE_JOB);
    ipp_t* pCreated = cupsDoRequest(pHttp, pCreate, strResource.c_str());
    const int nJob = ippGetInteger(ippFindAttribute(pCreated, "job-id", IPP_TAG_INTEGER), 0);
    ippDelete(pCreated);
    ipp_t* pSend = NewRequest(IPP_OP_SEND_DOCUMENT);
    ippAddInteger(pSend, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", nJob);
    ippAddString(pSend, IPP_TAG_OPERATION, IPP_TAG_MIMETYPE, "document-format", nullptr, pszFormat);
    ippAddBoolean(pSend, IPP_TAG_OPERATION, "last-document", 1);
    ippDelete(cupsDoFileRequest(pHttp, pSend, strResource.c_str(), strFile.c_str()));
    *peStatus = cupsLastError();
    *pstrMessage = cupsLastErrorString();
    httpClose(pHttp);
    return nJob;
  }

  ipp_t* NewRequest(ipp_op_t eOperation) const {
    ipp_t* pRequest = ippNewRequest(eOperation);
    ippAddString(pRequest, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                 m_server.PrinterUri(kPrinter).c_str());
    ippAddString(pRequest, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                 "tester");
    return pRequest;
  }

  // Print-Job, asked again for a few seconds while the printer does not
  // take a raster stream yet (it takes one only when idle); the job id, 0
  // with the status and message.
  int PrintJob(const std::string& strFile, const char* pszFormat, ipp_status_t* peStatus,
               std::string* pstrMessage) {
    int nJob = 0;
    pwgtest::WaitUntil(seconds(10), milliseconds(200), [&] {
      nJob = m_server.Print(kPrinter, strFile, pszFormat, "bad", {}, pstrMessage);
      *peStatus = cupsLastError();
      return nJob != 0 || *peStatus != IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS;
    });
    return nJob;
  }

  // A good document prints: its job completes.
  void ExpectGoodJobPrints() {
    std::string strWhy;
    const int nJob = m_server.Print(kPrinter, m_strGood, "application/pdf", "good", {}, &strWhy);
    ASSERT_GT(nJob, 0) << strWhy << m_server.Log();
    EXPECT_EQ(m_server.WaitForJob(kPrinter, nJob, 120), IPP_JSTATE_COMPLETED) << m_server.Log();
  }

  void Send(const BadDocument& document);

  AppServer m_server;
  std::string m_strGood;
};

void DocumentsTest::Send(const BadDocument& document) {
  const std::string strFile = m_server.Dir().File("bad");
  WriteFile(strFile, document.strBytes);
  ipp_status_t eStatus = IPP_STATUS_OK;
  std::string strMessage;
  int nJob = 0;
  if (document.eSent == Sent::kSubmit) {
    const RunResult run = m_server.Submit({"-d", kPrinter, strFile});
    EXPECT_NE(run.Status(), 0) << run.sOut;
    EXPECT_NE(run.sErr.find(document.strMessage), std::string::npos) << run.sErr;
    return;
  }
  if (document.eSent == Sent::kSendDocument) {
    nJob = SendDocument(strFile, document.pszFormat, &eStatus, &strMessage);
    ASSERT_GT(nJob, 0) << "Create-Job";
  } else {
    nJob = PrintJob(strFile, document.pszFormat, &eStatus, &strMessage);
  }
  if (document.bRefused) {
    EXPECT_EQ(eStatus, IPP_STATUS_ERROR_DOCUMENT_FORMAT_NOT_SUPPORTED) << strMessage;
    EXPECT_NE(strMessage.find(document.strMessage), std::string::npos) << strMessage;
    if (document.eSent == Sent::kPrintJob) {
      EXPECT_EQ(nJob, 0);
    } else {
      // The job Create-Job made has no document: its owner cancels it.
      EXPECT_TRUE(m_server.Cancel(kPrinter, nJob));
    }
    return;
  }
  ASSERT_GT(nJob, 0) << strMessage;
  EXPECT_EQ(m_server.WaitForJob(kPrinter, nJob, 120), IPP_JSTATE_ABORTED) << m_server.Log();
  m_server.JobState(kPrinter, nJob, &strMessage);
  EXPECT_NE(strMessage.find(document.strMessage), std::string::npos) << strMessage;
}

TEST_F(DocumentsTest, BadDocumentsAreRefusedOrAbortedAndTheServerPrintsOn) {
  const std::string strText = "Meeting notes\n- plain text is not printed here\n";
  const std::string strPostScript =
      "%!PS\n/Helvetica findfont 24 scalefont setfont 72 720 moveto (PostScript) show showpage\n";
  const std::vector<uint8_t> noise = NoisePixels(300, 300, 3, 11);
  const std::string strPng = MakePng(300, 300, 3, noise);
  const std::string strJpeg = MakeJpeg(300, 300, 3, noise);
  const std::string strGarbage(reinterpret_cast<const char*>(noise.data()), 4096);
  const std::string strNotSupported = "Document format text/plain is not supported";
  const std::string strUnknown = "The document's format is not one this printer prints";
  const std::string strNotPdf =
      "The document is labelled application/pdf but does not begin as a PDF document does";
  const std::string strTooLarge =
      "The image's 16000 x 16000 pixels exceed the image size limit of 100000000 pixels";
  const BadDocument documents[] = {
      {"text as text/plain", strText, "text/plain", Sent::kPrintJob, true, strNotSupported},
      {"text as application/octet-stream", strText, "application/octet-stream", Sent::kPrintJob,
       true, strUnknown},
      {"text through vxprinter submit", strText, "", Sent::kSubmit, true, strUnknown},
      {"garbage as application/octet-stream", strGarbage, "application/octet-stream",
       Sent::kPrintJob, true, strUnknown},
      {"text by Send-Document", strText, "text/plain", Sent::kSendDocument, true, strNotSupported},
      {"PostScript labelled PDF", strPostScript, "application/pdf", Sent::kPrintJob, true,
       strNotPdf},
      {"PostScript labelled PDF by Send-Document", strPostScript, "application/pdf",
       Sent::kSendDocument, true, strNotPdf},
      {"endless PostScript loop labelled PDF", "%!PS\n{} loop\n", "application/pdf",
       Sent::kPrintJob, true, strNotPdf},
      {"PostScript memory bomb labelled PDF",
       "%!PS\n/a [] def { /a [a 1000000 string] def } loop\n", "application/pdf", Sent::kPrintJob,
       true, strNotPdf},
      {"PDF that keeps ghostscript busy", NestedFormsPdf(12), "application/pdf", Sent::kPrintJob,
       false,
       "The document used more than " + std::to_string(kCpuSeconds) + " seconds of processor time"},
      {"JPEG declaring 16000 x 16000", imagetest::WithJpegSize(strJpeg, 16000, 16000), "image/jpeg",
       Sent::kPrintJob, false, strTooLarge},
      {"PNG declaring 16000 x 16000", imagetest::WithPngSize(strPng, 16000, 16000), "image/png",
       Sent::kPrintJob, false, strTooLarge},
      {"truncated PNG", strPng.substr(0, strPng.size() / 2), "image/png", Sent::kPrintJob, false,
       "The PNG image cannot be read"},
      {"truncated JPEG", strJpeg.substr(0, strJpeg.size() / 2), "image/jpeg", Sent::kPrintJob,
       false, "The JPEG image is cut short"},
      {"PWG header whose width x bits wraps 32 bits",
       "RaS2" + imagetest::PwgHeader(536870913, 1, 24, 3, 19, 300) +
           std::string("\0\0\xFF\xFF\xFF", 5),
       "image/pwg-raster", Sent::kPrintJob, false, "Bad raster page size 536870913 x 1 pixels"},
      {"truncated PWG Raster stream", ShortPwgRaster(2), "image/pwg-raster", Sent::kPrintJob, false,
       "The raster stream ends in page 1 after 2 of its 3508 rows"},
  };
  for (const BadDocument& document : documents) {
    SCOPED_TRACE(document.pszName);
    Send(document);
    ExpectGoodJobPrints();
  }
  // No job of a refused document waits in the state file: the server starts
  // again and prints.
  m_server.Stop();
  std::string strWhy;
  ASSERT_TRUE(m_server.Start(&strWhy, {"cpu-time-limit=" + std::to_string(kCpuSeconds)})) << strWhy;
  ExpectGoodJobPrints();
}

}  // namespace
