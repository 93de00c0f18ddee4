// The sheets a CUPS job takes, as the filter counts them for cupsd, checked
// against sheets counted by hand.
#include "sheet_count.h"

#include <gtest/gtest.h>

namespace {

TEST(SheetCountTest, SheetsOfCopiesAndWhiteBacks) {
  struct Case {
    SheetProgress progress;
    int nSheets;
  };
  const Case kCases[] = {
      // 3 pages, 2 uncollated copies in duplex: 1/2 1/2 3/white 3.
      {{3, 2, false, true, true}, 4},
      // The same collated: 1/2 3/white 1/2 3.
      {{6, 2, true, true, true}, 4},
      // One-sided: a sheet per page and copy.
      {{3, 2, false, false, true}, 6},
      {{6, 2, true, false, true}, 6},
      // Even page counts have no white back.
      {{4, 3, false, true, true}, 6},
      {{12, 3, true, true, true}, 6},
      {{1, 1, false, true, true}, 1},
      {{0, 5, true, true, true}, 0},
      // On the way, the sheets begun: never more than the end's count.
      {{1, 2, false, true, false}, 2},
      {{4, 2, true, true, false}, 2},
      {{5, 2, true, true, false}, 3},
      {{2, 3, false, false, false}, 6},
  };
  for (const Case& test : kCases) {
    const SheetProgress& p = test.progress;
    SCOPED_TRACE(::testing::Message() << p.nPagesSent << " pages, " << p.nCopies << " copies"
                                      << (p.bCollate ? ", collated" : "")
                                      << (p.bDuplex ? ", duplex" : "")
                                      << (p.bComplete ? ", complete" : ""));
    EXPECT_EQ(SheetsSoFar(p), test.nSheets);
  }
}

// cupsd halves its count for a job whose "sides" asks for two sides.
TEST(SheetCountTest, CountForCupsd) {
  struct Case {
    const char* pszOptions;
    bool bHalves;
  };
  const Case kCases[] = {
      {"sides=two-sided-long-edge", true},  {"sides=two-sided-short-edge", true},
      {"sides=one-sided", false},           {"Duplex=DuplexNoTumble", false},
      {"", false},
  };
  for (const Case& test : kCases) {
    SCOPED_TRACE(test.pszOptions);
    cups_option_t* pOptions = nullptr;
    const int nOptions = cupsParseOptions(test.pszOptions, 0, &pOptions);
    EXPECT_EQ(CupsdHalvesCount(nOptions, pOptions), test.bHalves);
    cupsFreeOptions(nOptions, pOptions);
  }
}

}  // namespace
