// Drops the attributes that carry a job's or a document's password.
#include "secret_attributes.h"

#include <cstring>

namespace {

constexpr const char* kSecretAttributes[] = {"job-password", "document-password"};

bool IsSecret(const char* pszName) {
  if (pszName == nullptr) return false;
  for (const char* pszSecret : kSecretAttributes) {
    if (std::strcmp(pszName, pszSecret) == 0) return true;
  }
  return false;
}

}  // namespace

void DropSecretAttributes(ipp_t* request) {
  if (request == nullptr) return;
  ipp_attribute_t* attr = ippFirstAttribute(request);
  while (attr != nullptr) {
    if (IsSecret(ippGetName(attr))) {
      ippDeleteAttribute(request, attr);
      attr = ippFirstAttribute(request);  // the walk restarts after a deletion
    } else {
      attr = ippNextAttribute(request);
    }
  }
}
