// CUPS' IPP conformance files run against vxprinter, from a scratch copy
// beside the documents they print: the PDF, PostScript and JPEG documents
// of ipp-1.1.test and the PWG raster samples of ipp-everywhere.test, real
// ones (made by ghostscript) for every resolution and raster type the
// printer advertises, empty ones for the rest (ipptool opens every FILE as
// it reads a file, even for tests it skips).
//
// A file passes when ipptool reports every test in it, none fails, and each
// skip has a reason the printer's own attributes confirm:
//  - Print-URI and Send-URI, which the printer does not offer;
//  - the samples of resolutions and raster types it does not advertise;
//  - tests of optional features it does not advertise: PostScript
//    documents, job-sheets "standard" and number-up 2.
// The files look for print-quality support under the attribute name
// "print-quality", which no printer reports: the test defines those
// variables itself from print-quality-supported, so the quality tests run.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "app_server.h"
#include "ghostscript.h"

namespace {

namespace fs = std::filesystem;

// What the printer advertises that decides which tests run.
struct Offer {
  std::set<std::string> resolutions;  // "300dpi"
  std::set<std::string> types;        // "sgray_8"
  std::set<std::string> formats;
  std::set<std::string> jobSheets;
  std::set<int> qualities;
  std::set<int> operations;
  bool bNumberUp2 = false;
};

std::set<std::string> Strings(ipp_t* attrs, const char* pszName) {
  std::set<std::string> values;
  ipp_attribute_t* attr = ippFindAttribute(attrs, pszName, IPP_TAG_ZERO);
  for (int i = 0; i < ippGetCount(attr); ++i) {
    const char* pszValue = ippGetString(attr, i, nullptr);
    if (pszValue != nullptr) values.insert(pszValue);
  }
  return values;
}

std::set<int> Integers(ipp_t* attrs, const char* pszName) {
  std::set<int> values;
  ipp_attribute_t* attr = ippFindAttribute(attrs, pszName, IPP_TAG_ZERO);
  for (int i = 0; i < ippGetCount(attr); ++i) values.insert(ippGetInteger(attr, i));
  return values;
}

Offer ReadOffer(ipp_t* attrs) {
  Offer offer;
  ipp_attribute_t* res =
      ippFindAttribute(attrs, "pwg-raster-document-resolution-supported", IPP_TAG_RESOLUTION);
  for (int i = 0; i < ippGetCount(res); ++i) {
    ipp_res_t units;
    int nY = 0;
    const int nX = ippGetResolution(res, i, &nY, &units);
    if (nX == nY && units == IPP_RES_PER_INCH) offer.resolutions.insert(std::to_string(nX) + "dpi");
  }
  offer.types = Strings(attrs, "pwg-raster-document-type-supported");
  offer.formats = Strings(attrs, "document-format-supported");
  offer.jobSheets = Strings(attrs, "job-sheets-supported");
  offer.qualities = Integers(attrs, "print-quality-supported");
  offer.operations = Integers(attrs, "operations-supported");
  ipp_attribute_t* numberUp = ippFindAttribute(attrs, "number-up-supported", IPP_TAG_ZERO);
  for (int i = 0; i < ippGetCount(numberUp); ++i) {
    int nUpper = 0;
    const int nLower = ippGetValueTag(numberUp) == IPP_TAG_RANGE
                           ? ippGetRange(numberUp, i, &nUpper)
                           : (nUpper = ippGetInteger(numberUp, i));
    if (nLower <= 2 && 2 <= nUpper) offer.bNumberUp2 = true;
  }
  return offer;
}

// One test of a file: its name and the variables whose absence skips it.
struct TestBlock {
  std::string strName;
  std::vector<std::string> ifNotDefined;
};

// The text of a line outside quotes and comments, quotes kept.
std::string Code(const std::string& strLine) {
  std::string strCode;
  bool bQuoted = false;
  for (char c : strLine) {
    if (c == '"') bQuoted = !bQuoted;
    if (c == '#' && !bQuoted) break;
    strCode += c;
  }
  return strCode;
}

// The tests of a file in the order ipptool runs them, its INCLUDEs (of
// files in the same directory) in place.
void ReadTestBlocks(const fs::path& file, std::vector<TestBlock>* pBlocks) {
  static const std::regex kInclude(R"re(^\s*INCLUDE\s+"([^"]+)")re");
  static const std::regex kName(R"re(^\s*NAME\s+"([^"]*)")re");
  static const std::regex kSkip(R"(^\s*SKIP-IF-NOT-DEFINED\s+(\S+))");
  std::ifstream in(file);
  int nDepth = 0;
  for (std::string strLine; std::getline(in, strLine);) {
    const std::string strCode = Code(strLine);
    std::smatch match;
    if (nDepth == 0 && std::regex_search(strCode, match, kInclude)) {
      ReadTestBlocks(file.parent_path() / match[1].str(), pBlocks);
    } else if (nDepth == 1 && std::regex_search(strCode, match, kName)) {
      pBlocks->back().strName = match[1];
    } else if (nDepth == 1 && std::regex_search(strCode, match, kSkip)) {
      pBlocks->back().ifNotDefined.push_back(match[1]);
    }
    bool bQuoted = false;
    for (char c : strCode) {
      if (c == '"') bQuoted = !bQuoted;
      if (bQuoted) continue;
      if (c == '{' && nDepth++ == 0) pBlocks->emplace_back();
      if (c == '}') --nDepth;
    }
  }
}

// ipptool's verdicts ("PASS", "FAIL", "SKIP") with the names as it prints
// them (cut at 68 characters), in order.
std::vector<std::pair<std::string, std::string>> ReadVerdicts(const std::string& strOut) {
  static const std::regex kVerdict(R"(^    (.*?)\s*\[(PASS|FAIL|SKIP)\]$)");
  std::vector<std::pair<std::string, std::string>> verdicts;
  std::istringstream lines(strOut);
  for (std::string strLine; std::getline(lines, strLine);) {
    std::smatch match;
    if (std::regex_match(strLine, match, kVerdict)) verdicts.emplace_back(match[1], match[2]);
  }
  return verdicts;
}

std::string Upper(std::string str) {
  for (char& c : str) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return str;
}

// Why a test with the variable undefined may be skipped, from the
// printer's attributes; "" when the printer offers what it names.
std::string SkipReason(const std::string& strVariable, const Offer& offer) {
  if (strVariable == "OPTIONAL_PRINT_URI" && offer.operations.count(IPP_OP_PRINT_URI) == 0)
    return "Print-URI is not offered";
  if (strVariable == "OPTIONAL_SEND_URI" && offer.operations.count(IPP_OP_SEND_URI) == 0)
    return "Send-URI is not offered";
  for (const std::string& strRes : offer.resolutions) {
    if (strVariable == "HAVE_" + Upper(strRes)) return "";
  }
  static const std::regex kResolution(R"(HAVE_(\d+)DPI)");
  if (std::regex_match(strVariable, kResolution)) return "resolution not advertised";
  static const std::set<std::string> kTypes = {"black_1", "sgray_8", "srgb_8", "srgb_16", "cmyk_8"};
  for (const std::string& strType : kTypes) {
    if (strVariable == "HAVE_" + Upper(strType) && offer.types.count(strType) == 0)
      return "raster type not advertised";
  }
  if (strVariable == "OPTIONAL_POSTSCRIPT" && offer.formats.count("application/postscript") == 0)
    return "PostScript is not offered";
  if (strVariable == "OPTIONAL_STANDARD_SHEET" && offer.jobSheets.count("standard") == 0)
    return "job-sheets standard is not offered";
  if (strVariable == "OPTIONAL_2UP" && !offer.bNumberUp2) return "number-up 2 is not offered";
  return "";
}

// A raster type of the samples, as ghostscript's pwgraster device makes it.
struct SampleType {
  const char* pszDir;   // "sgray-8"
  const char* pszType;  // "sgray_8"
  const char* pszColorSpace;
  const char* pszBits;
};

constexpr SampleType kSampleTypes[] = {
    {"black-1", "black_1", "3", "1"}, {"sgray-8", "sgray_8", "18", "8"},
    {"srgb-8", "srgb_8", "19", "8"},  {"srgb-16", "srgb_16", "19", "16"},
    {"cmyk-8", "cmyk_8", "6", "8"},
};

class ConformanceTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    if (IPPTOOL_PATH[0] == '\0') GTEST_SKIP() << "ipptool (cups-ipp-utils) is not installed";
    std::string strWhy;
    ASSERT_TRUE(m_server.Start(&strWhy)) << strWhy;
    ASSERT_NE(m_server.AddFilePrinter("test"), "");
    ipp_t* pAttrs = m_server.PrinterAttributes("test");
    ASSERT_NE(pAttrs, nullptr);
    m_offer = ReadOffer(pAttrs);
    ippDelete(pAttrs);
    m_dir = m_server.Dir().File("ipptool");
    fs::create_directories(m_dir);
    for (const auto& entry : fs::directory_iterator(IPPTOOL_FILES)) {
      if (entry.path().extension() == ".test")
        fs::copy_file(entry.path(), m_dir / entry.path().filename());
    }
    MakeDocuments();
  }

  void Ghostscript(std::vector<std::string> args) {
    RunResult run = pwgtest::RunProgram(pwgtest::GhostscriptRun(GHOSTSCRIPT_PATH, args));
    ASSERT_EQ(run.Status(), 0) << run.sErr;
  }

  // The documents ipp-1.1.test prints.
  void MakeDocuments() {
    for (const char* pszPaper : {"a4", "letter"}) {
      const std::string strPdf = (m_dir / ("document-" + std::string(pszPaper) + ".pdf")).string();
      MakeTestPdf(strPdf, 2, pszPaper, {});
      MakeTestPdf((m_dir / ("onepage-" + std::string(pszPaper) + ".pdf")).string(), 1, pszPaper,
                  {});
      Ghostscript(
          {"-sDEVICE=ps2write",
           "-sOutputFile=" + (m_dir / ("document-" + std::string(pszPaper) + ".ps")).string(),
           strPdf});
    }
    const std::string strA4 = (m_dir / "onepage-a4.pdf").string();
    Ghostscript({"-sDEVICE=jpeg", "-r50", "-sOutputFile=" + (m_dir / "color.jpg").string(), strA4});
    Ghostscript(
        {"-sDEVICE=jpeggray", "-r50", "-sOutputFile=" + (m_dir / "gray.jpg").string(), strA4});
  }

  // The raster samples ipp-everywhere.test names: real ones for what the
  // printer advertises, empty ones for the rest.
  void MakeRasterSamples() {
    static const std::regex kSample(
        R"(FILE\s+(pwg-raster-samples-(\d+dpi)/([a-z0-9-]+)/(.+)-[a-z]+-\d+-\d+dpi\.pwg))");
    std::ifstream in(m_dir / "ipp-everywhere.test");
    std::set<std::string> made;
    for (std::string strLine; std::getline(in, strLine);) {
      std::smatch match;
      if (!std::regex_search(strLine, match, kSample) || !made.insert(match[1]).second) continue;
      const fs::path sample = m_dir / match[1].str();
      fs::create_directories(sample.parent_path());
      const SampleType* pType = nullptr;
      for (const SampleType& type : kSampleTypes) {
        if (match[3] == type.pszDir) pType = &type;
      }
      if (pType == nullptr || m_offer.resolutions.count(match[2]) == 0 ||
          m_offer.types.count(pType->pszType) == 0) {
        std::ofstream(sample).flush();
        continue;
      }
      RenderSample(match[4], match[2], *pType, sample);
      ++m_nRealSamples;
    }
  }

  // One sample page set: the A4 and Letter documents on their paper, the
  // photo samples on 4x6 inches.
  void RenderSample(const std::string& strDocument, const std::string& strResolution,
                    const SampleType& type, const fs::path& sample) {
    std::vector<std::string> args = {
        "-sDEVICE=pwgraster", "-r" + strResolution.substr(0, strResolution.size() - 3),
        std::string("-dcupsColorSpace=") + type.pszColorSpace,
        std::string("-dcupsBitsPerColor=") + type.pszBits, "-sOutputFile=" + sample.string()};
    if (strDocument.find("4x6") != std::string::npos) {
      args.insert(args.end(),
                  {"-dDEVICEWIDTHPOINTS=288", "-dDEVICEHEIGHTPOINTS=432", "-dFIXEDMEDIA",
                   "-dPDFFitPage", (m_dir / "onepage-a4.pdf").string()});
    } else {
      args.push_back((m_dir / (strDocument + ".pdf")).string());
    }
    Ghostscript(args);
  }

  AppServer m_server;
  Offer m_offer;
  fs::path m_dir;
  int m_nRealSamples = 0;
};

TEST_P(ConformanceTest, EveryTestRunsOrHasAReason) {
  MakeRasterSamples();
  const fs::path file = m_dir / GetParam();
  std::vector<std::string> options = {"-V", "2.0", "-T",
                                      "60", "-f",  (m_dir / "document-a4.pdf").string()};
  // The files' own check looks for an attribute named print-quality.
  const std::pair<int, const char*> kQualities[] = {{IPP_QUALITY_DRAFT, "OPTIONAL_DRAFT_QUALITY"},
                                                    {IPP_QUALITY_NORMAL, "OPTIONAL_NORMAL_QUALITY"},
                                                    {IPP_QUALITY_HIGH, "OPTIONAL_HIGH_QUALITY"},
                                                    {IPP_QUALITY_HIGH, "OPTIONAL_BEST_QUALITY"}};
  for (const auto& [nQuality, pszVariable] : kQualities) {
    if (m_offer.qualities.count(nQuality) != 0)
      options.insert(options.end(), {"-d", std::string(pszVariable) + "=1"});
  }
  options.push_back("-t");
  RunResult run = m_server.Ipptool("test", options, file.string());
  EXPECT_EQ(run.sOut.find("cannot be read"), std::string::npos) << run.sOut;
  EXPECT_EQ(run.sErr.find("cannot be read"), std::string::npos) << run.sErr;

  std::vector<TestBlock> blocks;
  ReadTestBlocks(file, &blocks);
  const auto verdicts = ReadVerdicts(run.sOut);
  ASSERT_EQ(verdicts.size(), blocks.size()) << "ipptool did not report every test:\n"
                                            << run.sOut << run.sErr;
  std::map<std::string, int> counts;
  std::map<std::string, int> reasons;
  for (size_t i = 0; i < blocks.size(); ++i) {
    const auto& [strName, strVerdict] = verdicts[i];
    EXPECT_EQ(strName, blocks[i].strName.substr(0, strName.size())) << "test " << i + 1;
    ++counts[strVerdict];
    EXPECT_NE(strVerdict, "FAIL") << strName << "\n" << run.sOut;
    if (strVerdict != "SKIP") continue;
    std::string strReason;
    for (const std::string& strVariable : blocks[i].ifNotDefined) {
      if (strReason.empty()) strReason = SkipReason(strVariable, m_offer);
    }
    EXPECT_FALSE(strReason.empty()) << "skipped without a reason the printer confirms: " << strName;
    ++reasons[strReason];
  }
  std::cout << GetParam() << ": " << blocks.size() << " tests, " << counts["PASS"] + counts["FAIL"]
            << " ran, " << counts["PASS"] << " passed, " << counts["FAIL"] << " failed, "
            << counts["SKIP"] << " skipped; " << m_nRealSamples << " raster samples made\n";
  // ipptool's own summary counts the tests of the named file only, not
  // those of the files it includes.
  static const std::regex kSummary(R"(Summary: [^\n]*)");
  std::smatch summary;
  if (std::regex_search(run.sOut, summary, kSummary))
    std::cout << "  ipptool: " << summary[0] << "\n";
  for (const auto& [strReason, nCount] : reasons)
    std::cout << "  skipped: " << nCount << " x " << (strReason.empty() ? "NO REASON" : strReason)
              << "\n";
  EXPECT_GT(counts["PASS"], 0) << run.sOut << run.sErr;
}

INSTANTIATE_TEST_SUITE_P(CupsFiles, ConformanceTest,
                         ::testing::Values("ipp-1.1.test", "ipp-2.0.test", "ipp-everywhere.test"),
                         [](const auto& info) {
                           std::string strName = info.param;
                           return std::regex_replace(strName, std::regex("[^A-Za-z0-9]"), "_");
                         });

// PAPPL counts up-times in whole seconds from 0; the standard's range, and
// the files, start at 1.
TEST(UpTime, IsAtLeastOneInTheFirstSecond) {
  AppServer server;
  std::string strWhy;
  ASSERT_TRUE(server.Start(&strWhy)) << strWhy;
  ASSERT_NE(server.AddFilePrinter("test"), "");
  ipp_t* pAttrs = server.PrinterAttributes("test");
  ASSERT_NE(pAttrs, nullptr);
  EXPECT_GE(ippGetInteger(ippFindAttribute(pAttrs, "printer-up-time", IPP_TAG_INTEGER), 0), 1);
  ippDelete(pAttrs);
}

}  // namespace

namespace {

// The answer to a Print-Job or Create-Job of a job held on job-hold-until
// says why it is held (PAPPL 1.3.1 left job-state-reasons out).
TEST(HeldJobAnswer, NamesTheHold) {
  AppServer server;
  std::string strPdf;
  ASSERT_TRUE(server.StartWithPdf(1, &strPdf));
  ASSERT_NE(server.AddFilePrinter("test"), "");
  for (ipp_op_t op : {IPP_OP_PRINT_JOB, IPP_OP_CREATE_JOB}) {
    http_t* pHttp = httpConnect2("127.0.0.1", server.Port(), nullptr, AF_INET,
                                 HTTP_ENCRYPTION_NEVER, 1, 30000, nullptr);
    ASSERT_NE(pHttp, nullptr);
    ipp_t* pRequest = ippNewRequest(op);
    const std::string strUri = server.PrinterUri("test");
    ippAddString(pRequest, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, strUri.c_str());
    ippAddString(pRequest, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                 "tester");
    ippAddString(pRequest, IPP_TAG_OPERATION, IPP_TAG_MIMETYPE, "document-format", nullptr,
                 "application/pdf");
    ippAddString(pRequest, IPP_TAG_JOB, IPP_TAG_KEYWORD, "job-hold-until", nullptr, "indefinite");
    ipp_t* pResponse = op == IPP_OP_PRINT_JOB
                           ? cupsDoFileRequest(pHttp, pRequest, "/ipp/print/test", strPdf.c_str())
                           : cupsDoRequest(pHttp, pRequest, "/ipp/print/test");
    ipp_attribute_t* reasons = ippFindAttribute(pResponse, "job-state-reasons", IPP_TAG_KEYWORD);
    EXPECT_EQ(ippGetStatusCode(pResponse), IPP_STATUS_OK) << ippOpString(op);
    EXPECT_TRUE(ippContainsString(reasons, "job-hold-until-specified")) << ippOpString(op);
    EXPECT_EQ(ippGetGroupTag(reasons), IPP_TAG_JOB) << ippOpString(op);
    // A held job would keep the server from stopping for a minute.
    const int nJob = ippGetInteger(ippFindAttribute(pResponse, "job-id", IPP_TAG_INTEGER), 0);
    EXPECT_TRUE(server.Cancel("test", nJob)) << ippOpString(op);
    ippDelete(pResponse);
    httpClose(pHttp);
  }
}

}  // namespace
