// Icons, test page and status updates of every driver (see driver_extras.h).
#include "driver_extras.h"

#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <string_view>
#include <vector>

#include "app_context.h"
#include "state_file.h"

namespace {

#include "printer_icons.inc"

constexpr std::string_view kUsbScheme = "usb:";

// A string as a PDF literal: '\', '(' and ')' escaped, anything outside
// printable ASCII made '?'.
std::string PdfString(const std::string& strText) {
  std::string strOut = "(";
  for (unsigned char c : strText) {
    if (c == '\\' || c == '(' || c == ')') strOut += '\\';
    strOut += (c >= 0x20 && c < 0x7f) ? static_cast<char>(c) : '?';
  }
  return strOut + ")";
}

// The page's content stream: a title, the facts and cyan, magenta, yellow
// and black squares.
std::string PageContent(const std::vector<std::string>& lines) {
  std::string strContent = "BT /F1 24 Tf 72 760 Td (vxprinter test page) Tj ET\n";
  int nY = 720;
  for (const std::string& strLine : lines) {
    strContent +=
        "BT /F1 12 Tf 72 " + std::to_string(nY) + " Td " + PdfString(strLine) + " Tj ET\n";
    nY -= 20;
  }
  static constexpr const char* kColours[] = {"0 1 1 rg", "1 0 1 rg", "1 1 0 rg", "0 0 0 rg"};
  int nX = 72;
  for (const char* pszColour : kColours) {
    strContent += std::string(pszColour) + " " + std::to_string(nX) + " 520 72 72 re f\n";
    nX += 96;
  }
  return strContent;
}

// The test page written to a new file of mode 0600 in the spool directory;
// its path, or "" after a log line.
std::string WriteTestPage(pappl_printer_t* printer, const ModelDriver& driver) {
  const std::string strPath = driver.pContext->options.strSpoolDirectory + "/testpage-" +
                              std::to_string(papplPrinterGetID(printer)) + ".pdf";
  char acTime[64];
  const time_t tNow = time(nullptr);
  tm stTime{};
  strftime(acTime, sizeof acTime, "%Y-%m-%d %H:%M:%S UTC", gmtime_r(&tNow, &stTime));
  const char* pszDevice = papplPrinterGetDeviceURI(printer);
  const std::string strPdf = TestPagePdf(papplPrinterGetName(printer), driver.strDescription,
                                         pszDevice != nullptr ? pszDevice : "", acTime);
  unlink(strPath.c_str());
  std::string strWhy;
  if (!WritePrivateFile(strPath, strPdf, &strWhy)) {
    papplLogPrinter(printer, PAPPL_LOGLEVEL_ERROR, "Cannot write the test page: %s",
                    strWhy.c_str());
    return "";
  }
  return strPath;
}

// PAPPL's test page callback: the path of a new test page in buffer.
const char* TestPage(pappl_printer_t* printer, char* buffer, size_t bufsize) {
  pappl_pr_driver_data_t data;
  papplPrinterGetDriverData(printer, &data);
  const auto* pDriver = static_cast<const ModelDriver*>(data.extension);
  if (pDriver == nullptr || pDriver->pContext == nullptr) return nullptr;
  const std::string strPath = WriteTestPage(printer, *pDriver);
  if (strPath.empty() || strPath.size() >= bufsize) return nullptr;
  std::snprintf(buffer, bufsize, "%s", strPath.c_str());
  return buffer;
}

// PAPPL's status callback, called while the printer is idle: a USB printer
// reports paper out, offline and other faults through its port status;
// socket and file devices have nothing to report without a job.
bool UpdateStatus(pappl_printer_t* printer) {
  const char* pszUri = papplPrinterGetDeviceURI(printer);
  if (pszUri == nullptr || std::string_view(pszUri).rfind(kUsbScheme, 0) != 0) return true;
  pappl_device_t* device = papplPrinterOpenDevice(printer);
  if (device == nullptr) return false;
  const pappl_preason_t reasons = papplDeviceGetStatus(device);
  papplPrinterCloseDevice(printer);
  papplPrinterSetReasons(printer, reasons & PAPPL_PREASON_DEVICE_STATUS,
                         PAPPL_PREASON_DEVICE_STATUS & ~reasons);
  return true;
}

}  // namespace

std::string TestPagePdf(const std::string& strPrinter, const std::string& strModel,
                        const std::string& strDevice, const std::string& strTime) {
  const std::string strContent = PageContent({"Printer: " + strPrinter, "Model: " + strModel,
                                              "Device: " + strDevice, "Printed: " + strTime});
  const std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 4 0 R >> "
      ">> /Contents 5 0 R >>",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
      "<< /Length " + std::to_string(strContent.size()) + " >>\nstream\n" + strContent +
          "endstream"};
  std::string strPdf = "%PDF-1.4\n";
  std::vector<size_t> offsets;
  for (size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(strPdf.size());
    strPdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const size_t nXref = strPdf.size();
  strPdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (size_t nOffset : offsets) {
    char acEntry[32];
    std::snprintf(acEntry, sizeof acEntry, "%010zu 00000 n \n", nOffset);
    strPdf += acEntry;
  }
  strPdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) +
            " /Root 1 0 R >>\nstartxref\n" + std::to_string(nXref) + "\n%%EOF\n";
  return strPdf;
}

void SetDriverExtras(pappl_pr_driver_data_t* pData) {
  pData->testpage_cb = TestPage;
  pData->status_cb = UpdateStatus;
  const struct {
    const unsigned char* pData;
    size_t nSize;
  } icons[] = {{kIcon48, sizeof kIcon48}, {kIcon128, sizeof kIcon128}, {kIcon512, sizeof kIcon512}};
  for (size_t i = 0; i < 3; ++i) {
    pData->icons[i].data = icons[i].pData;
    pData->icons[i].datalen = icons[i].nSize;
  }
}
