// How a CUPS job's copies and options become the model's settings: the
// order of precedence, standard and PPD names, refused and bad values, the
// PIN, copies from pdftopdf and the PPD's constraints.
#include "job_request.h"

#include <gtest/gtest.h>

#include <map>

#include "job_settings_file.h"
#include "ppd_constraints.h"

namespace {

// The sample model as the filter's test tree holds it.
ModelOffer SampleModel() {
  ModelOffer offer;
  std::string strError;
  EXPECT_TRUE(ReadModelOffer(FILTER_TREE_DIR "/printers/", VX_SAMPLE_MODEL, &offer, &strError))
      << strError;
  return offer;
}

// A small model: few items, one quality, no collation, up to 99 copies.
ModelOffer SmallModel() {
  ModelOffer offer;
  offer.strModel = "TST1";
  offer.pageSizes = {{"A4", "VxA4_B", "Letter"}, "A4"};
  offer.mediaTypes = {{"Plain", "Glossy", "Env"}, "Plain"};
  offer.inputSlots = {{"AutoSelect"}, "AutoSelect"};
  offer.resolutions = {{"Normal"}, "Normal"};
  offer.duplex = {{"None", "DuplexNoTumble"}, "None"};
  offer.colorModes = {{"Auto", "Mono"}, "Auto"};
  offer.collate = {{"OFF"}, "OFF"};
  offer.skipBlank = {{"OFF", "ON"}, "OFF"};
  offer.nCopiesMax = 99;
  return offer;
}

// The queue defaults: the sample model's generated PPD, with changes.
PpdInfo QueueDefaults(const std::map<std::string, std::string>& changes = {}) {
  PpdInfo ppd;
  std::string strError;
  EXPECT_TRUE(ReadPpdInfo(VX_SAMPLE_PPD, &ppd, &strError)) << strError;
  for (const auto& [strKeyword, strChoice] : changes) ppd.defaults[strKeyword] = strChoice;
  return ppd;
}

struct Resolved {
  bool bOk = false;
  JobRequest request;
  std::map<std::string, std::string> pairs;  // switch -> value
  std::string strError;
};

Resolved Resolve(const char* pszCopies, const char* pszOptions, const PpdInfo& ppd,
                 const ModelOffer& offer, const PreparedDocument& prepared = {}) {
  cups_option_t* pOptions = nullptr;
  const int nOptions = cupsParseOptions(pszOptions, 0, &pOptions);
  Resolved result;
  result.bOk = ResolveJobRequest(pszCopies, nOptions, pOptions, ppd, offer, prepared,
                                 &result.request, &result.strError);
  cupsFreeOptions(nOptions, pOptions);
  std::vector<SettingPair> pairs;
  if (result.bOk && JobRequestPairs(result.request, offer, &pairs, &result.strError)) {
    for (const SettingPair& pair : pairs) result.pairs[pair.strSwitch] = pair.strValue;
  }
  return result;
}

std::string AllWarnings(const JobRequest& request) {
  std::string strText;
  for (const std::string& strWarning : request.warnings) strText += strWarning + "\n";
  return strText;
}

// Each row: the job's options and the setting they give; the job's PPD
// option wins over its standard option, which wins over the queue default.
TEST(JobRequestTest, StandardAndPpdNamesInTheirOrder) {
  struct Case {
    const char* pszOptions;
    const char* pszSwitch;
    const char* pszValue;
  };
  const Case kCases[] = {
      {"", "-pt", "A4"},
      {"media=Letter", "-pt", "Letter"},
      {"media=na-letter", "-pt", "Letter"},  // IPP 1.1 name
      {"media=iso_a5_148x210mm", "-pt", "A5"},
      {"media=A4.Fullbleed", "-pt", "VxA4_B"},
      {"media=A4,photographic-glossy,tray-2", "-pt", "A4"},
      {"media=A4,photographic-glossy,tray-2", "-md", "Glossy"},
      {"media=A4,photographic-glossy,tray-2", "-inslot", "Tray2"},
      {"PageSize=A5 media=Letter", "-pt", "A5"},
      {"PageRegion=A6.Fullbleed", "-pt", "VxA6_B"},
      {"PageSize=VxA6_B", "-pt", "VxA6_B"},  // the settings file's own value
      {"", "-md", "Plain"},
      {"media-type=photographic-glossy", "-md", "Glossy"},
      {"MediaType=envelope media-type=photographic-glossy", "-md", "Env"},
      {"media-type=lightweight-envelope", "-md", "EnvThin"},  // as CUPS lists it
      {"media-type=envelope-lightweight", "-md", "EnvThin"},  // as PWG registers it
      {"MediaType=Glossy", "-md", "Glossy"},
      {"media-source=by-pass-tray", "-inslot", "MPTray"},
      {"InputSlot=tray-1 media-source=manual", "-inslot", "Tray1"},
      {"", "-reso", "Normal"},
      {"print-quality=5", "-reso", "Fine"},
      {"print-quality=draft", "-reso", "Draft"},
      {"cupsPrintQuality=high", "-reso", "Fine"},
      // libcups keeps the later of cupsPrintQuality and print-quality (and
      // leaks its array when the earlier one was the only option).
      {"number-up=1 print-quality=5 cupsPrintQuality=Draft", "-reso", "Draft"},
      {"", "-corm", "FullColor"},
      {"print-color-mode=monochrome", "-corm", "Mono"},
      {"print-color-mode=process-monochrome", "-corm", "Mono"},
      {"print-color-mode=auto", "-corm", "Auto"},
      {"ColorModel=Gray", "-corm", "Mono"},
      {"ColorModel=RGB print-color-mode=monochrome", "-corm", "FullColor"},
      {"", "-duplex", "None"},
      {"sides=two-sided-long-edge", "-duplex", "DuplexNoTumble"},
      {"sides=two-sided-short-edge", "-duplex", "DuplexTumble"},
      {"Duplex=DuplexTumble sides=one-sided", "-duplex", "DuplexTumble"},
      {"", "-collate", "OFF"},
      {"collate", "-collate", "ON"},
      {"nocollate", "-collate", "OFF"},
      {"Collate=True", "-collate", "ON"},
      {"multiple-document-handling=separate-documents-collated-copies", "-collate", "ON"},
      {"", "-sb", "OFF"},
      {"VXSkipBlank=ON", "-sb", "ON"},
  };
  const ModelOffer offer = SampleModel();
  const PpdInfo ppd = QueueDefaults();
  for (const Case& test : kCases) {
    SCOPED_TRACE(std::string(test.pszOptions) + " " + test.pszSwitch);
    Resolved result = Resolve("1", test.pszOptions, ppd, offer);
    ASSERT_TRUE(result.bOk) << result.strError;
    EXPECT_EQ(result.pairs[test.pszSwitch], test.pszValue);
    EXPECT_EQ(AllWarnings(result.request), "");
  }
}

// A queue default (the PPD's, set with lpadmin -o ColorModel=Gray) gives
// way to the job's own choice in either name.
TEST(JobRequestTest, JobChoiceWinsOverQueueDefault) {
  struct Case {
    const char* pszOptions;
    const char* pszSwitch;
    const char* pszValue;
  };
  const Case kCases[] = {
      {"", "-corm", "Mono"},
      {"print-color-mode=color", "-corm", "FullColor"},
      {"ColorModel=RGB", "-corm", "FullColor"},
      {"", "-duplex", "DuplexNoTumble"},
      {"sides=one-sided", "-duplex", "None"},
      {"", "-reso", "Fine"},
      {"print-quality=3", "-reso", "Draft"},
      {"", "-pt", "Letter"},
      {"media=A4", "-pt", "A4"},
  };
  const ModelOffer offer = SampleModel();
  const PpdInfo ppd = QueueDefaults({{"ColorModel", "Gray"},
                                     {"Duplex", "DuplexNoTumble"},
                                     {"cupsPrintQuality", "High"},
                                     {"PageSize", "Letter"}});
  for (const Case& test : kCases) {
    SCOPED_TRACE(test.pszOptions);
    Resolved result = Resolve("1", test.pszOptions, ppd, offer);
    ASSERT_TRUE(result.bOk) << result.strError;
    EXPECT_EQ(result.pairs[test.pszSwitch], test.pszValue);
  }
}

// A value the model does not take for a setting other than the paper is
// replaced by the next one in the order, and a warning says which.
TEST(JobRequestTest, BadValuesPrintWithTheDefaultAndAWarning) {
  struct Case {
    const char* pszOptions;
    const char* pszSwitch;
    const char* pszValue;
    const char* pszWarning;
  };
  const Case kCases[] = {
      {"sides=foo", "-duplex", "None",
       "sides=foo is not a two-sided setting of the VX100; printing with the queue default "
       "Duplex=None instead\n"},
      {"print-color-mode=bogus", "-corm", "FullColor",
       "print-color-mode=bogus is not a colour mode of the VX100; printing with the queue "
       "default ColorModel=RGB instead\n"},
      {"collate=maybe", "-collate", "OFF",
       "collate=maybe is not a collation setting of the VX100; printing with the queue "
       "default Collate=False instead\n"},
      {"print-quality=7", "-reso", "Normal",
       "print-quality=7 is not a print quality of the VX100; printing with the queue default "
       "cupsPrintQuality=Normal instead\n"},
      {"ColorModel=Purple print-color-mode=monochrome", "-corm", "Mono",
       "ColorModel=Purple is not a colour mode of the VX100; printing with "
       "print-color-mode=monochrome instead\n"},
      {"VXSkipBlank=maybe", "-sb", "OFF",
       "VXSkipBlank=maybe is not a blank-page setting of the VX100; printing with the queue "
       "default VXSkipBlank=OFF instead\n"},
  };
  const ModelOffer offer = SampleModel();
  const PpdInfo ppd = QueueDefaults();
  for (const Case& test : kCases) {
    SCOPED_TRACE(test.pszOptions);
    Resolved result = Resolve("1", test.pszOptions, ppd, offer);
    ASSERT_TRUE(result.bOk) << result.strError;
    EXPECT_EQ(result.pairs[test.pszSwitch], test.pszValue);
    EXPECT_EQ(AllWarnings(result.request), test.pszWarning);
  }
  // Known to the standard names but not to this model: two-sided short edge.
  Resolved small = Resolve("1", "sides=two-sided-short-edge", QueueDefaults(), SmallModel());
  ASSERT_TRUE(small.bOk) << small.strError;
  EXPECT_EQ(small.pairs["-duplex"], "None");
  EXPECT_EQ(AllWarnings(small.request),
            "sides=two-sided-short-edge is not a two-sided setting of the TST1; printing with "
            "the queue default Duplex=None instead\n");
}

// Paper, copies and the PIN are not guessed: a value the model does not
// take fails the job, named as the job gave it (never the PIN itself).
TEST(JobRequestTest, RefusedValuesNameTheOptionAndTheModel) {
  struct Case {
    const char* pszCopies;
    const char* pszOptions;
    bool bSmallModel;
    const char* pszError;
  };
  const Case kCases[] = {
      {"1", "media=Bogus", false, "media=Bogus is not a paper size of the VX100"},
      {"1", "PageSize=Bogus media=A4", false, "PageSize=Bogus is not a paper size of the VX100"},
      {"1", "media=A5", true, "media=A5 is not a paper size of the TST1"},
      {"1", "media=A6.Fullbleed", true, "media=A6.Fullbleed is not a paper size of the TST1"},
      {"1", "media-type=bogus", false, "media-type=bogus is not a media type of the VX100"},
      {"1", "MediaType=labels", true, "MediaType=labels is not a media type of the TST1"},
      {"1", "media-source=tray-9", false, "media-source=tray-9 is not a paper source of the VX100"},
      {"1", "InputSlot=tray-1", true, "InputSlot=tray-1 is not a paper source of the TST1"},
      {"1000", "", false, "copies=1000 is more than the VX100 makes of one job (1 to 999)"},
      {"100", "", true, "copies=100 is more than the TST1 makes of one job (1 to 99)"},
      {"0", "", false, "copies=0 is not a number of copies from 1 to 9999"},
      {"2x", "", false, "copies=2x is not a number of copies from 1 to 9999"},
      {"10000", "", false, "copies=10000 is not a number of copies from 1 to 9999"},
      {"1", "job-password=123", false,
       "The PIN of a private job (job-password) must be 4 to 8 digits"},
      {"1", "job-password=123456789", false,
       "The PIN of a private job (job-password) must be 4 to 8 digits"},
      {"1", "VXHoldKey=Custom.12ab", false,
       "The PIN of a private job (VXHoldKey) must be 4 to 8 digits"},
  };
  for (const Case& test : kCases) {
    SCOPED_TRACE(std::string(test.pszCopies) + " copies, " + test.pszOptions);
    Resolved result = Resolve(test.pszCopies, test.pszOptions, QueueDefaults(),
                              test.bSmallModel ? SmallModel() : SampleModel());
    EXPECT_FALSE(result.bOk);
    EXPECT_EQ(result.strError, test.pszError);
  }
}

TEST(JobRequestTest, PrivateJobPin) {
  struct Case {
    const char* pszOptions;
    const char* pszKey;
    size_t nWarnings;
  };
  const Case kCases[] = {
      {"", "", 0},
      {"job-password=4711", "4711", 0},
      {"job-password=00420042", "00420042", 0},
      {"job-password=None", "", 0},
      {"VXHoldKey=Custom.4711", "4711", 1},  // shown to other users: a warning
      {"VXHoldKey=None", "", 0},
      {"job-password=1234 VXHoldKey=Custom.9999", "1234", 0},
  };
  for (const Case& test : kCases) {
    SCOPED_TRACE(test.pszOptions);
    Resolved result = Resolve("1", test.pszOptions, QueueDefaults(), SampleModel());
    ASSERT_TRUE(result.bOk) << result.strError;
    EXPECT_EQ(result.request.strHoldKey, test.pszKey);
    EXPECT_EQ(result.request.warnings.size(), test.nWarnings);
    // The key itself never appears in a warning.
    if (test.pszKey[0] != '\0') {
      EXPECT_EQ(AllWarnings(result.request).find(test.pszKey), std::string::npos);
    }
  }
}

// Copies: CUPS' argument, or pdftopdf's count when it prepared the document
// (it made one copy, or all of them when it had to collate itself).
// Collation is the job's; fit-to-page is pdftopdf's work when it ran.
TEST(JobRequestTest, CopiesCollationAndScaling) {
  struct Case {
    const char* pszCopies;
    const char* pszOptions;
    PreparedDocument prepared;
    int nCopies;
    bool bCollate;
    bool bFitToPage;
  };
  const Case kCases[] = {
      {"3", "", {}, 3, false, false},
      {"3", "collate", {}, 3, true, false},
      {"3", "collate", {true, 3, true}, 3, true, false},
      {"3", "", {true, 1, false}, 1, false, false},
      {"1", "fit-to-page", {}, 1, false, true},
      {"1", "print-scaling=fit", {}, 1, false, true},
      {"1", "print-scaling=none", {}, 1, false, false},
      {"1", "fit-to-page", {true, 1, false}, 1, false, false},
  };
  for (const Case& test : kCases) {
    SCOPED_TRACE(std::string(test.pszCopies) + " copies, " + test.pszOptions);
    Resolved result =
        Resolve(test.pszCopies, test.pszOptions, QueueDefaults(), SampleModel(), test.prepared);
    ASSERT_TRUE(result.bOk) << result.strError;
    EXPECT_EQ(result.request.nCopies, test.nCopies);
    EXPECT_EQ(result.pairs["-copies"], std::to_string(test.nCopies));
    EXPECT_EQ(result.request.bCollate, test.bCollate);
    EXPECT_EQ(result.request.bFitToPage, test.bFitToPage);
  }
}

// A job resolved and put through the sample PPD's constraints prints with
// pszDuplex, with these warnings.
void ExpectConstrained(const char* pszOptions, const PpdInfo& ppd, const ModelOffer& offer,
                       const char* pszDuplex, const char* pszWarning) {
  Resolved result = Resolve("1", pszOptions, ppd, offer);
  ASSERT_TRUE(result.bOk) << result.strError;
  std::string strError;
  ASSERT_TRUE(ApplyPpdConstraints(VX_SAMPLE_PPD, &result.request, &strError)) << strError;
  std::vector<SettingPair> pairs;
  ASSERT_TRUE(JobRequestPairs(result.request, offer, &pairs, &strError)) << strError;
  std::map<std::string, std::string> byswitch;
  for (const SettingPair& pair : pairs) byswitch[pair.strSwitch] = pair.strValue;
  EXPECT_EQ(byswitch["-duplex"], pszDuplex);
  EXPECT_EQ(AllWarnings(result.request), pszWarning);
}

// The queue's PPD forbids two-sided printing on borderless sizes and
// envelopes; libcups resolves that to one-sided, with a warning.
TEST(JobRequestTest, PpdConstraintsPrintOneSided) {
  struct Case {
    const char* pszOptions;
    const char* pszDuplex;
    const char* pszWarning;
  };
  const Case kCases[] = {
      {"media=A4.Fullbleed sides=two-sided-long-edge", "None",
       "sides=two-sided-long-edge is not possible with media=A4.Fullbleed; printing with "
       "sides=one-sided instead\n"},
      {"PageSize=Letter.Fullbleed Duplex=DuplexTumble", "None",
       "Duplex=DuplexTumble is not possible with PageSize=Letter.Fullbleed; printing with "
       "Duplex=None instead\n"},
      {"media-type=envelope sides=two-sided-short-edge", "None",
       "sides=two-sided-short-edge is not possible with media-type=envelope; printing with "
       "sides=one-sided instead\n"},
      {"MediaType=heavyweight-envelope Duplex=DuplexNoTumble", "None",
       "Duplex=DuplexNoTumble is not possible with MediaType=heavyweight-envelope; printing "
       "with Duplex=None instead\n"},
      {"media=A4 sides=two-sided-long-edge", "DuplexNoTumble", ""},
      {"media=A4.Fullbleed sides=one-sided", "None", ""},
  };
  const ModelOffer offer = SampleModel();
  for (const Case& test : kCases) {
    SCOPED_TRACE(test.pszOptions);
    ExpectConstrained(test.pszOptions, QueueDefaults(), offer, test.pszDuplex, test.pszWarning);
  }
}

// What pdftopdf writes at the top of its PDF, and what is not from it.
TEST(PreparedDocumentTest, ReadsPdftopdfsComments) {
  struct Case {
    const char* pszHead;
    bool bByPdftopdf;
    int nCopies;
    bool bCollate;
  };
  const Case kCases[] = {
      {"%PDF-1.7\n% This file was generated by pdftopdf\n%%PDFTOPDFNumCopies : 3\n"
       "%%PDFTOPDFCollate : true\n1 0 obj\n",
       true, 3, true},
      {"%PDF-1.7\r\n%\xbf\xf7\xa2\xfe\r\n% This file was generated by pdftopdf\r\n"
       "%%PDFTOPDFNumCopies : 12\r\n%%PDFTOPDFCollate : false\r\n",
       true, 12, false},
      {"%PDF-1.7\n% This file was generated by pdftopdf\n%%PDFTOPDFNumCopies : 123456789\n", true,
       kMaxPreparedCopies, false},
      {"%PDF-1.7\n%%PDFTOPDFNumCopies : 3\n", false, 0, false},
      {"%PDF-1.7\n1 0 obj\n% This file was generated by pdftopdf\n", false, 0, false},
      {"%!PS\n% This file was generated by pdftopdf\n", false, 0, false},
      {"", false, 0, false},
  };
  const std::string strPath = testing::TempDir() + "/prepared.pdf";
  for (const Case& test : kCases) {
    SCOPED_TRACE(test.pszHead);
    FILE* pFile = std::fopen(strPath.c_str(), "wb");
    ASSERT_NE(pFile, nullptr);
    std::fputs(test.pszHead, pFile);
    std::fclose(pFile);
    const PreparedDocument document = ReadPreparedDocument(strPath);
    EXPECT_EQ(document.bByPdftopdf, test.bByPdftopdf);
    EXPECT_EQ(document.nCopies, test.nCopies);
    EXPECT_EQ(document.bCollate, test.bCollate);
  }
  std::remove(strPath.c_str());
  EXPECT_FALSE(ReadPreparedDocument(strPath).bByPdftopdf);
}

// The settings tool names a refused pair in its message; the filter turns it
// back into the job's words.
TEST(JobRequestTest, SettingsToolRefusalLeadsBackToTheJobsOption) {
  const std::vector<SettingPair> pairs = {{"-md", "Plain"}, {"-pt", "A5"}, {"-copies", "2"}};
  const SettingPair* pRefused =
      FindRefusedPair("Error: -pt A5 :prohibited item is selected !!\n", pairs);
  ASSERT_NE(pRefused, nullptr);
  EXPECT_EQ(pRefused->strSwitch, "-pt");
  EXPECT_EQ(FindRefusedPair("Error: -pt A4 :invalid option !!\n", pairs), nullptr);
  EXPECT_EQ(FindRefusedPair("Error: cannot open file !!\n", pairs), nullptr);
  Resolved result = Resolve("2", "media=A5", QueueDefaults(), SampleModel());
  ASSERT_TRUE(result.bOk) << result.strError;
  EXPECT_EQ(AskedForSwitch(result.request, "-pt"), "media=A5");
  EXPECT_EQ(AskedForSwitch(result.request, "-copies"), "copies=2");
  EXPECT_EQ(AskedForSwitch(result.request, "-duplex"), "Duplex=None");
}

}  // namespace

