// The constraint list: texts of brace lists joined by '*', two built in and
// up to 98 added at run time, and the matching of a value against a list.
#undef NDEBUG  // the list's assertions guard programming errors in every build
#include <algorithm>
#include <cassert>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "vxfiletool.h"

namespace {

// Limit on the whole text given to AddConstraint, checked before the text is cut after its last
// '}'; a longer text is refused, not shortened.
constexpr std::size_t kMaxConstraintLength = 1024;

// Duplicate check against every stored entry, the fixed ones included; null slots are passed over.
bool IsInUse(std::string_view svText, const RcInfo* pRcInfo) {
  for (int i = 0; i < pRcInfo->nConstraintCount; ++i) {
    const char* pszEntry = pRcInfo->ppszConstraints[i];
    if (pszEntry != nullptr && svText == pszEntry) return true;
  }
  return false;
}

// True when the text at pszText starts with a number (blanks and a sign may
// come first), as ConvertDecimal reads it.
bool StartsWithNumber(const char* pszText) {
  // The bytes are read as unsigned char because isspace and isdigit accept only unsigned char
  // values or EOF.
  const unsigned char* p = reinterpret_cast<const unsigned char*>(pszText);
  while (std::isspace(*p)) ++p;
  if (*p == '-' || *p == '+') ++p;
  return std::isdigit(*p) != 0;
}

// One numeric item: "n", or "a~b" in either order.
bool NumberItemMatches(std::string_view svItem, int32_t nValue) {
  // The item is copied so ConvertDecimal, which reads up to a NUL, stops at the item's end and not
  // at the rest of the list.
  std::string svOwned(svItem);
  std::size_t nTilde = svOwned.find('~');
  if (nTilde == std::string::npos) {
    return StartsWithNumber(svOwned.c_str()) && ConvertDecimal(svOwned.c_str()) == nValue;
  }
  const char* pszLow = svOwned.c_str();
  const char* pszHigh = pszLow + nTilde + 1;
  if (!StartsWithNumber(pszLow) || !StartsWithNumber(pszHigh)) return false;
  int32_t nFirst = ConvertDecimal(pszLow);
  int32_t nSecond = ConvertDecimal(pszHigh);
  // Bounds may come in either order: "7~3" with value 5 gives min 3, max 7, so it matches.
  return nValue >= std::min(nFirst, nSecond) && nValue <= std::max(nFirst, nSecond);
}

}  // namespace

void AddConstraint(const char* pszConstraint, RcInfo* pRcInfo) {
  assert(pRcInfo);
  assert(pRcInfo->ppszConstraints);
  // A null text counts as length 0 and is refused like an empty one.
  std::size_t nLength = pszConstraint != nullptr ? std::strlen(pszConstraint) : 0;
  if (nLength < 1 || nLength > kMaxConstraintLength) {
    DebugTrace("Invalid length of constraint string(%d).\n", static_cast<int>(nLength));
    return;
  }
  // Everything after the last '}' is dropped: "{A}*{B}xy" is stored as "{A}*{B}"; a text without
  // '}' adds nothing.
  const char* pszLastBrace = std::strrchr(pszConstraint, '}');
  if (pszLastBrace == nullptr) return;
  std::string_view svText(pszConstraint,
                          static_cast<std::size_t>(pszLastBrace - pszConstraint) + 1);

  if (IsInUse(svText, pRcInfo)) {
    DebugTrace("The constraint is already Added: %s\n", pszConstraint);
    return;
  }
  // A full list drops further additions, reporting them only through DebugTrace.
  if (pRcInfo->nConstraintCount >= kMaxConstraints) {
    DebugTrace("The constraint list is full: %s\n", pszConstraint);
    return;
  }
  // The copy comes from malloc because FreeConstraint releases added entries with free.
  char* pszCopy = static_cast<char*>(std::malloc(svText.size() + 1));
  if (pszCopy == nullptr) {
    DebugTrace("Insufficient Memory.\n");
    return;
  }
  std::memcpy(pszCopy, svText.data(), svText.size());
  pszCopy[svText.size()] = '\0';
  pRcInfo->ppszConstraints[pRcInfo->nConstraintCount++] = pszCopy;
}

int MatchConstraintValue(int nType, const char* pszValue, const char* pszList) {
  if (pszValue == nullptr || pszList == nullptr) return 0;
  // Type 1 matches numbers and ranges; types 0 and 2 compare the item text exactly; any other type
  // never matches.
  if (nType != 0 && nType != 1 && nType != 2) return 0;
  const char* pszOpen = std::strchr(pszList, '{');
  if (pszOpen == nullptr) return 0;
  const char* pszClose = std::strchr(pszOpen + 1, '}');
  if (pszClose == nullptr) return 0;

  // Only the first brace list counts: for "{Off,On}" and "On", "Off" fails, then "On" matches and
  // 1 is returned.
  std::string_view svItems(pszOpen + 1, static_cast<std::size_t>(pszClose - pszOpen - 1));
  if (svItems.empty()) return 0;  // "{}" has no items
  int32_t nValue = ConvertDecimal(pszValue);
  while (true) {
    std::size_t nComma = svItems.find(',');
    std::string_view svItem = svItems.substr(0, nComma);
    bool bMatch = nType == 1 ? NumberItemMatches(svItem, nValue) : svItem == pszValue;
    if (bMatch) return 1;
    if (nComma == std::string_view::npos) return 0;
    svItems.remove_prefix(nComma + 1);
  }
}

int FreeConstraint(RcInfo* pRcInfo) {
  assert(pRcInfo);
  assert(pRcInfo->ppszConstraints);
  int nFixed = pRcInfo->nFixedConstraintCount;
  int nCount =
      pRcInfo->nConstraintCount < kMaxConstraints ? pRcInfo->nConstraintCount : kMaxConstraints;
  // Only entries at or above nFixedConstraintCount are freed, from the end down; the count is
  // capped at kMaxConstraints before the loop.
  for (int i = nCount - 1; i >= nFixed && i >= 0; --i) {
    std::free(const_cast<char*>(pRcInfo->ppszConstraints[i]));
    pRcInfo->ppszConstraints[i] = nullptr;
  }
  pRcInfo->nConstraintCount = static_cast<int16_t>(nFixed);
  return 0;
}
