// Printer defaults through each way in ("vxprinter modify -o" and
// Set-Printer-Attributes through libcups): each takes effect in the next
// job (its PJL header) and survives a restart, or is refused naming the
// attribute with nothing changed.
#include <sys/stat.h>

#include <functional>

#include "app_server.h"

namespace {

// Adds a default's attribute to a Set-Printer-Attributes request.
using AddDefault = std::function<void(ipp_t*)>;

AddDefault Keyword(const char* pszName, const char* pszValue) {
  return [=](ipp_t* request) {
    ippAddString(request, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, pszName, nullptr, pszValue);
  };
}

AddDefault Enum(const char* pszName, int nValue) {
  return [=](ipp_t* request) {
    ippAddInteger(request, IPP_TAG_PRINTER, IPP_TAG_ENUM, pszName, nValue);
  };
}

AddDefault Text(const char* pszName, const char* pszValue) {
  return [=](ipp_t* request) {
    ippAddString(request, IPP_TAG_PRINTER, IPP_TAG_TEXT, pszName, nullptr, pszValue);
  };
}

// media-col-default with one keyword member.
AddDefault MediaCol(const char* pszMember, const char* pszValue) {
  return [=](ipp_t* request) {
    ipp_t* col = ippNew();
    ippAddString(col, IPP_TAG_ZERO, IPP_TAG_KEYWORD, pszMember, nullptr, pszValue);
    ippAddCollection(request, IPP_TAG_PRINTER, "media-col-default", col);
    ippDelete(col);
  };
}

class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(m_server.StartWithPdf(2, &m_strPdf)); }

  // Set-Printer-Attributes as the administrator (this process's user, the
  // server's own); the response's status.
  ipp_status_t SetDefaults(const std::string& strPrinter, const std::vector<AddDefault>& adds) {
    ipp_t* request = ippNewRequest(IPP_OP_SET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                 m_server.PrinterUri(strPrinter).c_str());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                 OwnUserName().c_str());
    for (const AddDefault& add : adds) add(request);
    http_t* http = httpConnect2("127.0.0.1", m_server.Port(), nullptr, AF_INET,
                                HTTP_ENCRYPTION_NEVER, 1, 30000, nullptr);
    if (http == nullptr) {
      ippDelete(request);
      return IPP_STATUS_ERROR_SERVICE_UNAVAILABLE;
    }
    ippDelete(cupsDoRequest(http, request, ("/ipp/print/" + strPrinter).c_str()));
    httpClose(http);
    return cupsLastError();
  }

  // Prints the two-page PDF and returns its job's PJL header.
  PrintedJob PrintNext(const std::string& strPrinter, const std::string& strOut) {
    PrintedJob job;
    const int nJob = m_server.Print(strPrinter, m_strPdf, "application/pdf", "next", {});
    EXPECT_GT(nJob, 0);
    EXPECT_EQ(m_server.WaitForJob(strPrinter, nJob), IPP_JSTATE_COMPLETED) << m_server.Log();
    const std::string strFile = OnlyFileIn(strOut);
    EXPECT_FALSE(strFile.empty()) << m_server.Log();
    EXPECT_TRUE(ReadPrintedJob(ReadFile(strFile), &job));
    return job;
  }

  // A printer attribute's value as ippAttributeString writes it.
  std::string PrinterValue(const std::string& strPrinter, const char* pszName) {
    ipp_t* attrs = m_server.PrinterAttributes(strPrinter);
    char acValue[1024] = "";
    ippAttributeString(ippFindAttribute(attrs, pszName, IPP_TAG_ZERO), acValue, sizeof acValue);
    ippDelete(attrs);
    return acValue;
  }

  AppServer m_server;
  std::string m_strPdf;
};

