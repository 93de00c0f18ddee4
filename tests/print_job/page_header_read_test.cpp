// The page pump's reading of a renderer's page header: what it takes, what
// it refuses and with which words, and that it leaves the page's first byte
// in the pipe.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "descriptor.h"
#include "page_pump.h"
#include "write_all.h"

namespace {

constexpr int kWidth = 4;
constexpr int kHeight = 2;

struct HeaderCase {
  const char* pszName;
  std::string strInput;    // all the renderer writes before its end
  PumpResult expected;
  bool bEnd;               // the stream ended before any header byte
  const char* pszError;    // expected Error() of a refusal, or nullptr
  int nNextByte;           // the byte left for the page body, -1 for none
};

struct HeaderOutcome {
  PumpResult result;
  bool bEnd;
  std::string strError;
  int nNextByte;
};

// Writes strInput into a pipe, closes its write end and reads one header
// from the (non-blocking) read end, as the pump reads a renderer's pipe.
HeaderOutcome ReadOneHeader(const std::string& strInput, const volatile sig_atomic_t* pnCancel) {
  Descriptor readEnd;
  Descriptor writeEnd;
  EXPECT_TRUE(MakePipe(&readEnd, &writeEnd, O_NONBLOCK));
  EXPECT_TRUE(WriteAll(writeEnd.Get(), reinterpret_cast<const uint8_t*>(strInput.data()),
                       strInput.size(), nullptr));
  writeEnd.Close();
  PagePump pump(-1, kWidth, kHeight, pnCancel);
  HeaderOutcome outcome{};
  outcome.result = pump.ReadHeader(readEnd.Get(), &outcome.bEnd);
  outcome.strError = pump.Error();
  unsigned char cNext = 0;
  outcome.nNextByte = read(readEnd.Get(), &cNext, 1) == 1 ? cNext : -1;
  return outcome;
}

TEST(PageHeaderRead, TakesThePageSizeAndRefusesTheRest) {
  const char* const pszNotP6 = "the renderer's output is not PPM (P6)";
  const char* const pszBad = "bad PPM page header from the renderer";
  const char* const pszDepth = "the renderer's pages are not 8 bits per colour";
  const HeaderCase cases[] = {
      {"plain", "P6\n4 2\n255\nX", PumpResult::kDone, false, nullptr, 'X'},
      {"comments between the numbers", "P6\n# made by a test\n4 # wide\n2\n#\n255\nX",
       PumpResult::kDone, false, nullptr, 'X'},
      {"comment right after the magic", "P6#c\n4 2 255\nX", PumpResult::kDone, false, nullptr,
       'X'},
      {"tabs, CR and several blanks", "P6 \t4\r\n\r\n2  255\tX", PumpResult::kDone, false,
       nullptr, 'X'},
      // One white-space byte ends the header; a second is the first pixel.
      {"one byte after the maximum", "P6\n4 2\n255\n\n", PumpResult::kDone, false, nullptr,
       '\n'},
      {"leading zeros", "P6\n004 0002\n0255\nX", PumpResult::kDone, false, nullptr, 'X'},
      {"empty stream", "", PumpResult::kDone, true, nullptr, -1},
      {"greyscale P5", "P5\n4 2\n255\nX", PumpResult::kFailed, false, pszNotP6, -1},
      {"plain-text P3", "P3\n4 2\n255\n", PumpResult::kFailed, false, pszNotP6, -1},
      {"no magic", "GIF89a", PumpResult::kFailed, false, pszNotP6, -1},
      {"only a P", "P", PumpResult::kFailed, false, pszNotP6, -1},
      {"16 bits", "P6\n4 2\n65535\n", PumpResult::kFailed, false, pszDepth, -1},
      {"maximum 15", "P6\n4 2\n15\n", PumpResult::kFailed, false, pszDepth, -1},
      {"maximum 0", "P6\n4 2\n0\n", PumpResult::kFailed, false, pszDepth, -1},
      {"wrong width", "P6\n5 2\n255\n", PumpResult::kFailed, false,
       "the renderer made a page of 5x2 pixels instead of 4x2", -1},
      {"wrong height", "P6\n4 3\n255\n", PumpResult::kFailed, false,
       "the renderer made a page of 4x3 pixels instead of 4x2", -1},
      {"cut off in the maximum", "P6\n4 2\n25", PumpResult::kFailed, false, pszBad, -1},
      {"cut off after the maximum", "P6\n4 2\n255", PumpResult::kFailed, false, pszBad, -1},
      {"cut off in a comment", "P6\n4 # wid", PumpResult::kFailed, false, pszBad, -1},
      {"cut off after the magic", "P6", PumpResult::kFailed, false, pszBad, -1},
      {"negative width", "P6\n-4 2\n255\n", PumpResult::kFailed, false, pszBad, -1},
      {"missing height", "P6\n4\n255\n", PumpResult::kFailed, false, pszBad, -1},
      {"a letter for a number", "P6\n4 x\n255\n", PumpResult::kFailed, false, pszBad, -1},
      {"ten-digit width", "P6\n4294967300 2\n255\n", PumpResult::kFailed, false, pszBad, -1},
      {"nine-digit width", "P6\n999999999 2\n255\n", PumpResult::kFailed, false,
       "the renderer made a page of 999999999x2 pixels instead of 4x2", -1},
      {"many-digit maximum", "P6\n4 2\n00000000000255\n", PumpResult::kFailed, false, pszBad,
       -1},
  };
  const volatile sig_atomic_t nCancel = 0;
  for (const HeaderCase& c : cases) {
    SCOPED_TRACE(c.pszName);
    const HeaderOutcome outcome = ReadOneHeader(c.strInput, &nCancel);
    EXPECT_EQ(outcome.result, c.expected);
    EXPECT_EQ(outcome.bEnd, c.bEnd);
    if (c.pszError != nullptr) {
      EXPECT_EQ(outcome.strError, c.pszError);
    }
    if (c.expected == PumpResult::kDone) {
      EXPECT_EQ(outcome.nNextByte, c.nNextByte);
    }
  }
}

// A raised cancel flag ends the read as cancelled, not as a bad header.
TEST(PageHeaderRead, CancelledReadIsNotABadHeader) {
  const volatile sig_atomic_t nCancel = 1;
  for (const std::string& strInput : {std::string("P6\n4 2\n255\n"), std::string("P6\n4")}) {
    SCOPED_TRACE(strInput);
    const HeaderOutcome outcome = ReadOneHeader(strInput, &nCancel);
    EXPECT_EQ(outcome.result, PumpResult::kCancelled);
    EXPECT_FALSE(outcome.bEnd);
  }
}

}  // namespace
