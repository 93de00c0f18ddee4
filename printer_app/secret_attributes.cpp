// Drops the attributes a client may not give: secrets, and job attributes
// the server sets.
#include "secret_attributes.h"

#include <algorithm>
#include <iterator>
#include <string_view>

namespace {

constexpr std::string_view kSecretAttributes[] = {"job-password", "document-password"};

// Job description attributes PAPPL (or this program) sets for every job.
constexpr std::string_view kServerSetJobAttributes[] = {
    "date-time-at-completed",
    "date-time-at-creation",
    "date-time-at-processing",
    "job-id",
    "job-impressions-completed",
    "job-originating-host-name",
    "job-originating-user-name",
    "job-originating-user-uri",
    "job-printer-up-time",
    "job-printer-uri",
    "job-state",
    "job-state-message",
    "job-state-reasons",
    "job-uri",
    "job-uuid",
    "number-of-documents",
    "time-at-completed",
    "time-at-creation",
    "time-at-processing",
};

template <size_t N>
bool IsNamed(ipp_attribute_t* attr, const std::string_view (&names)[N]) {
  const char* pszName = ippGetName(attr);
  return pszName != nullptr &&
         std::find(std::begin(names), std::end(names), pszName) != std::end(names);
}

// Deletes every attribute for which doomed(attr) says so.
template <typename Predicate>
void DropWhere(ipp_t* request, Predicate doomed) {
  if (request == nullptr) return;
  ipp_attribute_t* attr = ippFirstAttribute(request);
  while (attr != nullptr) {
    if (doomed(attr)) {
      ippDeleteAttribute(request, attr);
      attr = ippFirstAttribute(request);  // the walk restarts after a deletion
    } else {
      attr = ippNextAttribute(request);
    }
  }
}

}  // namespace

void DropSecretAttributes(ipp_t* request) {
  DropWhere(request, [](ipp_attribute_t* attr) { return IsNamed(attr, kSecretAttributes); });
}

void DropServerSetJobAttributes(ipp_t* request) {
  DropWhere(request, [](ipp_attribute_t* attr) {
    return ippGetGroupTag(attr) == IPP_TAG_JOB && IsNamed(attr, kServerSetJobAttributes);
  });
}
