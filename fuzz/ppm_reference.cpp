// A plain reading of a PPM page stream, as the filter must read it, for the
// fuzz targets to check the filter against.
#include "ppm_reference.h"

#include <algorithm>
#include <string>

namespace fuzz {
namespace {

constexpr size_t kMaxToken = 70;
constexpr size_t kMaxPlainDigits = 9;
constexpr size_t kKeptComment = 32;

bool IsWhite(uint8_t c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The value of a token as a C string of 1 to 9 decimal digits, or -1.
int64_t PlainValue(const std::string& sToken) {
  const std::string sText(sToken.c_str());
  if (sText.empty() || sText.size() > kMaxPlainDigits) return -1;
  int64_t nValue = 0;
  for (char c : sText) {
    if (c < '0' || c > '9') return -1;
    nValue = nValue * 10 + (c - '0');
  }
  return nValue;
}

// The page of a paper-sized image at nPos: its bytes, white after the input's end.
ReferencePage PaperSizedPage(const uint8_t* pData, size_t nSize, size_t nPos, uint64_t nPageBytes,
                             size_t* pConsumed) {
  const size_t nTaken = static_cast<size_t>(std::min<uint64_t>(nPageBytes, nSize - nPos));
  ReferencePage stPage;
  stPage.vBytes.assign(pData + nPos, pData + nPos + nTaken);
  stPage.vBytes.resize(static_cast<size_t>(nPageBytes), 0xFF);
  stPage.bHadPixels = nTaken > 0;
  *pConsumed = nTaken;
  return stPage;
}

// The page of an image of another size at nPos, placed on the paper.
ReferencePage FittedPage(const uint8_t* pData, size_t nSize, size_t nPos,
                         const HeaderImage& stImage, uint64_t nPaperWidth, uint64_t nPaperHeight,
                         size_t* pConsumed) {
  const uint64_t nImageBytes = stImage.nWidth * stImage.nHeight * 3;
  const size_t nTaken = static_cast<size_t>(std::min<uint64_t>(nImageBytes, nSize - nPos));
  ReferencePage stPage;
  stPage.vBytes.assign(static_cast<size_t>(nPaperWidth * nPaperHeight * 3), 0xFF);
  for (uint64_t y = 0; y < std::min(stImage.nHeight, nPaperHeight); ++y) {
    for (uint64_t x = 0; x < std::min(stImage.nWidth, nPaperWidth) * 3; ++x) {
      const uint64_t nAt = y * stImage.nWidth * 3 + x;
      if (nAt < nTaken)
        stPage.vBytes[static_cast<size_t>(y * nPaperWidth * 3 + x)] = pData[nPos + nAt];
    }
  }
  stPage.bHadPixels = nTaken > 0 || nImageBytes == 0;
  *pConsumed = nTaken;
  return stPage;
}

}  // namespace

int ReferencePpmHeader(const uint8_t* pData, size_t nSize, size_t nPos, size_t* pEnd,
                       HeaderImage* pImage) {
  std::string sToken;
  std::string sComment;
  int nField = 0;
  bool bComment = false;
  HeaderImage stImage{true, 0, 0, false};
  for (size_t i = nPos;; ++i) {
    if (i >= nSize) return i == nPos ? 1 : -1;
    uint8_t c = pData[i];
    if (bComment) {
      if (c == '\r' || c == '\n') {
        bComment = false;
        if (sComment.substr(0, kKeptComment) == "#new-sheet") stImage.bNewSheetComment = true;
      } else {
        sComment.push_back(static_cast<char>(c));
      }
    } else if (c == '#' && sToken.empty()) {
      bComment = true;
      sComment = "#";
    } else if (!IsWhite(c)) {
      if (sToken.size() == kMaxToken) return -1;
      sToken.push_back(static_cast<char>(c));
    } else {
      if (sToken.empty()) return -1;
      // The token is a C string: a NUL byte ends its text.
      if (nField == 0 && std::string(sToken.c_str()) != "P6") return -1;
      if (nField > 0) {
        const int64_t nValue = PlainValue(sToken);
        if (nValue < 0 || (nField == 3 && nValue != 255)) stImage.bPlain = false;
        if (nField == 1) stImage.nWidth = static_cast<uint64_t>(std::max<int64_t>(nValue, 0));
        if (nField == 2) stImage.nHeight = static_cast<uint64_t>(std::max<int64_t>(nValue, 0));
      }
      if (nField == 3) {
        *pEnd = i + 1;
        if (pImage != nullptr) *pImage = stImage;
        return 0;
      }
      ++nField;
      sToken.clear();
    }
  }
}

std::vector<ReferencePage> ReferencePages(const uint8_t* pData, size_t nSize, uint64_t nPaperWidth,
                                          uint64_t nPaperHeight, size_t nMaxPages,
                                          int* pLastHeader) {
  std::vector<ReferencePage> vPages;
  size_t nPos = 0;
  *pLastHeader = 0;
  while (vPages.size() < nMaxPages) {
    size_t nEnd = 0;
    HeaderImage stImage;
    int nHeader = ReferencePpmHeader(pData, nSize, nPos, &nEnd, &stImage);
    if (nHeader != 0) {
      *pLastHeader = nHeader;
      break;
    }
    if (stImage.bNewSheetComment && stImage.bPlain && stImage.nWidth == 0 && stImage.nHeight == 0) {
      // Read as a page, it is an image without pixels: a white page.
      ReferencePage stMarker;
      stMarker.vBytes.assign(static_cast<size_t>(nPaperWidth * nPaperHeight * 3), 0xFF);
      stMarker.bHadPixels = true;
      stMarker.bNewSheet = true;
      vPages.push_back(std::move(stMarker));
      nPos = nEnd;
      continue;
    }
    size_t nConsumed = 0;
    const bool bFit =
        stImage.bPlain && (stImage.nWidth != nPaperWidth || stImage.nHeight != nPaperHeight);
    vPages.push_back(
        bFit ? FittedPage(pData, nSize, nEnd, stImage, nPaperWidth, nPaperHeight, &nConsumed)
             : PaperSizedPage(pData, nSize, nEnd, nPaperWidth * nPaperHeight * 3, &nConsumed));
    nPos = nEnd + nConsumed;
  }
  return vPages;
}

}  // namespace fuzz