namespace {

// Envelope sizes print one-sided like envelope media types; the warning
// names each setting as the job gave it, and the queue's default duplex in
// the words of the job's other options.
TEST(JobRequestTest, EnvelopeSizesAndQueueDefaultsInTheJobsWords) {
  struct Case {
    const char* pszOptions;
    std::map<std::string, std::string> queue;  // PPD defaults changed
    const char* pszDuplex;
    const char* pszWarning;
  };
  const Case kCases[] = {
      {"media=EnvDL sides=two-sided-long-edge", {}, "None",
       "sides=two-sided-long-edge is not possible with media=EnvDL; printing with "
       "sides=one-sided instead\n"},
      {"PageSize=EnvC5 Duplex=DuplexNoTumble", {}, "None",
       "Duplex=DuplexNoTumble is not possible with PageSize=EnvC5; printing with Duplex=None "
       "instead\n"},
      {"media=Env10 sides=two-sided-short-edge", {}, "None",
       "sides=two-sided-short-edge is not possible with media=Env10; printing with "
       "sides=one-sided instead\n"},
      {"media=EnvC6", {{"Duplex", "DuplexTumble"}}, "None",
       "sides=two-sided-short-edge (the queue default) is not possible with media=EnvC6; "
       "printing with sides=one-sided instead\n"},
      {"media=A4.Fullbleed", {{"Duplex", "DuplexNoTumble"}}, "None",
       "sides=two-sided-long-edge (the queue default) is not possible with "
       "media=A4.Fullbleed; printing with sides=one-sided instead\n"},
      // cupsd sends the default it keeps for the queue as the job's PPD option.
      {"media=A4.Fullbleed Duplex=DuplexNoTumble", {{"Duplex", "DuplexNoTumble"}}, "None",
       "sides=two-sided-long-edge (the queue default) is not possible with "
       "media=A4.Fullbleed; printing with sides=one-sided instead\n"},
      {"PageSize=A4.Fullbleed", {{"Duplex", "DuplexNoTumble"}}, "None",
       "Duplex=DuplexNoTumble (the queue default) is not possible with "
       "PageSize=A4.Fullbleed; printing with Duplex=None instead\n"},
      {"sides=two-sided-long-edge", {{"PageSize", "EnvDL"}}, "None",
       "sides=two-sided-long-edge is not possible with media=EnvDL (the queue default); "
       "printing with sides=one-sided instead\n"},
      {"", {{"PageSize", "EnvDL"}, {"Duplex", "DuplexNoTumble"}}, "None",
       "sides=two-sided-long-edge (the queue default) is not possible with media=EnvDL (the "
       "queue default); printing with sides=one-sided instead\n"},
      {"media=EnvDL sides=one-sided", {}, "None", ""},
      {"media=A4", {{"Duplex", "DuplexNoTumble"}}, "DuplexNoTumble", ""},
  };
  const ModelOffer offer = SampleModel();
  for (const Case& test : kCases) {
    SCOPED_TRACE(test.pszOptions);
    ExpectConstrained(test.pszOptions, QueueDefaults(test.queue), offer, test.pszDuplex,
                      test.pszWarning);
  }
}

}  // namespace
