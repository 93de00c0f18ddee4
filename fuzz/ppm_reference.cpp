#include "ppm_reference.h"

#include <algorithm>
#include <string>

namespace fuzz {
namespace {

constexpr size_t kMaxToken = 70;

bool IsWhite(uint8_t c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

int ReferencePpmHeader(const uint8_t* pData, size_t nSize, size_t nPos, size_t* pEnd) {
  std::string sToken;
  int nField = 0;
  bool bComment = false;
  for (size_t i = nPos;; ++i) {
    if (i >= nSize) return i == nPos ? 1 : -1;
    uint8_t c = pData[i];
    if (bComment) {
      if (c == '\r' || c == '\n') bComment = false;
    } else if (c == '#' && sToken.empty()) {
      bComment = true;
    } else if (!IsWhite(c)) {
      if (sToken.size() == kMaxToken) return -1;
      sToken.push_back(static_cast<char>(c));
    } else {
      if (sToken.empty()) return -1;
      // The token is a C string: a NUL byte ends its text.
      if (nField == 0 && std::string(sToken.c_str()) != "P6") return -1;
      if (nField == 3) {
        *pEnd = i + 1;
        return 0;
      }
      ++nField;
      sToken.clear();
    }
  }
}

std::vector<ReferencePage> ReferencePages(const uint8_t* pData, size_t nSize, size_t nPageBytes,
                                          size_t nMaxPages, int* pLastHeader) {
  std::vector<ReferencePage> vPages;
  size_t nPos = 0;
  *pLastHeader = 0;
  while (vPages.size() < nMaxPages) {
    size_t nEnd = 0;
    int nHeader = ReferencePpmHeader(pData, nSize, nPos, &nEnd);
    if (nHeader != 0) {
      *pLastHeader = nHeader;
      break;
    }
    size_t nTaken = std::min(nPageBytes, nSize - nEnd);
    ReferencePage stPage;
    stPage.vBytes.assign(pData + nEnd, pData + nEnd + nTaken);
    stPage.vBytes.resize(nPageBytes, 0);
    stPage.bHadPixels = nTaken > 0;
    vPages.push_back(std::move(stPage));
    nPos = nEnd + nTaken;
  }
  return vPages;
}

}  // namespace fuzz
