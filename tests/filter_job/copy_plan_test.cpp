// The copy plan: copies, spool and sheets for each combination of Copies,
// Collate and VXDuplex, and the emissions of a page or sheet in order with
// the source of every page body.
#include "copy_plan.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr int16_t kSimplex = 0;
constexpr int16_t kShortEdge = kDuplexShortEdge;
constexpr int16_t kLongEdge = kDuplexLongEdge;

PrintSettings Settings(int16_t nCopies, int16_t nCollate, int16_t nDuplex) {
  PrintSettings stSettings{};
  stSettings.nCopies = nCopies;
  stSettings.nCollate = nCollate;
  stSettings.nDuplex = nDuplex;
  return stSettings;
}

// The emissions of a page or sheet, one word each: the copy, the side (F
// front, B back, W white back), n for a new body or r for a replay.
std::string Emissions(const CopyPlan& stPlan, int nSides) {
  std::string s;
  const int nCount = OutputCount(stPlan, nSides);
  for (int i = 0; i < nCount; ++i) {
    const CopyOutput stOutput = OutputAt(stPlan, nSides, i);
    if (!s.empty()) s += ' ';
    s += std::to_string(stOutput.nCopyIndex);
    s += stOutput.nSide == kWhiteBackSide ? 'W' : stOutput.nSide == 0 ? 'F' : 'B';
    s += stOutput.eBody == BodySource::kNew ? 'n' : 'r';
  }
  return s;
}

struct PlanCase {
  const char* pszName;
  int16_t nCopies;
  int16_t nCollate;  // 0 OFF, 1 ON
  int16_t nDuplex;
  CopyPlan stPlan;
  const char* pszPage;   // emissions of a page (or a sheet with a front only)
  const char* pszSheet;  // emissions of a sheet with two sides
};

constexpr PlanCase kPlanCases[] = {
    {"one copy", 1, 0, kSimplex, {1, false, false, 1}, "0Fn", ""},
    {"no copies asked", 0, 0, kSimplex, {1, false, false, 1}, "0Fn", ""},
    {"negative copies", -3, 0, kLongEdge, {1, false, false, 1}, "0Fn", ""},
    {"one copy, duplex", 1, 0, kLongEdge, {1, false, false, 1}, "0Fn", ""},
    {"collated copies", 3, 1, kSimplex, {1, false, false, 1}, "0Fn", ""},
    {"collated duplex copies", 3, 1, kShortEdge, {1, false, false, 1}, "0Fn", ""},
    {"uncollated copies", 3, 0, kSimplex, {3, true, false, 1}, "0Fn 1Fr 2Fr", ""},
    {"uncollated long-edge copies",
     2,
     0,
     kLongEdge,
     {2, true, true, 3},
     "0Fn 1Wn 1Fr",
     "0Fn 0Bn 1Fr 1Br"},
    {"uncollated short-edge copies",
     3,
     0,
     kShortEdge,
     {3, true, true, 3},
     "0Fn 1Wn 1Fr 2Wr 2Fr",
     "0Fn 0Bn 1Fr 1Br 2Fr 2Br"},
};

TEST(CopyPlan, CopiesSpoolSheetsAndBodies) {
  for (const PlanCase& c : kPlanCases) {
    SCOPED_TRACE(c.pszName);
    const CopyPlan stPlan = PlanCopies(Settings(c.nCopies, c.nCollate, c.nDuplex));
    EXPECT_EQ(stPlan, c.stPlan);
    EXPECT_LE(stPlan.nKeptBodies, kMaxKeptBodies);
    EXPECT_EQ(Emissions(stPlan, 1), c.pszPage);
    EXPECT_EQ(Emissions(stPlan, 2), c.pszSheet);
    // A page or sheet has one or two sides.
    EXPECT_EQ(OutputCount(stPlan, 0), 0);
    EXPECT_EQ(OutputCount(stPlan, 3), 0);
  }
}

// The body sources that the page body asks for, outside the emission lists:
// the white back a new-sheet marker adds to a collated duplex job, and a
// page's copies beyond the first.
TEST(CopyPlan, BodySourceOfAnyPageAndCopy) {
  const struct {
    const char* pszName;
    CopyPlan stPlan;
    int64_t nPageNumber;
    int nCopyIndex;
    BodySource eExpected;
  } aCases[] = {
      {"white back, collated duplex", PlanCopies(Settings(2, 1, kLongEdge)), 0, 0,
       BodySource::kNew},
      {"white back, copy 2 of a sheet", PlanCopies(Settings(3, 0, kLongEdge)), 0, 2,
       BodySource::kReplay},
      {"page 7 copy 1, no spool", PlanCopies(Settings(3, 1, kSimplex)), 7, 1, BodySource::kNew},
      {"page 7 copy 1, spool", PlanCopies(Settings(3, 0, kSimplex)), 7, 1, BodySource::kReplay},
      {"page 7 copy 0, spool", PlanCopies(Settings(3, 0, kSimplex)), 7, 0, BodySource::kNew},
  };
  for (const auto& c : aCases) {
    EXPECT_EQ(BodySourceOf(c.stPlan, c.nPageNumber, c.nCopyIndex), c.eExpected) << c.pszName;
  }
}

}  // namespace
