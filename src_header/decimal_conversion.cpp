// The base-10 conversion shared by the setters, the constraint matching and
// the settings tool's function-list reader.
#include <cctype>
#include <cstdint>

#include "vxfiletool.h"

int32_t ConvertDecimal(const char* pszText) {
  if (pszText == nullptr) return 0;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(pszText);
  while (std::isspace(*p)) ++p;
  bool bNegative = *p == '-';
  if (*p == '-' || *p == '+') ++p;

  // The magnitude stops growing one past INT32_MAX, which is exactly the size
  // of INT32_MIN; the sign then picks the limit.
  constexpr int64_t kMagnitudeLimit = int64_t{INT32_MAX} + 1;
  int64_t nMagnitude = 0;
  for (; std::isdigit(*p); ++p) {
    nMagnitude = nMagnitude * 10 + (*p - '0');
    if (nMagnitude > kMagnitudeLimit) nMagnitude = kMagnitudeLimit;
  }
  if (bNegative) return static_cast<int32_t>(-nMagnitude);
  return static_cast<int32_t>(nMagnitude > INT32_MAX ? INT32_MAX : nMagnitude);
}
