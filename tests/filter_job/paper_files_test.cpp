// Unit tests of the job record's paper files and the paper table.
#include <gtest/gtest.h>

#include "filter_runner.h"
#include "job_settings.h"
#include "paper_catalog.h"
#include "program_messages.h"

using pwgtest::BadPaperInfoMessage;
using pwgtest::CannotOpenMessage;

namespace {

using filter_test::TempDir;
using filter_test::WriteFile;

// Selects a PageSize in the program's table for one test.
class PaperFiles : public ::testing::Test {
 protected:
  // The page-size selection lives in the table GetProgramRcInfo returns, which lasts for the whole
  // program, so it is reset both before and after each test.
  void SetUp() override { ResetRcInfo(GetProgramRcInfo()); }
  void TearDown() override { ResetRcInfo(GetProgramRcInfo()); }
  // A non-zero result from SetListParam fails the test here; the ASSERT returns from this helper
  // only.
  void SelectPageSize(const char* pszValue) {
    ASSERT_EQ(SetListParam(kParamPageSize, pszValue, GetProgramRcInfo(), 0), 0);
  }
  int ReadInfo(const std::string& strContent, PrintSettings* pSettings) {
    WriteFile(m_dir.File("paperinfij2"), strContent);
    return ReadPaperInfo((m_dir.File("paperinfij2")).c_str(), pSettings);
  }
  // The geometry reader gets the paperinfij2 path, not the two files: it derives their names from
  // it, as GeometryFilesFollowThePaperInfoName shows, and paperinfij2 itself need not exist.
  int ReadGeometry(const std::string& strArea, const std::string& strDimension,
                   PrintSettings* pSettings) {
    WriteFile(m_dir.File("ImagingArea"), strArea);
    WriteFile(m_dir.File("PaperDimension"), strDimension);
    return ReadPaperGeometry((m_dir.File("paperinfij2")).c_str(), pSettings, GetProgramRcInfo());
  }
  TempDir m_dir;
};

TEST_F(PaperFiles, PaperInfoEntries) {
  struct InfoCase {
    const char* pszName;
    const char* pszPageSize;
    std::string strContent;
    int nResult;
    int16_t nWidth;
    int16_t nHeight;
  };
  // strLong checks that a word of any length is read as one word, wherever it stands.
  const std::string strLong(3000, 'w');
  // Result 0 stores the entry's numbers, 7 means no line matched, and 6 means a malformed file or
  // size. The first four words are a header, whatever the line breaks. An entry is its name glued
  // to a colon, and anything glued after the colon is skipped, so 'A4:x 3 4' gives 3 x 4. Sizes
  // keep their low 16 bits (65537 → 1, 70000 → 4464). A size of 0 or less after that cut gives 6,
  // and entries of other names are not checked.
  const std::vector<InfoCase> vCases = {
      {"plain entry", "A4", "H1 H2 H3 H4\nA3: 1 2\nA4: 640 480\n", 0, 640, 480},
      {"header words across lines", "A4", "H1\nH2 H3\n\nH4 A4: 640 480", 0, 640, 480},
      {"glued colon required", "VxA4_B", "a b c d\nVxA4_B : 640 480\n", 6, 0, 0},
      {"prefix of a longer name", "A4", "a b c d\nA4_B: 1 2\nA4:x 3 4\n", 0, 3, 4},
      {"name without colon", "A4", "a b c d\nA4 5 6\n", 7, 0, 0},
      {"header only", "A4", "a b c d\n", 7, 0, 0},
      {"empty file", "A4", "", 6, 0, 0},
      {"three header words", "A4", "a b c", 6, 0, 0},
      {"numbers cut to 16 bits", "A4", "a b c d\nA4: 65537 70000\n", 0, 1, 4464},
      {"width zero", "A4", "a b c d\nA4: 0 480\n", 6, 0, 0},
      {"height negative", "A4", "a b c d\nA4: 640 -2\n", 6, 0, 0},
      {"width wraps to zero", "A4", "a b c d\nA4: 65536 480\n", 6, 0, 0},
      {"height wraps to negative", "A4", "a b c d\nA4: 640 40000\n", 6, 0, 0},
      {"other entries are not judged", "A4", "a b c d\nA3: 0 -1\nA4: 640 480\n", 0, 640, 480},
      {"long header word is one word", "A4", strLong + " b c d\nA4: 7 8\n", 0, 7, 8},
      {"long entry word", "A4", "a b c d\n" + strLong + ": 1 2\nA4: 9 10\n", 0, 9, 10},
      {"long word glued to the name", "A4", "a b c d\nA4:" + strLong + " 11 12\n", 0, 11, 12},
  };
  for (const InfoCase& stCase : vCases) {
    SCOPED_TRACE(stCase.pszName);
    SelectPageSize(stCase.pszPageSize);
    PrintSettings stSettings = {};
    testing::internal::CaptureStderr();
    EXPECT_EQ(ReadInfo(stCase.strContent, &stSettings), stCase.nResult);
    // The messages are not compared here; capturing keeps them out of the test log.
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(stSettings.nPixelWidth, stCase.nWidth);
    EXPECT_EQ(stSettings.nPixelHeight, stCase.nHeight);
  }
}

TEST_F(PaperFiles, GeometryFromBothFiles) {
  SelectPageSize("A4");
  PrintSettings stSettings = {};
  // Blanks and tabs mix freely as separators, and the A3 line is passed over. nAreaWidth is the
  // paper width less the area's left edge: 595 − 10 = 585.
  EXPECT_EQ(ReadGeometry("A3:\t1\t2\t3\t4\nA4: 10  12 585\t830\n", "A4: 595 842\n", &stSettings),
            0);
  EXPECT_EQ(stSettings.nPaperWidth, 595);
  EXPECT_EQ(stSettings.nPaperHeight, 842);
  EXPECT_EQ(stSettings.nAreaLeft, 10);
  EXPECT_EQ(stSettings.nAreaWidth, 585);
  EXPECT_EQ(stSettings.nAreaHeight, 830);
  EXPECT_EQ(stSettings.nAreaTop, 12);
}

// Only code 7 prints a message. When just one file has the entry the result is still 0 and the
// other file's fields stay 0. A short area line (13) stores nothing, while a short dimension line
// (14) leaves the area's left edge already stored.
TEST_F(PaperFiles, GeometryResults) {
  struct GeometryCase {
    const char* pszName;
    std::string strArea;
    std::string strDimension;
    int nResult;
    int16_t nPaperWidth;
    int16_t nAreaLeft;
    int16_t nAreaWidth;
  };
  const std::string strLong(500, 'x');
  // A leading blank or tab stops the name from matching. In the last case INT32_MIN becomes 0 and
  // INT32_MAX −1 in 16 bits, so nAreaWidth is −1 − 0 = −1, just as 'first matching line counts'
  // gives 500 − 1 = 499.
  const std::vector<GeometryCase> vCases = {
      {"dimension alone", "", "A4:\t595\t842\n", 0, 595, 0, 595},
      {"area alone", "A4:\t9\t9\t586\t833\n", "", 0, 0, 9, 0},
      {"neither", "A3:\t9\t9\t586\t833\n", "A3:\t842\t1191\n", 7, 0, 0, 0},
      {"area line short", "A4:\t9\t9\t586\n", "A4:\t595\t842\n", 13, 0, 0, 0},
      {"dimension line short", "A4:\t9\t9\t586\t833\n", "A4:\t595\n", 14, 0, 9, 0},
      {"first matching line counts", "A4:\t1\t1\t1\t1\nA4:\t2\t2\t2\t2\n", "A4:\t500\t800\n", 0,
       500, 1, 499},
      {"name must start the line", " A4:\t9\t9\t586\t833\n", "\tA4:\t595\t842\n", 7, 0, 0, 0},
      {"long first word", "A4:" + strLong + "\t9\t9\t586\t833\n", "A4:" + strLong + "\t595\t842\n",
       0, 595, 9, 586},
      {"16-bit arithmetic", "A4:\t-2147483648\t0\t0\t0\n", "A4:\t2147483647\t1\n", 0, -1, 0, -1},
  };
  for (const GeometryCase& stCase : vCases) {
    SCOPED_TRACE(stCase.pszName);
    SelectPageSize("A4");
    PrintSettings stSettings = {};
    testing::internal::CaptureStderr();
    EXPECT_EQ(ReadGeometry(stCase.strArea, stCase.strDimension, &stSettings), stCase.nResult);
    const std::string strErr = testing::internal::GetCapturedStderr();
    EXPECT_EQ(strErr,
              stCase.nResult == 7 ? "Error: A4: paper info not found in paperinf !!\n" : "");
    EXPECT_EQ(stSettings.nPaperWidth, stCase.nPaperWidth);
    EXPECT_EQ(stSettings.nAreaLeft, stCase.nAreaLeft);
    EXPECT_EQ(stSettings.nAreaWidth, stCase.nAreaWidth);
  }
}

TEST_F(PaperFiles, GeometryFilesFollowThePaperInfoName) {
  SelectPageSize("A4");
  WriteFile(m_dir.File("my_ImagingArea"), "A4:\t9\t9\t586\t833\n");
  WriteFile(m_dir.File("my_PaperDimension"), "A4:\t595\t842\n");
  PrintSettings stSettings = {};
  // my_paperinfij2.txt leads to my_ImagingArea and my_PaperDimension in the same directory.
  EXPECT_EQ(ReadPaperGeometry((m_dir.File("my_paperinfij2.txt")).c_str(), &stSettings,
                              GetProgramRcInfo()),
            0);
  EXPECT_EQ(stSettings.nPaperHeight, 842);

  testing::internal::CaptureStderr();
  // For paper.txt the result is 1 and the message names that path.
  EXPECT_EQ(ReadPaperGeometry((m_dir.File("paper.txt")).c_str(), &stSettings, GetProgramRcInfo()),
            1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), CannotOpenMessage(m_dir.File("paper.txt")));
}

