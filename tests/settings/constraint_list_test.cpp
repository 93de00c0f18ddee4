// The constraint list: built-in texts, adding with its refusals, freeing, and
// matching a value against a brace list.
#include <gtest/gtest.h>

#include <string>

#include "settings_test_support.h"
#include "vxfiletool.h"

namespace {

using ConstraintList = TableTest;

TEST_F(ConstraintList, StartsWithTheTwoBuiltInTexts) {
  EXPECT_STREQ(m_pTable->ppszConstraints[0],
               "PaperType={A4_B,Letter_B,A6_B,Photo_B,IndexCard_B,PhotoL_B,Photo2L_B,Hagaki_B}"
               "*RResolution={300,600,750,1200,1200x2400}");
  EXPECT_STREQ(m_pTable->ppszConstraints[1],
               "PaperType={A4_B,Letter_B,A6_B,Photo_B,IndexCard_B,PhotoL_B,Photo2L_B,Hagaki_B}"
               "*Media={PlainPaper,InkjetPaper,GlossyPaper,SlowDryingPaper}");
  for (int i = 2; i < kMaxConstraints; ++i) EXPECT_EQ(m_pTable->ppszConstraints[i], nullptr);
}

TEST_F(ConstraintList, AddsCutCopiesAndRefusesWhatDoesNotBelong) {
  std::string text = "Media={Glossy}*Quality={Fine}trailing";
  AddConstraint(text.c_str(), m_pTable);
  text.assign(text.size(), 'x');  // the table keeps its own copy
  ASSERT_EQ(m_pTable->nConstraintCount, 3);
  EXPECT_STREQ(m_pTable->ppszConstraints[2], "Media={Glossy}*Quality={Fine}");

  AddConstraint("Media={Glossy}*Quality={Fine}", m_pTable);     // already in use
  AddConstraint("Media={Glossy}*Quality={Fine}xyz", m_pTable);  // the same once cut
  AddConstraint(m_pTable->ppszConstraints[0], m_pTable);        // a built-in one
  AddConstraint("Media=Glossy", m_pTable);                      // no '}'
  AddConstraint("", m_pTable);
  AddConstraint(nullptr, m_pTable);
  AddConstraint(("A={" + std::string(1020, 'a') + "}x").c_str(), m_pTable);  // 1025 characters
  EXPECT_EQ(m_pTable->nConstraintCount, 3);

  std::string longest = "A={" + std::string(1020, 'a') + "}";  // 1024 characters
  AddConstraint(longest.c_str(), m_pTable);
  ASSERT_EQ(m_pTable->nConstraintCount, 4);
  EXPECT_EQ(m_pTable->ppszConstraints[3], longest);
}

TEST_F(ConstraintList, FullListRefusesWithoutWritingPastIt) {
  for (int i = 0; i < kMaxConstraints + 5; ++i) {
    AddConstraint(("N={" + std::to_string(i) + "}").c_str(), m_pTable);
  }
  EXPECT_EQ(m_pTable->nConstraintCount, kMaxConstraints);
  EXPECT_STREQ(m_pTable->ppszConstraints[kMaxConstraints - 1], "N={97}");

  EXPECT_EQ(FreeConstraint(m_pTable), 0);
  EXPECT_EQ(m_pTable->nConstraintCount, 2);
  EXPECT_EQ(m_pTable->ppszConstraints[2], nullptr);
  EXPECT_EQ(m_pTable->ppszConstraints[kMaxConstraints - 1], nullptr);
  EXPECT_NE(m_pTable->ppszConstraints[1], nullptr);  // built-in ones stay
  // Freed slots can be used again; freeing twice is harmless.
  AddConstraint("N={0}", m_pTable);
  EXPECT_EQ(m_pTable->nConstraintCount, 3);
  EXPECT_EQ(FreeConstraint(m_pTable), 0);
  EXPECT_EQ(FreeConstraint(m_pTable), 0);
  EXPECT_EQ(m_pTable->nConstraintCount, 2);
}

struct MatchCase {
  int type;
  const char* value;
  const char* list;
  int expected;
};

const char* const kBuiltIn =
    "PaperType={A4_B,Letter_B,A6_B,Photo_B,IndexCard_B,PhotoL_B,Photo2L_B,Hagaki_B}"
    "*RResolution={300,600,750,1200,1200x2400}";

const MatchCase kMatchCases[] = {
    {0, "Letter_B", kBuiltIn, 1},
    {0, "Letter", kBuiltIn, 0},
    {0, "A4_B", kBuiltIn, 1},
    {0, "Hagaki_B", kBuiltIn, 1},  // last item, ends at the '}'
    {0, "300", kBuiltIn, 0},       // only the first brace list counts
    {2, "PhotoL_B", kBuiltIn, 1},
    {2, "PhotoL", kBuiltIn, 0},
    {0, "", "A={}", 0},
    {0, "", "A={x,,y}", 1},  // an empty item equals an empty value
    {0, "x", "no braces", 0},
    {0, "x", "A={x", 0},  // no closing brace
    {1, "30", "{30,60~120}", 1},
    {1, "75", "{30,60~120}", 1},
    {1, "60", "{30,60~120}", 1},
    {1, "120", "{30,60~120}", 1},
    {1, "50", "{30,60~120}", 0},
    {1, "130", "{30,60~120}", 0},
    {1, "75", "{120~60}", 1},  // bounds in either order
    {1, "-5", "{-10~-1}", 1},
    {1, "30x", "{30}", 1},  // the value converts like a setter's text
    {1, "abc", "{0}", 1},
    {1, "0", "{}", 0},  // an empty item is no number
    {1, "0", "{a,b}", 0},
    {1, "0", "{~5}", 0},
    {1, "99999999999", "{0~2147483647}", 1},  // saturates, no overflow
    {1, "300", kBuiltIn, 0},
    {3, "A4_B", kBuiltIn, 0},  // unknown type
    {-1, "A4_B", kBuiltIn, 0},
};

TEST(MatchConstraintValue, MatchesTheFirstBraceList) {
  for (const MatchCase& c : kMatchCases) {
    EXPECT_EQ(MatchConstraintValue(c.type, c.value, c.list), c.expected)
        << "type " << c.type << " value \"" << c.value << "\" list " << c.list;
  }
  EXPECT_EQ(MatchConstraintValue(0, nullptr, kBuiltIn), 0);
  EXPECT_EQ(MatchConstraintValue(0, "A4_B", nullptr), 0);
}

}  // namespace
