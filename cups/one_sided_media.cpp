// Which sizes and media types are envelopes. A size is an envelope when its
// standard PPD name begins with "Env" (EnvDL, EnvC5, Env10, EnvC6, ...), as
// the PPD size names CUPS uses do; the model's envelope media types are
// listed.
#include "one_sided_media.h"

#include <algorithm>
#include <iterator>

#include "standard_names.h"

namespace {

constexpr char kEnvelopeSizePrefix[] = "Env";
constexpr const char* kEnvelopeMediaTypes[] = {"Env", "EnvThin", "EnvThick"};

}  // namespace

bool IsEnvelopeSize(const std::string& strItem) {
  const PageSizeName* pName = FindPageSizeByItem(strItem);
  return pName != nullptr && std::string(pName->pszPpd).rfind(kEnvelopeSizePrefix, 0) == 0;
}

bool IsEnvelopeMediaType(const std::string& strItem) {
  return std::find(std::begin(kEnvelopeMediaTypes), std::end(kEnvelopeMediaTypes), strItem) !=
         std::end(kEnvelopeMediaTypes);
}
