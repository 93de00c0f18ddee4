// The page count of a printer job as its bytes go out: hand-made jobs of
// pwgfilter's form, taken whole and a byte at a time.
#include "printed_pages.h"

#include <gtest/gtest.h>

#include <string>

#include "pwg_header_layout.h"
#include "pwg_page_header.h"

namespace {

// A page of 2 x 3 sRGB pixels: lines 1 and 2 as one line repeated (a run
// of two equal pixels), line 3 two literal pixels.
std::string Page() {
  pwgtest::PwgHeaderFields fields;
  fields.nWidth = 2;
  fields.nHeight = 3;
  fields.nBitsPerPixel = 24;
  fields.nBytesPerLine = 6;
  return pwgtest::PwgPageHeader(fields) + std::string("\x01\x01\xFF\x00\x00", 5) +
         std::string("\x00\xFF\x01\x02\x03\x04\x05\x06", 8);
}

// The PJL header, with a job name that quotes the raster stream's start.
const std::string kPjl =
    "\x1b%-12345X@PJL \n@PJL JOB NAME=\"@PJL ENTER LANGUAGE=PWGRASTER RaS2\"\n"
    "@PJL ENTER LANGUAGE=PWGRASTER\nRaS2";
const std::string kJobEnd = "\x1b%-12345X@PJL EOJ NAME=\"x\"\r\n\x1b%-12345X";

struct CountCase {
  const char* pszName;
  std::string strJob;
  int nPages;
};

TEST(PrintedPageCounter, CountsWholePagesWhateverTheChunks) {
  const std::string strPage = Page();
  const CountCase cases[] = {
      {"no page", kPjl + kJobEnd, 0},
      {"two pages", kPjl + strPage + strPage + kJobEnd, 2},
      {"cancelled in the header of page 2",
       kPjl + strPage + strPage.substr(0, 100) + std::string(5768, '\0') + kJobEnd, 1},
      {"no raster stream", "\x1b%-12345X@PJL JOB NAME=\"RaS2\"\n" + strPage, 0},
      {"reserved run code, then no more counted",
       kPjl + strPage + strPage.substr(0, pwg_header::kSize) + std::string("\x00\x80", 2) + strPage,
       1},
  };
  for (const CountCase& c : cases) {
    SCOPED_TRACE(c.pszName);
    const auto* pBytes = reinterpret_cast<const uint8_t*>(c.strJob.data());
    PrintedPageCounter whole;
    whole.Take(pBytes, c.strJob.size());
    EXPECT_EQ(whole.Pages(), c.nPages);
    PrintedPageCounter bytewise;
    for (size_t i = 0; i < c.strJob.size(); ++i) bytewise.Take(pBytes + i, 1);
    EXPECT_EQ(bytewise.Pages(), c.nPages);
  }
}

// A page counts once its last byte is within what the device wrote.
TEST(PrintedPageCounter, PagesWithinTheBytesWritten) {
  const std::string strPage = Page();
  const std::string strJob = kPjl + strPage + strPage + kJobEnd;
  PrintedPageCounter counter;
  counter.Take(reinterpret_cast<const uint8_t*>(strJob.data()), strJob.size());
  const uint64_t nFirstEnd = kPjl.size() + strPage.size();
  EXPECT_EQ(counter.PagesWithin(0), 0);
  EXPECT_EQ(counter.PagesWithin(nFirstEnd - 1), 0);
  EXPECT_EQ(counter.PagesWithin(nFirstEnd), 1);
  EXPECT_EQ(counter.PagesWithin(nFirstEnd + strPage.size()), 2);
  EXPECT_EQ(counter.PagesWithin(strJob.size()), 2);
}

}  // namespace
