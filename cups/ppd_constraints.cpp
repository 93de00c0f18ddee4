// Applies the queue PPD's constraints to a job's choices with libcups'
// conflict resolution, and says what was changed.
#include "ppd_constraints.h"

#include <strings.h>

#include <iterator>
#include <vector>

#include "constraint_wording.h"
#include "ppd_info.h"
#include "standard_names.h"
#include "vxfiletool.h"

// libcups marks its PPD interface deprecated; it is still the one that reads
// a queue's PPD and resolves its constraints, as CUPS' own tools do.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <cups/ppd.h>

namespace {

// A constrained setting: its PPD option, the job's choice (empty when the
// job leaves it to the model) and how a changed choice goes back.
struct ConstrainedSetting {
  // The parameter that warnings and pRequest->asked are keyed by.
  int nParam;
  const char* pszKeyword;
  // Returns empty when the job's value has no PPD choice; such a setting is not passed to libcups.
  std::string (*choiceOf)(const StandardJobOptions& options);
  // Maps a PPD choice that the resolver picked back into the job's standard options.
  void (*setChoice)(const std::string& strChoice, StandardJobOptions* pOptions);
  // The choice in standard or PPD words ("sides=one-sided", "Duplex=None").
  std::string (*describe)(const StandardJobOptions& options, bool bPpdWords);
};

// Looks up the PWG media together with the borderless flag, so a borderless A4 and a bordered A4
// map to different PPD sizes.
std::string PageSizeChoice(const StandardJobOptions& options) {
  const PageSizeName* p = FindPageSizeByPwg(options.strMedia, options.bBorderless);
  return p != nullptr ? p->pszPpd : "";
}
void SetPageSize(const std::string& strChoice, StandardJobOptions* pOptions) {
  // An unknown PPD size leaves both the media and the borderless flag as they were.
  if (const PageSizeName* p = FindPageSizeByPpd(strChoice)) {
    pOptions->strMedia = p->pszPwg;
    pOptions->bBorderless = p->bBorderless;
  }
}
std::string DescribePageSize(const StandardJobOptions& options, bool bPpdWords) {
  return (bPpdWords ? "PageSize=" : "media=") + PageSizeChoice(options);
}

std::string MediaTypeChoice(const StandardJobOptions& options) {
  const ItemKeyword* p = FindMediaTypeByKeyword(options.strMediaType);
  return p != nullptr ? PpdChoiceOf(*p) : "";
}
void SetMediaType(const std::string& strChoice, StandardJobOptions* pOptions) {
  if (const ItemKeyword* p = FindMediaTypeByPpd(strChoice)) pOptions->strMediaType = p->pszKeyword;
}
std::string DescribeMediaType(const StandardJobOptions& options, bool bPpdWords) {
  // The standard wording uses the job's keyword as given, so it is never empty. The PPD wording
  // can be "MediaType=" when the keyword has no PPD choice.
  return bPpdWords ? "MediaType=" + MediaTypeChoice(options) : "media-type=" + options.strMediaType;
}

std::string DuplexChoice(const StandardJobOptions& options) {
  const ItemKeyword* p = FindSidesByKeyword(options.strSides);
  return p != nullptr ? PpdChoiceOf(*p) : "";
}
void SetDuplex(const std::string& strChoice, StandardJobOptions* pOptions) {
  if (const ItemKeyword* p = FindSidesByPpd(strChoice)) pOptions->strSides = p->pszKeyword;
}
std::string DescribeSides(const StandardJobOptions& options, bool bPpdWords) {
  return bPpdWords ? "Duplex=" + DuplexChoice(options) : "sides=" + options.strSides;
}

// Choices are added, checked and reported in this order.
constexpr ConstrainedSetting kConstrained[] = {
    {kParamPageSize, kPpdPageSize, PageSizeChoice, SetPageSize, DescribePageSize},
    {kParamMediaType, kPpdMediaType, MediaTypeChoice, SetMediaType, DescribeMediaType},
    {kParamDuplex, kPpdDuplex, DuplexChoice, SetDuplex, DescribeSides},
};

// Closes the PPD once, when it goes out of scope. Copying is deleted so that it is never closed
// twice.
class PpdFile {
 public:
  explicit PpdFile(const char* pszPath) : m_pPpd(ppdOpenFile(pszPath)) {}
  ~PpdFile() {
    if (m_pPpd != nullptr) ppdClose(m_pPpd);
  }
  PpdFile(const PpdFile&) = delete;
  PpdFile& operator=(const PpdFile&) = delete;
  ppd_file_t* Get() const { return m_pPpd; }

 private:
  ppd_file_t* m_pPpd;
};

// Owns a cups_option_t array that cupsAddOption, cupsGetConflicts or cupsResolveConflicts fills
// in, and frees it once.
class OptionArray {
 public:
  OptionArray() = default;
  ~OptionArray() { cupsFreeOptions(nCount, pOptions); }
  OptionArray(const OptionArray&) = delete;
  OptionArray& operator=(const OptionArray&) = delete;