// Each default, set one way or the other on a printer of its own, is in
// the next job's PJL header.
TEST_F(SettingsTest, EveryDefaultTakesEffectInTheNextJob) {
  const struct {
    const char* pszPrinter;
    std::vector<std::string> modify;  // "-o" values of vxprinter modify ({} = through IPP)
    AddDefault ipp;
    const char* pszPjl;
  } cases[] = {
      {"m-sides", {"sides=two-sided-long-edge"}, nullptr, "@PJL SET DUPLEX=ON"},
      {"m-quality", {"print-quality=high"}, nullptr, "@PJL SET PRINTQUALITY=HIGH"},
      {"m-color", {"print-color-mode=monochrome"}, nullptr, "@PJL SET RENDERMODE=GRAYSCALE"},
      {"m-media", {"media=na_letter_8.5x11in"}, nullptr, "@PJL SET PAPER=LETTER"},
      {"m-source", {"media-source=tray-2"}, nullptr, "@PJL SET SOURCETRAY=TRAY2"},
      {"i-sides", {}, Keyword("sides-default", "two-sided-long-edge"), "@PJL SET DUPLEX=ON"},
      {"i-quality",
       {},
       Enum("print-quality-default", IPP_QUALITY_HIGH),
       "@PJL SET PRINTQUALITY=HIGH"},
      {"i-color",
       {},
       Keyword("print-color-mode-default", "monochrome"),
       "@PJL SET RENDERMODE=GRAYSCALE"},
      {"i-source", {}, MediaCol("media-source", "tray-2"), "@PJL SET SOURCETRAY=TRAY2"},
  };
  for (const auto& c : cases) {
    const std::string strOut = m_server.AddFilePrinter(c.pszPrinter);
    if (c.ipp) {
      EXPECT_EQ(SetDefaults(c.pszPrinter, {c.ipp}), IPP_STATUS_OK)
          << c.pszPrinter << ": " << cupsLastErrorString();
    } else {
      std::vector<std::string> args = {"-d", c.pszPrinter};
      for (const std::string& strOption : c.modify) args.insert(args.end(), {"-o", strOption});
      const RunResult modify = m_server.Command("modify", args);
      EXPECT_EQ(modify.Status(), 0) << c.pszPrinter << ": " << modify.sErr;
    }
    EXPECT_TRUE(HasPjlLine(PrintNext(c.pszPrinter, strOut), c.pszPjl)) << c.pszPrinter;
  }
}

// Location, organization and sides are where they belong after the set and
// after a restart; printer-geo-location is untouched.
TEST_F(SettingsTest, DescriptionsAndSidesSurviveARestart) {
  m_server.AddFilePrinter("office");
  ASSERT_EQ(SetDefaults("office", {Text("printer-location", "Room 12"),
                                   Text("printer-organization", "Accounts"),
                                   Keyword("sides-default", "two-sided-short-edge")}),
            IPP_STATUS_OK)
      << cupsLastErrorString();
  const RunResult modify =
      m_server.Command("modify", {"-d", "office", "-o", "printer-organizational-unit=North"});
  ASSERT_EQ(modify.Status(), 0) << modify.sErr;
  for (int nRun = 0; nRun < 2; ++nRun) {
    EXPECT_EQ(PrinterValue("office", "printer-location"), "Room 12") << nRun;
    EXPECT_EQ(PrinterValue("office", "printer-organization"), "Accounts") << nRun;
    EXPECT_EQ(PrinterValue("office", "printer-organizational-unit"), "North") << nRun;
    EXPECT_EQ(PrinterValue("office", "sides-default"), "two-sided-short-edge") << nRun;
    EXPECT_NE(PrinterValue("office", "printer-geo-location"), "Room 12") << nRun;
    m_server.Stop();
    std::string strWhy;
    ASSERT_TRUE(m_server.Start(&strWhy)) << strWhy;
  }
}

// Values the printer cannot use are refused with the attribute named, the
// rest of the request is not applied, and the server keeps running (an
// unknown media-size-name crashed PAPPL 1.3.1).
TEST_F(SettingsTest, UnusableValuesAreRefusedAndChangeNothing) {
  m_server.AddFilePrinter("office");
  const struct {
    AddDefault bad;
    const char* pszNamed;
  } cases[] = {
      {Keyword("sides-default", "three-sided"), "sides-default"},
      {Enum("print-quality-default", 9), "print-quality-default"},
      {Enum("orientation-requested-default", 0), "orientation-requested-default"},
      {Keyword("print-scaling-default", "stretch"), "print-scaling-default"},
      {Keyword("print-content-optimize-default", "poster"), "print-content-optimize-default"},
      {MediaCol("media-source", "tray-9"), "media-col-default"},
      {MediaCol("media-type", "vellum"), "media-col-default"},
      {MediaCol("media-size-name", "no_such_size"), "media-col-default"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SetDefaults("office", {Text("printer-location", "Moved"),
                                     Keyword("sides-default", "two-sided-long-edge"), c.bad}),
              IPP_STATUS_ERROR_ATTRIBUTES_OR_VALUES)
        << c.pszNamed;
    EXPECT_NE(std::string(cupsLastErrorString()).find(c.pszNamed), std::string::npos)
        << cupsLastErrorString();
  }
  EXPECT_EQ(PrinterValue("office", "printer-location"), "");
  EXPECT_EQ(PrinterValue("office", "sides-default"), "one-sided");
  EXPECT_EQ(PrinterValue("office", "print-quality-default"), "normal");
  const RunResult modify = m_server.Command("modify", {"-d", "office", "-o", "sides=sideways"});
  EXPECT_EQ(modify.Status(), 1);
  EXPECT_NE(modify.sErr.find("sides-default"), std::string::npos) << modify.sErr;
}

}  // namespace
