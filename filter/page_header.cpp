// The PWG Raster page header of each page, and the test that lets blank pages
// drop out of the job when VXSkipBlank is ON.
#undef NDEBUG  // the assertions guard programming errors in every build
#include "page_header.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstring>

#include "pjl_framing.h"
#include "vxfiletool.h"

namespace {

using PageHeader = std::array<unsigned char, kPwgHeaderSize>;
static_assert(sizeof(PageHeader) == 1796, "a PWG Raster page header has 1796 bytes");

using namespace pwg_header;

constexpr uint32_t kResolution = 300;

constexpr uint32_t kAllOnes32 = 0xFFFFFFFFu;

void PutBigEndian32(PageHeader& header, size_t nOffset, uint32_t nValue) {
  header[nOffset] = static_cast<unsigned char>(nValue >> 24);
  header[nOffset + 1] = static_cast<unsigned char>(nValue >> 16);
  header[nOffset + 2] = static_cast<unsigned char>(nValue >> 8);
  header[nOffset + 3] = static_cast<unsigned char>(nValue);
}

// A 16-bit job value, widened with its sign, as a 32-bit header field.
void PutSigned16(PageHeader& header, size_t nOffset, int16_t nValue) {
  PutBigEndian32(header, nOffset, static_cast<uint32_t>(static_cast<int32_t>(nValue)));
}

// A NUL-padded text field of 64 bytes; the text always leaves room for a NUL.
void PutText(PageHeader& header, size_t nOffset, const char* pszText) {
  const size_t nLength = strnlen(pszText, kTextFieldSize - 1);
  memcpy(header.data() + nOffset, pszText, nLength);
}

PageHeader BuildPageHeader(const PrintSettings& stSettings) {
  PageHeader header{};
  const bool bColor = stSettings.nColorMode != 0;
  PutText(header, kOffsetPwgRaster, "PwgRaster");
  PutText(header, kOffsetMediaType, "auto");
  PutBigEndian32(header, kOffsetResolutionCross, kResolution);
  PutBigEndian32(header, kOffsetResolutionFeed, kResolution);
  PutSigned16(header, kOffsetPageWidth, stSettings.nPaperWidth);
  PutSigned16(header, kOffsetPageHeight, stSettings.nPaperHeight);
  PutBigEndian32(header, kOffsetTumble, 0);
  PutSigned16(header, kOffsetWidth, stSettings.nPixelWidth);
  PutSigned16(header, kOffsetHeight, stSettings.nPixelHeight);
  PutBigEndian32(header, kOffsetBitsPerColor, 8);
  PutBigEndian32(header, kOffsetBitsPerPixel, bColor ? 24 : 8);
  // Both products fit in 32 bits: the width is a 16-bit number.
  const int32_t nWidth = stSettings.nPixelWidth;
  PutBigEndian32(header, kOffsetBytesPerLine, static_cast<uint32_t>(bColor ? 3 * nWidth : nWidth));
  PutBigEndian32(header, kOffsetColorSpace, bColor ? kColorSpaceSrgb : kColorSpaceSgray);
  PutBigEndian32(header, kOffsetNumColors, bColor ? 3 : 1);
  return header;
}

bool IsSkipBlankOn() {
  const char* pszValue = GetSettingValue("VXSkipBlank");
  return pszValue != nullptr && strcmp(pszValue, "ON") == 0;
}

// Bytes of the page image in the band buffer, bounded by the buffer's size.
size_t PageImageSize(const PrintSettings& stSettings) {
  if (pBandBuffer == nullptr || stSettings.nPixelHeight <= 0 || stSettings.nBytesPerLine <= 0) {
    return 0;
  }
  const int64_t nImage = stSettings.nPixelHeight * stSettings.nBytesPerLine;
  return static_cast<size_t>(std::min(nImage, nBandBufferSize));
}

// True when every byte is 0xFF: blocks of 32-bit groups first, each block
// tested as a whole (a page with content stops in its first non-white block,
// usually near the top), then the bytes after the last whole group.
bool IsAllWhite(const unsigned char* pData, size_t nSize) {
  constexpr size_t kGroupsPerBlock = 64;
  constexpr size_t kBlockBytes = kGroupsPerBlock * sizeof(uint32_t);
  size_t i = 0;
  for (; i + kBlockBytes <= nSize; i += kBlockBytes) {
    uint32_t anGroups[kGroupsPerBlock];
    memcpy(anGroups, pData + i, kBlockBytes);
    uint32_t nAll = kAllOnes32;
    for (uint32_t nGroup : anGroups) nAll &= nGroup;
    if (nAll != kAllOnes32) return false;
  }
  for (; i + sizeof(uint32_t) <= nSize; i += sizeof(uint32_t)) {
    uint32_t nGroup;
    memcpy(&nGroup, pData + i, sizeof nGroup);
    if (nGroup != kAllOnes32) return false;
  }
  for (; i < nSize; ++i) {
    if (pData[i] != 0xFF) return false;
  }
  return true;
}

}  // namespace

int16_t IsBlankPage(JobSettings* pJob, PageState* pState) {
  pState->nPageFlags &= static_cast<uint16_t>(~kPageFlagBlank);
  if ((pState->nPageFlags & kPageFlagWhiteBack) != 0 || !IsSkipBlankOn()) return 0;
  const size_t nSize = PageImageSize(pJob->stSettings);
  if (nSize == 0 || !IsAllWhite(pBandBuffer, nSize)) return 0;
  pState->nPageFlags |= kPageFlagBlank;
  return 1;
}

int16_t WritePageHeader(JobSettings* pJob, PageState* pState) {
  assert(pState && pState->pPageWork);
  if (IsBlankPage(pJob, pState) == 1) return 0;
  const PageHeader header = BuildPageHeader(pJob->stSettings);
  if (WriteOutput(header.data(), header.size()) != 0) ++pState->pPageWork->nPagesWritten;
  return 0;
}
