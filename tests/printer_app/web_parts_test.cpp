// The web pages' parts with logic of their own: the identify status's JSON
// strings, the unknown geo-location, the corrected media labels and the
// test page's PDF structure.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "identify_display.h"
#include "test_page.h"
#include "web_labels.h"
#include "web_overrides.h"

TEST(IdentifyStatus, JsonStringsEscapeWhatAScriptOrPageCouldMisread) {
  const struct {
    std::string strIn;
    std::string strOut;
  } cases[] = {
      {"Hello.", "\"Hello.\""},
      {"say \"hi\" \\ bye", "\"say \\\"hi\\\" \\\\ bye\""},
      {"</script><b>", "\"\\u003c/script\\u003e\\u003cb\\u003e\""},
      {std::string("a\nb\x01", 4), "\"a\\u000ab\\u0001\""},
      {"caf\xc3\xa9", "\"caf\xc3\xa9\""},
  };
  for (const auto& c : cases) EXPECT_EQ(JsonString(c.strIn), c.strOut) << c.strIn;
}

// Start registers a printer's path and message at a time, and StatusJson(now) lists the paths
// still being identified. The second message is kIdentifyMessageMax - 1 'x' plus the two bytes of
// "é", so one byte too many. The cut drops the whole "é" rather than half of it. "/office" comes
// before "/desk", so the output is not sorted by path.
TEST(IdentifyStatus, ListsAPrinterForItsTimeWithItsMessageCut) {
  IdentifyBoard board;
  // With nothing started, the status is an empty object, not an empty string.
  EXPECT_EQ(board.StatusJson(1000), "{}");
  board.Start(1, "/office", "Hello.", 1000);
  board.Start(2, "/desk", std::string(kIdentifyMessageMax - 1, 'x') + "\xc3\xa9", 1010);
  EXPECT_EQ(
      board.StatusJson(1000 + kIdentifySeconds - 1),
      "{\"/office\":\"Hello.\",\"/desk\":\"" + std::string(kIdentifyMessageMax - 1, 'x') + "\"}");
  // At exactly start + kIdentifySeconds the entry has ended, so the time bound is exclusive.
  // "/desk", started 10 seconds later, is still listed.
  EXPECT_EQ(board.StatusJson(1000 + kIdentifySeconds),
            "{\"/desk\":\"" + std::string(kIdentifyMessageMax - 1, 'x') + "\"}");
  board.Start(1, "/office", "Again.", 1000 + kIdentifySeconds);
  // Starting printer 1 again replaces its message. At 1010 + kIdentifySeconds, "/desk" reaches its
  // exact end and drops out.
  EXPECT_EQ(board.StatusJson(1010 + kIdentifySeconds), "{\"/office\":\"Again.\"}");
}

// Zero in any spelling counts as unknown: decimals, a negative zero, or with an altitude or a
// ";u=" parameter after it. A nonzero coordinate, a missing part, a missing "geo:" scheme, an
// empty string or nullptr is not unknown.
TEST(GeoLocation, OnlyZeroZeroCountsAsUnknown) {
  for (const char* psz : {"geo:0,0", "geo:0.0000,-0.0000", "geo:0,0,0", "geo:0,0;u=10"})
    EXPECT_TRUE(IsUnknownGeoLocation(psz)) << psz;
  for (const char* psz : {"geo:0,0.0001", "geo:46.2,6.1", "", "0,0", "geo:", "geo:0"})
    EXPECT_FALSE(IsUnknownGeoLocation(psz)) << psz;
  EXPECT_FALSE(IsUnknownGeoLocation(nullptr));
}

// Only "iso_b5_176x250mm" gets a corrected label. Other names and nullptr give nullptr, meaning
// "keep the usual label".
TEST(MediaLabels, IsoB5IsASheet) {
  EXPECT_STREQ(CorrectedMediaSizeLabel("iso_b5_176x250mm"), "ISO B5");
  EXPECT_EQ(CorrectedMediaSizeLabel("iso_c5_162x229mm"), nullptr);
  EXPECT_EQ(CorrectedMediaSizeLabel(nullptr), nullptr);
  EXPECT_EQ(HtmlEscaped("a<b>&\"c\""), "a&lt;b&gt;&amp;&quot;c&quot;");
}

// Every cross-reference entry points at its object, the stream's length is
// its content's, and text the PDF cannot hold is escaped or replaced.
TEST(TestPage, PdfStructureIsExact) {
  // A4 in hundredths of a millimetre gives the MediaBox in points: 21000 / 2540 * 72 = 595.275...,
  // printed as 595.28, and 29700 gives 841.89. The name's parentheses, the model's backslash and
  // its line feed test PDF string escaping.
  const TestPageFacts facts{
      "desk (2nd)", "Kelvane \\VX100\n", "iso_a4_210x297mm", 21000, 29700, 318,
      318,          "2026-01-02 03:04"};
  const std::string strPdf = TestPagePdf(facts);
  // rfind from position 0 only matches at the start, so this is a prefix check.
  ASSERT_EQ(strPdf.rfind("%PDF-1.4\n", 0), 0u);
  EXPECT_NE(strPdf.find("/MediaBox [0 0 595.28 841.89]"), std::string::npos);
  EXPECT_NE(strPdf.find("(Printer: desk \\(2nd\\))"), std::string::npos);
  EXPECT_NE(strPdf.find("(Model: Kelvane \\\\VX100?)"), std::string::npos);
  // "0 7" declares seven entries: the free object 0 and objects 1 to 6.
  const size_t nXref = strPdf.find("xref\n0 7\n");
  ASSERT_NE(nXref, std::string::npos);
  std::smatch start;
  // The number after startxref must be the byte offset of the "xref" keyword itself.
  ASSERT_TRUE(std::regex_search(strPdf, start, std::regex("startxref\n(\\d+)\n%%EOF\n$")));
  EXPECT_EQ(std::stoul(start[1]), nXref);
  // Each entry is 20 bytes: a 10-digit offset, a space, a 5-digit generation, a space, the type
  // letter and " \n". The free entry of object 0 is skipped here.
  size_t nAt = nXref + std::string("xref\n0 7\n0000000000 65535 f \n").size();
  for (int i = 1; i <= 6; ++i, nAt += 20) {
    const size_t nOffset = std::stoul(strPdf.substr(nAt, 10));
    const std::string strObject = std::to_string(i) + " 0 obj\n";
    EXPECT_EQ(strPdf.compare(nOffset, strObject.size(), strObject), 0) << i;
  }
  std::smatch length;
  // The content starts right after "stream\n", and "endstream" must begin exactly /Length bytes
  // later. Any line end before "endstream" must therefore be counted in /Length.
  ASSERT_TRUE(std::regex_search(strPdf, length, std::regex("/Length (\\d+) >>\nstream\n")));
  const size_t nContent = length.position(0) + length.length(0);
  EXPECT_EQ(strPdf.compare(nContent + std::stoul(length[1]), 9, "endstream"), 0);
}
