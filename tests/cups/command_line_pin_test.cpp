// The PIN's values overwritten in a job's option string, in libcups' syntax.
#include "command_line_pin.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(CommandLinePinTest, OverwritesOnlyThePinValues) {
  struct Case {
    const char* pszOptions;
    const char* pszHidden;
  };
  const Case kCases[] = {
      {"job-password=4711", "job-password=****"},
      {"media=A4 job-password=12345678 sides=one-sided",
       "media=A4 job-password=******** sides=one-sided"},
      {"JOB-PASSWORD=4711 vxholdkey=Custom.4711", "JOB-PASSWORD=**** vxholdkey=***********"},
      // Quoted and escaped values end where libcups ends them.
      {"job-password=\"47 11\" collate", "job-password=******* collate"},
      {"job-password='4711'\tx=1", "job-password=******\tx=1"},
      {"job-password=47\\ 11 x=1", "job-password=****** x=1"},
      // A name that only contains the word, a value that does, no value.
      {"my-job-password=4711 title=job-password=4711", "my-job-password=4711 title=job-password=4711"},
      {"job-password collate", "job-password collate"},
      {"job-password=", "job-password="},
      {"", ""},
      {"job-password=\"4711", "job-password=*****"},
  };
  for (const Case& test : kCases) {
    SCOPED_TRACE(test.pszOptions);
    std::string strOptions = test.pszOptions;
    HidePinsInPlace(strOptions.data());
    EXPECT_EQ(strOptions, test.pszHidden);
  }
}

}  // namespace