// Numbers beyond 32 bits saturate before the filter cuts them to 16 bits:
// 99999999999 is INT32_MAX (0x7FFFFFFF, -1 in 16 bits), its negative INT32_MIN
// (0 in 16 bits); a paperinfij2 size that saturates has no pixels (code 6).
TEST_F(PaperFiles, NumbersBeyond32BitsSaturate) {
  SelectPageSize("A4");
  PrintSettings stSettings = {};
  EXPECT_EQ(ReadGeometry("A4:\t99999999999\t0\t0\t-99999999999\n",
                         "A4:\t99999999999\t-99999999999\n", &stSettings),
            0);
  EXPECT_EQ(stSettings.nPaperWidth, -1);
  EXPECT_EQ(stSettings.nPaperHeight, 0);
  EXPECT_EQ(stSettings.nAreaLeft, -1);
  EXPECT_EQ(stSettings.nAreaTop, 0);
  testing::internal::CaptureStderr();
  // A pixel size that saturates is refused with code 6 and the bad-entry message for the selected
  // name.
  EXPECT_EQ(ReadInfo("a b c d\nA4: 99999999999 480\n", &stSettings), 6);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), BadPaperInfoMessage("A4"));
  // A plus sign and leading zeros are accepted.
  EXPECT_EQ(ReadInfo("a b c d\nA4: +640 00480\n", &stSettings), 0);
  EXPECT_EQ(stSettings.nPixelWidth, 640);
  EXPECT_EQ(stSettings.nPixelHeight, 480);
}

