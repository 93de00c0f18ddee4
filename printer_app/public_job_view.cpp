// Others' jobs in a response: only their public attributes stay.
#include "public_job_view.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace {

// Sorted, for binary search.
constexpr std::string_view kPublicJobAttributes[] = {
    "date-time-at-completed",
    "date-time-at-creation",
    "date-time-at-processing",
    "job-id",
    "job-impressions",
    "job-impressions-completed",
    "job-printer-up-time",
    "job-printer-uri",
    "job-state",
    "job-state-message",
    "job-state-reasons",
    "job-uri",
    "job-uuid",
    "number-of-documents",
    "printer-up-time",
    "system-up-time",
    "time-at-completed",
    "time-at-creation",
    "time-at-processing",
};
static_assert(std::is_sorted(std::begin(kPublicJobAttributes), std::end(kPublicJobAttributes)));

constexpr std::string_view kNotifyPrefix = "notify-";

// One group of a response: its tag and attributes.
struct Group {
  ipp_tag_t tag = IPP_TAG_ZERO;
  std::vector<ipp_attribute_t*> attrs;
};

// The job a group is about: its job-id (notify-job-id in an event), else
// nDefault for a job group and 0 for anything else.
int JobOfGroup(const Group& group, int nDefault) {
  const std::string_view svIdName = group.tag == IPP_TAG_JOB ? "job-id" : "notify-job-id";
  for (ipp_attribute_t* attr : group.attrs) {
    const char* pszName = ippGetName(attr);
    if (pszName != nullptr && svIdName == pszName && ippGetValueTag(attr) == IPP_TAG_INTEGER)
      return ippGetInteger(attr, 0);
  }
  return group.tag == IPP_TAG_JOB ? nDefault : 0;
}

bool KeepsInOthersJob(const Group& group, const char* pszName) {
  if (pszName == nullptr) return true;
  const std::string_view svName = pszName;
  if (group.tag == IPP_TAG_EVENT_NOTIFICATION &&
      svName.substr(0, kNotifyPrefix.size()) == kNotifyPrefix)
    return true;
  return IsPublicJobAttribute(svName);
}

// Adds to *pDoomed the private attributes of the group when it is about
// someone else's job.
void CollectPrivate(const Group& group, const std::function<bool(int)>& isOwn, int nDefaultJob,
                    std::vector<ipp_attribute_t*>* pDoomed) {
  if (group.tag != IPP_TAG_JOB && group.tag != IPP_TAG_EVENT_NOTIFICATION) return;
  const int nJob = JobOfGroup(group, nDefaultJob);
  if (group.tag == IPP_TAG_EVENT_NOTIFICATION && nJob == 0) return;  // a printer event
  if (nJob != 0 && isOwn(nJob)) return;
  for (ipp_attribute_t* attr : group.attrs) {
    if (!KeepsInOthersJob(group, ippGetName(attr))) pDoomed->push_back(attr);
  }
}

}  // namespace

bool IsPublicJobAttribute(std::string_view name) {
  return std::binary_search(std::begin(kPublicJobAttributes), std::end(kPublicJobAttributes), name);
}

void HideOthersJobDetails(ipp_t* response, const std::function<bool(int)>& isOwn, int nDefaultJob) {
  if (response == nullptr) return;
  std::vector<ipp_attribute_t*> doomed;
  Group group;
  for (ipp_attribute_t* attr = ippFirstAttribute(response); attr != nullptr;
       attr = ippNextAttribute(response)) {
    const ipp_tag_t tag = ippGetGroupTag(attr);
    // A separator (no name, no group) or another group tag ends a group.
    if (ippGetName(attr) == nullptr || tag != group.tag) {
      CollectPrivate(group, isOwn, nDefaultJob, &doomed);
      group = Group{tag, {}};
    }
    if (ippGetName(attr) != nullptr) group.attrs.push_back(attr);
  }
  CollectPrivate(group, isOwn, nDefaultJob, &doomed);
  for (ipp_attribute_t* attr : doomed) ippDeleteAttribute(response, attr);
}