  int nCount = 0;
  cups_option_t* pOptions = nullptr;
};

const ConstrainedSetting* FindConstrained(const char* pszKeyword) {
  for (const ConstrainedSetting& setting : kConstrained) {
    // PPD keywords are compared without regard to case. Options outside kConstrained give null.
    if (strcasecmp(setting.pszKeyword, pszKeyword) == 0) return &setting;
  }
  return nullptr;
}

// The setting's choice in options, in both vocabularies.
WordedSetting Worded(const ConstrainedSetting& setting, const StandardJobOptions& options) {
  return {setting.nParam, setting.describe(options, false), setting.describe(options, true)};
}

// The settings of the job that conflict with the choice of `setting`, with
// their values before any change.
std::vector<WordedSetting> ConflictingSettings(ppd_file_t* pPpd, const ConstrainedSetting& setting,
                                               const std::string& strChoice,
                                               const StandardJobOptions& options) {
  OptionArray conflicts;
  // cupsGetConflicts checks the choice against the options marked at this point, that is, the
  // queue defaults with the job's choices over them.
  conflicts.nCount =
      cupsGetConflicts(pPpd, setting.pszKeyword, strChoice.c_str(), &conflicts.pOptions);
  std::vector<WordedSetting> settings;
  for (int i = 0; i < conflicts.nCount; ++i) {
    const ConstrainedSetting* pOther = FindConstrained(conflicts.pOptions[i].name);
    // Options with no entry in the table, and the setting itself, are not reported.
    if (pOther == nullptr || pOther == &setting) continue;
    settings.push_back(Worded(*pOther, options));
  }
  return settings;
}

}  // namespace

bool ApplyPpdConstraints(const char* pszPpd, JobRequest* pRequest, std::string* pstrError) {
  PpdFile ppd(pszPpd);
  if (ppd.Get() == nullptr) {
    *pstrError = std::string("Cannot read the PPD file ") + (pszPpd ? pszPpd : "");
    return false;
  }
  // Marking the defaults first lets a setting the job leaves to the model take the queue's
  // default, so constraints are checked against it too.
  ppdMarkDefaults(ppd.Get());
  OptionArray options;
  std::string astrChoices[std::size(kConstrained)];
  for (size_t i = 0; i < std::size(kConstrained); ++i) {
    astrChoices[i] = kConstrained[i].choiceOf(pRequest->standard);
    if (astrChoices[i].empty()) continue;
    options.nCount = cupsAddOption(kConstrained[i].pszKeyword, astrChoices[i].c_str(),
                                   options.nCount, &options.pOptions);
  }
  cupsMarkOptions(ppd.Get(), options.nCount, options.pOptions);
  // When nothing conflicts, the request stays as it is.
  if (ppdConflicts(ppd.Get()) == 0) return true;
  // A copy taken before any change, so that every warning describes what the job asked for.
  const StandardJobOptions asked = pRequest->standard;
  std::vector<WordedSetting> conflicts[std::size(kConstrained)];
  // The conflicts are collected before resolving, because cupsResolveConflicts changes both the
  // marks and the options.
  for (size_t i = 0; i < std::size(kConstrained); ++i) {
    if (astrChoices[i].empty()) continue;
    conflicts[i] = ConflictingSettings(ppd.Get(), kConstrained[i], astrChoices[i], asked);
  }
  // Passing null for the option and choice lets libcups resolve every conflict. It may rewrite
  // options.nCount and options.pOptions.
  if (!cupsResolveConflicts(ppd.Get(), nullptr, nullptr, &options.nCount, &options.pOptions)) {
    *pstrError =
        "The paper and two-sided settings of the job conflict in a way the PPD cannot resolve";
    return false;
  }
  for (size_t i = 0; i < std::size(kConstrained); ++i) {
    const ConstrainedSetting& setting = kConstrained[i];
    const char* pszNow = cupsGetOption(setting.pszKeyword, options.nCount, options.pOptions);
    // Only a setting the job chose, and whose choice the resolver changed, is reported. A job that
    // asked for Duplex "DuplexNoTumble" and now has "None" gets a warning, while settings left to
    // the model are not reported even if they changed.
    if (pszNow == nullptr || astrChoices[i].empty() || astrChoices[i] == pszNow) continue;
    const WordedSetting before = Worded(setting, asked);
    // If the new PPD choice has no standard name, the standard options stay as they were, and
    // "now" then reads like "before".
    setting.setChoice(pszNow, &pRequest->standard);
    const WordedSetting now = Worded(setting, pRequest->standard);
    pRequest->warnings.push_back(ConstraintWarning(*pRequest, before, conflicts[i], now));
    pRequest->asked[setting.nParam] = ChangedSettingWords(*pRequest, before, conflicts[i], now);
    // The value now comes from constraint resolution, so the parameter no longer counts as set by
    // the queue's default.
    pRequest->queueDefaults.erase(setting.nParam);
  }
  return true;
}

#pragma GCC diagnostic pop