// The paper catalogue of the other programs reads the model's files by the
// filter's rules: for every page size of the sample model it has the
// numbers the filter prints that size with.
TEST_F(PaperFiles, CatalogueHasTheFiltersNumbers) {
  PaperCatalog catalogue;
  std::string strError;
  ASSERT_TRUE(ReadPaperCatalog(PWG_SAMPLE_INF_DIR "/", &catalogue, &strError)) << strError;
  const Param& stPageSize = GetProgramRcInfo()->pParams[kParamPageSize];
  int nCompared = 0;
  // Every PageSize value in the program's list is selected in turn; TearDown resets the table
  // afterwards.
  for (int i = 0; i < stPageSize.nItemCount; ++i) {
    const char* pszSize = stPageSize.ppszItemValue[i];
    SCOPED_TRACE(pszSize);
    SelectPageSize(pszSize);
    PrintSettings stSettings = {};
    testing::internal::CaptureStderr();
    const int nInfo = ReadPaperInfo(PWG_SAMPLE_INF_DIR "/paperinfij2", &stSettings);
    const int nGeometry =
        ReadPaperGeometry(PWG_SAMPLE_INF_DIR "/paperinfij2", &stSettings, GetProgramRcInfo());
    testing::internal::GetCapturedStderr();
    const auto it = catalogue.find(pszSize);
    // A size the filter refuses must be absent from the catalogue or marked as lacking pixels or a
    // dimension.
    if (nInfo != 0 || nGeometry != 0) {
      EXPECT_TRUE(it == catalogue.end() || !it->second.bHasPixels || !it->second.bHasDimension);
      continue;
    }
    ASSERT_NE(it, catalogue.end());
    const PaperEntry& entry = it->second;
    EXPECT_EQ(entry.nPixelWidth, stSettings.nPixelWidth);
    EXPECT_EQ(entry.nPixelHeight, stSettings.nPixelHeight);
    EXPECT_EQ(entry.nWidth, stSettings.nPaperWidth);
    EXPECT_EQ(entry.nHeight, stSettings.nPaperHeight);
    EXPECT_EQ(entry.anArea[0], stSettings.nAreaLeft);
    // The differences are cut to int16_t so that they wrap as the filter's 16-bit fields do.
    EXPECT_EQ(static_cast<int16_t>(entry.nWidth - entry.anArea[0]), stSettings.nAreaWidth);
    EXPECT_EQ(static_cast<int16_t>(entry.nHeight - entry.anArea[3]), stSettings.nAreaTop);
    ++nCompared;
  }
  // Requiring more than 40 compared sizes stops the test from passing with almost every size
  // skipped.
  EXPECT_GT(nCompared, 40);
}

