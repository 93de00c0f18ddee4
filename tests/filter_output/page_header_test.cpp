// The 1796-byte page header and the blank-page test.
#include "page_header.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "output_fixture.h"
#include "stdout_capture.h"

namespace {

class PageHeaderTest : public OutputTest {
 protected:
  std::string WriteHeader() {
    return CaptureStdout([this] { EXPECT_EQ(WritePageHeader(&m_stJob, &m_stState), 0); });
  }

  // A 100 x 50 page on 595 x 842 points; the band holds white pixels.
  void SetUp() override {
    OutputTest::SetUp();
    SetPage(std::vector<Bytes>(50, Bytes(300, 0xFF)));
    m_stJob.stSettings.nPaperWidth = 595;
    m_stJob.stSettings.nPaperHeight = 842;
  }
};

// Stores nValue as four big-endian bytes, the byte order of every number this test expects.
void Put32(std::string& header, size_t nOffset, uint32_t nValue) {
  header[nOffset] = static_cast<char>(nValue >> 24);
  header[nOffset + 1] = static_cast<char>(nValue >> 16);
  header[nOffset + 2] = static_cast<char>(nValue >> 8);
  header[nOffset + 3] = static_cast<char>(nValue);
}

// The expected header, field by field from the PWG 5102.4 layout.
std::string ExpectedHeader(uint32_t nBitsPerPixel, uint32_t nBytesPerLine, uint32_t nColorSpace,
                           uint32_t nColors) {
  // Starting from 1796 zero bytes means every field the writer must leave at zero is checked too.
  // The value 300 at offsets 276 and 280 is the resolution, and 8 at 384 is the bits per colour.
  std::string header(1796, '\0');
  memcpy(header.data(), "PwgRaster", 9);
  memcpy(header.data() + 128, "auto", 4);
  Put32(header, 276, 300);
  Put32(header, 280, 300);
  Put32(header, 352, 595);
  Put32(header, 356, 842);
  Put32(header, 372, 100);
  Put32(header, 376, 50);
  Put32(header, 384, 8);
  Put32(header, 388, nBitsPerPixel);
  Put32(header, 392, nBytesPerLine);
  Put32(header, 400, nColorSpace);
  Put32(header, 420, nColors);
  return header;
}

TEST_F(PageHeaderTest, ColourPage) {
  m_stWork.nPagesWritten = 4;
  const std::string header = WriteHeader();
  // Colour gives 24 bits per pixel, 300 bytes per line, colour space 19 (sRGB in the PWG layout)
  // and 3 colours. Writing the header also counts the page, so 4 becomes 5.
  EXPECT_EQ(header, ExpectedHeader(24, 300, 19, 3));
  EXPECT_EQ(header.substr(372, 4), std::string("\0\0\0\x64", 4));
  EXPECT_EQ(m_stWork.nPagesWritten, 5u);
}

TEST_F(PageHeaderTest, GreyPage) {
  m_stJob.stSettings.nColorMode = 0;
  // Grey gives 8 bits per pixel, one byte per pixel so 100 per line, colour space 18 and 1 colour.
  EXPECT_EQ(WriteHeader(), ExpectedHeader(8, 100, 18, 1));
  EXPECT_EQ(m_stWork.nPagesWritten, 1u);
}

TEST_F(PageHeaderTest, NegativeValuesAreWidenedWithTheirSign) {
  m_stJob.stSettings.nPaperWidth = -2;
  const std::string header = WriteHeader();
  // The 16-bit -2 is sign-extended to 0xFFFFFFFE before it is written big-endian.
  EXPECT_EQ(header.substr(352, 4), "\xFF\xFF\xFF\xFE");
}

TEST_F(PageHeaderTest, BlankPageIsSkippedOnlyWithSkipBlankOn) {
  m_stWork.nPagesWritten = 3;
  EXPECT_EQ(WriteHeader().size(), 1796u) << "VXSkipBlank is OFF by default";
  EXPECT_EQ(m_stState.nPageFlags & kPageFlagBlank, 0);

  SetSetting(kParamSkipBlank, "ON");
  // With VXSkipBlank ON, the all-white page writes no header, yet the page is still counted and
  // flagged blank; the body writer writes nothing for a page with that flag.
  EXPECT_EQ(WriteHeader(), "");
  EXPECT_EQ(m_stWork.nPagesWritten, 4u);
  EXPECT_EQ(m_stState.nPageFlags & kPageFlagBlank, kPageFlagBlank);

  // Changing only the final byte makes the page non-blank, which shows the scan reaches the very
  // end of the band.
  m_band.back() = 0xFE;  // the very last byte
  EXPECT_EQ(WriteHeader().size(), 1796u);
  EXPECT_EQ(m_stState.nPageFlags & kPageFlagBlank, 0);
  EXPECT_EQ(m_stWork.nPagesWritten, 5u);
}

TEST_F(PageHeaderTest, BlankTestOnPages) {
  SetSetting(kParamSkipBlank, "ON");
  const struct {
    const char* pszName;
    std::vector<Bytes> rows;
    // 1 when the page is blank. A page with no lines counts as not blank. The 9-byte row whose
    // last byte is 0 shows that bytes past the last whole 32-bit group are checked.
    int16_t nBlank;
  } aCases[] = {
      {"black", std::vector<Bytes>(2, Bytes(6, 0)), 0},
      {"one white pixel", {{255, 255, 255}}, 1},
      {"tail byte after the last 32-bit group", {{255, 255, 255, 255, 255, 255, 255, 255, 0}}, 0},
      {"white, 7 pixels x 3 lines", std::vector<Bytes>(3, Bytes(21, 255)), 1},
      {"red", std::vector<Bytes>(2, Bytes{255, 0, 0}), 0},
      {"no lines", {}, 0},
  };
  for (const auto& c : aCases) {
    SetPage(c.rows);
    // The flag is set beforehand, so each case also shows that a page found not blank clears it.
    m_stState.nPageFlags = kPageFlagBlank;
    EXPECT_EQ(IsBlankPage(&m_stJob, &m_stState), c.nBlank) << c.pszName;
    EXPECT_EQ(m_stState.nPageFlags & kPageFlagBlank, c.nBlank ? kPageFlagBlank : 0) << c.pszName;
  }
}

// The scan reads 32-bit groups from any address without a misaligned load
// (the sanitizer build checks alignment).
TEST_F(PageHeaderTest, BlankTestOnAnUnalignedBand) {
  SetSetting(kParamSkipBlank, "ON");
  Bytes band(1 + 3 * 11, 0xFF);
  SetPage({Bytes(3 * 11, 0xFF)});
  pBandBuffer = band.data() + 1;
  EXPECT_EQ(IsBlankPage(&m_stJob, &m_stState), 1);
  // Page byte 4, which lies in the second 32-bit group read from an odd address, is now 0.
  band[5] = 0;
  EXPECT_EQ(IsBlankPage(&m_stJob, &m_stState), 0);
}

}  // namespace
