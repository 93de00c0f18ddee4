// How a job's copies and options become the settings tool's pairs.
#include "job_request.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// The queue's defaults as a generated PPD gives them.
PpdInfo QueueDefaults() {
  PpdInfo ppd;
  ppd.strModel = "VX100";
  ppd.defaults = {{"PageSize", "A4"},         {"PageRegion", "Letter"}, {"MediaType", "Plain"},
                  {"VXDuplex", "None"},       {"Collate", "OFF"},       {"VXMonoColor", "Auto"},
                  {"VXResolution", "Normal"}, {"Brightness", "0"},      {"VXHoldKey", "None"}};
  return ppd;
}

struct Resolved {
  bool bOk;
  std::map<std::string, std::string> pairs;  // switch -> value
  JobRequest request;
  std::string strError;
};

Resolved Resolve(const char* pszCopies, const char* pszOptions) {
  cups_option_t* pOptions = nullptr;
  int nOptions = cupsParseOptions(pszOptions, 0, &pOptions);
  Resolved result;
  result.bOk = ResolveJobRequest(pszCopies, nOptions, pOptions, QueueDefaults(), &result.request,
                                 &result.strError);
  cupsFreeOptions(nOptions, pOptions);
  for (const SettingPair& pair : result.request.pairs) result.pairs[pair.strSwitch] = pair.strValue;
  return result;
}

TEST(JobRequestTest, OwnKeywordThenStandardOptionThenQueueDefault) {
  struct Case {
    const char* pszOptions;
    const char* pszSwitch;
    const char* pszValue;
  };
  const Case kCases[] = {
      {"", "-pt", "A4"},
      {"PageSize=VxA4_B media=Letter", "-pt", "VxA4_B"},
      {"PageRegion=A5", "-pt", "A5"},
      {"media=Letter", "-pt", "Letter"},
      {"", "-duplex", "None"},
      {"sides=two-sided-long-edge", "-duplex", "DuplexNoTumble"},
      {"sides=two-sided-short-edge", "-duplex", "DuplexTumble"},
      {"Duplex=DuplexTumble", "-duplex", "DuplexTumble"},
      {"VXDuplex=None sides=two-sided-long-edge", "-duplex", "None"},
      {"print-color-mode=color", "-corm", "Auto"},
      {"print-color-mode=monochrome", "-corm", "Mono"},
      {"VXMonoColor=FullColor print-color-mode=monochrome", "-corm", "FullColor"},
      {"print-quality=5", "-reso", "Fine"},
      {"print-quality=3", "-reso", "Draft"},
      {"nocollate", "-collate", "OFF"},
      {"collate", "-collate", "ON"},
      {"multiple-document-handling=separate-documents-collated-copies", "-collate", "ON"},
      {"Collate=True", "-collate", "ON"},
      {"Collate=ON", "-collate", "ON"},
      // Values go to the settings tool as given: it judges them.
      {"MediaType=glossy", "-md", "glossy"},
      {"Brightness=80", "-brit", "80"},
  };
  for (const Case& test : kCases) {
    SCOPED_TRACE(test.pszOptions);
    Resolved result = Resolve("1", test.pszOptions);
    ASSERT_TRUE(result.bOk) << result.strError;
    EXPECT_EQ(result.pairs[test.pszSwitch], test.pszValue);
  }
}

TEST(JobRequestTest, ParametersWithoutValueAreLeftToTheSettingsFile) {
  Resolved result = Resolve("1", "");
  ASSERT_TRUE(result.bOk);
  EXPECT_EQ(result.pairs.count("-inslot"), 0u);  // no job option, no queue default
  EXPECT_EQ(result.pairs.count("-sb"), 0u);
  EXPECT_EQ(result.pairs["-copies"], "1");
}

TEST(JobRequestTest, CopiesAndCollation) {
  Resolved result = Resolve("12", "collate");
  ASSERT_TRUE(result.bOk);
  EXPECT_EQ(result.request.nCopies, 12);
  EXPECT_TRUE(result.request.bCollate);
  EXPECT_EQ(result.pairs["-copies"], "12");
  result = Resolve("3", "");
  EXPECT_FALSE(result.request.bCollate);  // the queue default is OFF
  for (const char* pszBad : {"0", "", "-1", "2x", "10000", "99999999999"}) {
    SCOPED_TRACE(pszBad);
    result = Resolve(pszBad, "");
    EXPECT_FALSE(result.bOk);
    EXPECT_NE(result.strError.find("Invalid number of copies"), std::string::npos);
  }
}

TEST(JobRequestTest, PrivateJobPin) {
  struct Case {
    const char* pszOptions;
    bool bOk;
    const char* pszKey;
  };
  const Case kCases[] = {
      {"", true, ""},
      {"VXHoldKey=None", true, ""},
      {"VXHoldKey=Custom.4711", true, "4711"},
      {"VXHoldKey=12345678", true, "12345678"},
      {"job-password=0042", true, "0042"},
      {"VXHoldKey=Custom.471", false, ""},
      {"VXHoldKey=Custom.123456789", false, ""},
      {"VXHoldKey=Custom.12-4", false, ""},
      {"job-password=abcd", false, ""},
  };
  for (const Case& test : kCases) {
    SCOPED_TRACE(test.pszOptions);
    Resolved result = Resolve("1", test.pszOptions);
    EXPECT_EQ(result.bOk, test.bOk);
    EXPECT_EQ(result.request.strHoldKey, test.pszKey);
  }
}

TEST(JobRequestTest, FitToPage) {
  EXPECT_FALSE(Resolve("1", "").request.bFitToPage);
  EXPECT_TRUE(Resolve("1", "fit-to-page").request.bFitToPage);
  EXPECT_TRUE(Resolve("1", "print-scaling=fit").request.bFitToPage);
  EXPECT_FALSE(Resolve("1", "print-scaling=none").request.bFitToPage);
}

}  // namespace
