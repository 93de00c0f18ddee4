// Words of the warnings about settings the PPD's constraints changed.
#include "constraint_wording.h"

#include <strings.h>

#include "ppd_info.h"

namespace {

constexpr char kQueueDefault[] = " (the queue default)";

// The PPD options a job may name for the constrained settings.
constexpr const char* kPpdOptionNames[] = {kPpdPageSize, kPpdPageRegion, kPpdMediaType,
                                           kPpdDuplex};

bool AskedByJob(const JobRequest& request, int nParam) {
  return request.asked.count(nParam) != 0 && request.queueDefaults.count(nParam) == 0;
}

// The vocabulary of the job's own words among the settings of a warning:
// the first setting the job gave; the standard one when it gave none.
bool JobUsesPpdWords(const JobRequest& request, const WordedSetting& before,
                     const std::vector<WordedSetting>& conflicts) {
  if (AskedByJob(request, before.nParam)) return IsPpdWords(request.asked.at(before.nParam));
  for (const WordedSetting& other : conflicts) {
    if (AskedByJob(request, other.nParam)) return IsPpdWords(request.asked.at(other.nParam));
  }
  return false;
}

const std::string& InWords(const WordedSetting& setting, bool bPpdWords) {
  return bPpdWords ? setting.strPpdWords : setting.strIppWords;
}

// A setting as the job gave it, or its value in the job's vocabulary marked
// as the queue's default.
std::string AskedWords(const JobRequest& request, const WordedSetting& setting,
                       bool bJobPpdWords) {
  if (AskedByJob(request, setting.nParam)) return request.asked.at(setting.nParam);
  return InWords(setting, bJobPpdWords) + kQueueDefault;
}

// The vocabulary in which the setting was asked for.
bool SettingUsesPpdWords(const JobRequest& request, const WordedSetting& setting,
                         bool bJobPpdWords) {
  return AskedByJob(request, setting.nParam) ? IsPpdWords(request.asked.at(setting.nParam))
                                             : bJobPpdWords;
}

}  // namespace

bool IsPpdWords(const std::string& strAsked) {
  const std::string strName = strAsked.substr(0, strAsked.find('='));
  for (const char* pszPpd : kPpdOptionNames) {
    if (strcasecmp(strName.c_str(), pszPpd) == 0) return true;
  }
  return false;
}

std::string ConstraintWarning(const JobRequest& request, const WordedSetting& before,
                              const std::vector<WordedSetting>& conflicts,
                              const WordedSetting& now) {
  const bool bJobPpdWords = JobUsesPpdWords(request, before, conflicts);
  std::string strConflicts;
  for (const WordedSetting& other : conflicts) {
    strConflicts += (strConflicts.empty() ? "" : ", ") + AskedWords(request, other, bJobPpdWords);
  }
  if (strConflicts.empty()) strConflicts = "the other settings";
  return AskedWords(request, before, bJobPpdWords) + " is not possible with " + strConflicts +
         "; printing with " + ChangedSettingWords(request, before, conflicts, now) + " instead";
}

std::string ChangedSettingWords(const JobRequest& request, const WordedSetting& before,
                                const std::vector<WordedSetting>& conflicts,
                                const WordedSetting& now) {
  const bool bJobPpdWords = JobUsesPpdWords(request, before, conflicts);
  return InWords(now, SettingUsesPpdWords(request, before, bJobPpdWords));
}