TEST(LookupPaper, CodesAndBorderlessFlag) {
  struct LookupCase {
    const char* pszName;
    int16_t nCode;
    int16_t nBorderless;
  };
  // 256 is the result for every name not in the table: null, lowercase 'a4', and names such as
  // Vx12cmDisc_B and EnvKaku2. The lookup is case-sensitive.
  const std::vector<LookupCase> vCases = {
      {"VxA4_B", 9, 1},       {"A4", 9, 0},
      {"JISB5", 34, 0},       {nullptr, 256, 0},
      {"VxA3_B_B", 8, 1},     {"MexicanLegal", 78, 0},
      {"a4", 256, 0},         {"Vx12cmDisc_B", 256, 0},
      {"IndianLegal", 79, 0}, {"EnvKaku2", 256, 0},
  };
  for (const LookupCase& stCase : vCases) {
    SCOPED_TRACE(stCase.pszName ? stCase.pszName : "(null)");
    // Starting at 7 shows that the call writes the flag in every case, including 0 for unknown
    // names and null.
    int16_t nBorderless = 7;
    EXPECT_EQ(LookupPaper(stCase.pszName, &nBorderless), stCase.nCode);
    EXPECT_EQ(nBorderless, stCase.nBorderless);
  }
}

}  // namespace
