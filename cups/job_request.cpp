// Resolves a CUPS job's copies and options into the model's settings: the
// job's own options, the standard ones CUPS maps from IPP, the queue's
// defaults, each value checked against what the model offers.
#include "job_request.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "private_job.h"
#include "sheet_count.h"
#include "standard_names.h"
#include "vxfiletool.h"

namespace {

using Collate = StandardJobOptions::Collate;

// A value for one setting in the standard vocabulary, and how it was asked
// for.
struct Candidate {
  std::string strAsked;  // "media=A4", as the job or the queue's PPD gives it
  bool bQueueDefault = false;
  StandardJobOptions standard;
};

// What a value means for a setting.
enum class Meaning { kNotAsked, kKnown, kUnknown };

using Converter = Meaning (*)(const char* pszValue, Candidate* pCandidate);

struct OptionSource {
  const char* pszName;  // the option's name in the job (libcups ignores case)
  Converter convert;
};

// How one setting is resolved: the job's options that may set it, in
// order, and the PPD option whose default is the queue's.
struct SettingSpec {
  int nParam;
  bool bRefuse;  // a value the model does not take fails the job
  OptionSource sources[3];
  OptionSource queueDefault;
  void (*take)(const Candidate& from, JobRequest* pTo);
};

Meaning Known(bool bKnown) {
  return bKnown ? Meaning::kKnown : Meaning::kUnknown;
}

// The parts of a "media" value ("A4,photographic-glossy,tray-1").
std::vector<std::string> MediaParts(const char* pszValue) {
  std::vector<std::string> parts;
  std::string strPart;
  for (const char* p = pszValue;; ++p) {
    if (*p == ',' || *p == '\0') {
      if (!strPart.empty()) parts.push_back(strPart);
      strPart.clear();
      if (*p == '\0') break;
    } else {
      strPart += *p;
    }
  }
  return parts;
}

// A page size by its PPD name, the settings file's value, its PWG name or
// the other names libcups knows ("a4", "na_letter_8.5x11in").
const PageSizeName* LookUpPageSize(const std::string& strName) {
  if (const PageSizeName* p = FindPageSizeByPpd(strName)) return p;
  if (const PageSizeName* p = FindPageSizeByItem(strName)) return p;
  if (const PageSizeName* p = FindPageSizeByPwg(strName, false)) return p;
  pwg_media_t* pMedia = pwgMediaForLegacy(strName.c_str());
  if (pMedia == nullptr) pMedia = pwgMediaForPPD(strName.c_str());
  return pMedia != nullptr ? FindPageSizeByPwg(pMedia->pwg, false) : nullptr;
}

const ItemKeyword* LookUpMediaType(const std::string& strName) {
  if (const ItemKeyword* p = FindMediaTypeByKeyword(strName)) return p;
  if (const ItemKeyword* p = FindMediaTypeByPpd(strName)) return p;
  return FindMediaTypeByItem(strName);
}

const ItemKeyword* LookUpMediaSource(const std::string& strName) {
  if (const ItemKeyword* p = FindMediaSourceByKeyword(strName)) return p;
  return FindMediaSourceByItem(strName);
}

void SetPageSize(const PageSizeName& size, Candidate* pCandidate) {
  pCandidate->standard.strMedia = size.pszPwg;
  pCandidate->standard.bBorderless = size.bBorderless;
}

Meaning PageSizeChoice(const char* pszValue, Candidate* pCandidate) {
  const PageSizeName* pSize = FindPageSizeByPpd(pszValue);
  if (pSize == nullptr) pSize = FindPageSizeByItem(pszValue);
  if (pSize != nullptr) SetPageSize(*pSize, pCandidate);
  return Known(pSize != nullptr);
}

// "media" names a size when one of its parts is a size, or a part that is
// neither a size nor a media type nor a source.
Meaning MediaSize(const char* pszValue, Candidate* pCandidate) {
  Meaning meaning = Meaning::kNotAsked;
  for (const std::string& strPart : MediaParts(pszValue)) {
    if (const PageSizeName* pSize = LookUpPageSize(strPart)) {
      SetPageSize(*pSize, pCandidate);
      return Meaning::kKnown;
    }
    if (LookUpMediaType(strPart) == nullptr && LookUpMediaSource(strPart) == nullptr) {
      meaning = Meaning::kUnknown;
    }
  }
  return meaning;
}

Meaning MediaTypeValue(const char* pszValue, Candidate* pCandidate) {
  const ItemKeyword* pType = LookUpMediaType(pszValue);
  if (pType != nullptr) pCandidate->standard.strMediaType = pType->pszKeyword;
  return Known(pType != nullptr);
}

Meaning MediaTypeInMedia(const char* pszValue, Candidate* pCandidate) {
  for (const std::string& strPart : MediaParts(pszValue)) {
    if (LookUpPageSize(strPart) == nullptr && LookUpMediaType(strPart) != nullptr) {
      return MediaTypeValue(strPart.c_str(), pCandidate);
    }
  }
  return Meaning::kNotAsked;
}

Meaning MediaSourceValue(const char* pszValue, Candidate* pCandidate) {
  const ItemKeyword* pSource = LookUpMediaSource(pszValue);
  if (pSource != nullptr) pCandidate->standard.strMediaSource = pSource->pszKeyword;
  return Known(pSource != nullptr);
}

Meaning MediaSourceInMedia(const char* pszValue, Candidate* pCandidate) {
  for (const std::string& strPart : MediaParts(pszValue)) {
    if (LookUpPageSize(strPart) == nullptr && LookUpMediaSource(strPart) != nullptr) {
      return MediaSourceValue(strPart.c_str(), pCandidate);
    }
  }
  return Meaning::kNotAsked;
}

// cupsPrintQuality's choices (CUPS itself ignores their case) or the
// settings file's values.
Meaning QualityChoice(const char* pszValue, Candidate* pCandidate) {
  for (int nQuality : {kQualityDraft, kQualityNormal, kQualityHigh}) {
    const QualityName* pName = FindQualityByValue(nQuality);
    if (strcasecmp(pName->pszPpd, pszValue) == 0 || std::strcmp(pName->pszItem, pszValue) == 0) {
      pCandidate->standard.nPrintQuality = nQuality;
      return Meaning::kKnown;
    }
  }
  return Meaning::kUnknown;
}

// print-quality: the enum's number, or its keyword.
Meaning QualityValue(const char* pszValue, Candidate* pCandidate) {
  constexpr const char* kKeywords[] = {"draft", "normal", "high"};
  for (int nQuality : {kQualityDraft, kQualityNormal, kQualityHigh}) {
    if (std::to_string(nQuality) == pszValue ||
        std::strcmp(kKeywords[nQuality - kQualityDraft], pszValue) == 0) {
      pCandidate->standard.nPrintQuality = nQuality;
      return Meaning::kKnown;
    }
  }
  return Meaning::kUnknown;
}

Meaning ColorChoice(const char* pszValue, Candidate* pCandidate) {
  const ItemKeyword* pMode = FindColorModeByPpd(pszValue);
  if (pMode == nullptr) pMode = FindColorModeByItem(pszValue);
  if (pMode != nullptr)
    pCandidate->standard.strColorMode = FindColorModeByItem(pMode->pszItem)->pszKeyword;
  return Known(pMode != nullptr);
}

Meaning ColorValue(const char* pszValue, Candidate* pCandidate) {
  const bool bKnown = FindColorModeByKeyword(pszValue) != nullptr;
  if (bKnown) pCandidate->standard.strColorMode = pszValue;
  return Known(bKnown);
}

Meaning DuplexChoice(const char* pszValue, Candidate* pCandidate) {
  const ItemKeyword* pSides = FindSidesByPpd(pszValue);
  if (pSides != nullptr) pCandidate->standard.strSides = pSides->pszKeyword;
  return Known(pSides != nullptr);
}

Meaning SidesValue(const char* pszValue, Candidate* pCandidate) {
  const bool bKnown = FindSidesByKeyword(pszValue) != nullptr;
  if (bKnown) pCandidate->standard.strSides = pszValue;
  return Known(bKnown);
}

// Collate's PPD choices True and False, CUPS' Boolean collate=true/false
// (libcups takes "collate" and "Collate" for one option) and the settings
// file's ON and OFF.
Meaning CollateValue(const char* pszValue, Candidate* pCandidate) {
  for (const char* pszTrue : {"true", "yes", "on"}) {
    if (strcasecmp(pszValue, pszTrue) == 0) pCandidate->standard.eCollate = Collate::kCollated;
  }
  for (const char* pszFalse : {"false", "no", "off"}) {
    if (strcasecmp(pszValue, pszFalse) == 0) pCandidate->standard.eCollate = Collate::kUncollated;
  }
  return Known(pCandidate->standard.eCollate != Collate::kUnset);
}

Meaning DocumentHandling(const char* pszValue, Candidate* pCandidate) {
  if (std::strcmp(pszValue, "separate-documents-uncollated-copies") == 0) {
    pCandidate->standard.eCollate = Collate::kUncollated;
  } else if (std::strcmp(pszValue, "separate-documents-collated-copies") == 0 ||
             std::strcmp(pszValue, "single-document") == 0 ||
             std::strcmp(pszValue, "single-document-new-sheet") == 0) {
    pCandidate->standard.eCollate = Collate::kCollated;
  }
  return Known(pCandidate->standard.eCollate != Collate::kUnset);
}

Meaning SkipBlankChoice(const char* pszValue, Candidate* pCandidate) {
  const bool bKnown = std::strcmp(pszValue, "ON") == 0 || std::strcmp(pszValue, "OFF") == 0;
  if (bKnown) pCandidate->standard.strSkipBlank = pszValue;
  return Known(bKnown);
}

void TakePageSize(const Candidate& from, JobRequest* pTo) {
  pTo->standard.strMedia = from.standard.strMedia;
  pTo->standard.bBorderless = from.standard.bBorderless;
}
void TakeMediaType(const Candidate& from, JobRequest* pTo) {
  pTo->standard.strMediaType = from.standard.strMediaType;
}
void TakeMediaSource(const Candidate& from, JobRequest* pTo) {
  pTo->standard.strMediaSource = from.standard.strMediaSource;
}
void TakeQuality(const Candidate& from, JobRequest* pTo) {
  pTo->standard.nPrintQuality = from.standard.nPrintQuality;
}
void TakeColor(const Candidate& from, JobRequest* pTo) {
  pTo->standard.strColorMode = from.standard.strColorMode;
}
void TakeSides(const Candidate& from, JobRequest* pTo) {
  pTo->standard.strSides = from.standard.strSides;
}
void TakeCollate(const Candidate& from, JobRequest* pTo) {
  pTo->standard.eCollate = from.standard.eCollate;
}
void TakeSkipBlank(const Candidate& from, JobRequest* pTo) {
  pTo->standard.strSkipBlank = from.standard.strSkipBlank;
}

constexpr SettingSpec kSettings[] = {
    {kParamPageSize,
     true,
     {{kPpdPageSize, PageSizeChoice}, {kPpdPageRegion, PageSizeChoice}, {"media", MediaSize}},
     {kPpdPageSize, PageSizeChoice},
     TakePageSize},
    {kParamMediaType,
     true,
     {{kPpdMediaType, MediaTypeValue}, {"media-type", MediaTypeValue}, {"media", MediaTypeInMedia}},
     {kPpdMediaType, MediaTypeValue},
     TakeMediaType},
    {kParamInputSlot,
     true,
     {{kPpdInputSlot, MediaSourceValue},
      {"media-source", MediaSourceValue},
      {"media", MediaSourceInMedia}},
     {kPpdInputSlot, MediaSourceValue},
     TakeMediaSource},
    {kParamResolution,
     false,
     {{kPpdQuality, QualityChoice}, {"print-quality", QualityValue}, {}},
     {kPpdQuality, QualityChoice},
     TakeQuality},
    {kParamMonoColor,
     false,
     {{kPpdColorModel, ColorChoice}, {"print-color-mode", ColorValue}, {}},
     {kPpdColorModel, ColorChoice},
     TakeColor},
    {kParamDuplex,
     false,
     {{kPpdDuplex, DuplexChoice}, {"sides", SidesValue}, {}},
     {kPpdDuplex, DuplexChoice},
     TakeSides},
    {kParamCollate,
     false,
     {{kPpdCollate, CollateValue}, {"multiple-document-handling", DocumentHandling}, {}},
     {kPpdCollate, CollateValue},
     TakeCollate},
    {kParamSkipBlank,
     false,
     {{kPpdSkipBlank, SkipBlankChoice}, {}, {}},
     {kPpdSkipBlank, SkipBlankChoice},
     TakeSkipBlank},
};

// The job's option of this name; libcups ignores case in names, and so does
// this lookup, which gives the name as the job spelled it.
const cups_option_t* FindJobOption(const char* pszName, int nOptions, cups_option_t* pOptions) {
  for (int i = 0; i < nOptions; ++i) {
    if (strcasecmp(pOptions[i].name, pszName) == 0) return &pOptions[i];
  }
  return nullptr;
}

// True when the model takes the candidate's value.
bool TakenByModel(const Candidate& candidate, const ModelOffer& offer) {
  std::vector<SettingPair> pairs;
  std::string strError;
  return MapStandardJobOptions(candidate.standard, offer, &pairs, &strError);
}

// The settings-tool pairs a candidate gives, or empty for a value the
// model does not take.
std::vector<SettingPair> PairsOf(const Candidate& candidate, const ModelOffer& offer) {
  std::vector<SettingPair> pairs;
  std::string strError;
  if (!MapStandardJobOptions(candidate.standard, offer, &pairs, &strError)) pairs.clear();
  return pairs;
}

// How the job asked for the chosen value: cupsd adds the PPD option that a
// standard option maps to, so where a later source of the job gives the
// same value, the job's own words are that source's ("sides=..." rather
// than the "Duplex=..." cupsd added).
std::string WordsOfSameValue(const SettingSpec& spec, const OptionSource* pNext,
                             const Candidate& chosen, int nOptions, cups_option_t* pOptions,
                             const ModelOffer& offer) {
  const std::vector<SettingPair> chosenPairs = PairsOf(chosen, offer);
  for (; pNext != std::end(spec.sources) && pNext->pszName != nullptr; ++pNext) {
    const cups_option_t* pOption = FindJobOption(pNext->pszName, nOptions, pOptions);
    if (pOption == nullptr) continue;
    Candidate other;
    if (pNext->convert(pOption->value, &other) != Meaning::kKnown) continue;
    const std::vector<SettingPair> otherPairs = PairsOf(other, offer);
    const bool bSame =
        std::equal(otherPairs.begin(), otherPairs.end(), chosenPairs.begin(), chosenPairs.end(),
                   [](const SettingPair& a, const SettingPair& b) {
                     return a.strSwitch == b.strSwitch && a.strValue == b.strValue;
                   });
    if (bSame) return std::string(pOption->name) + "=" + pOption->value;
  }
  return chosen.strAsked;
}

// True when the job's words are the queue's PPD option with the PPD's
// default choice: print dialogs that read the PPD send every option, the
// defaults included, so such a value is taken for the queue's default.
bool IsQueueDefaultAsSent(const SettingSpec& spec, const std::string& strAsked,
                          const PpdInfo& ppd) {
  auto it = ppd.defaults.find(spec.queueDefault.pszName);
  if (it == ppd.defaults.end()) return false;
  const std::string strDefault = std::string(spec.queueDefault.pszName) + "=" + it->second;
  return strcasecmp(strAsked.c_str(), strDefault.c_str()) == 0;
}

// Resolves one setting into *pRequest; false with *pstrError for a refused
// value.
bool ResolveSetting(const SettingSpec& spec, int nOptions, cups_option_t* pOptions,
                    const PpdInfo& ppd, const ModelOffer& offer, JobRequest* pRequest,
                    std::string* pstrError) {
  std::vector<std::string> rejected;
  Candidate chosen;
  bool bChosen = false;
  for (const OptionSource& source : spec.sources) {
    if (source.pszName == nullptr) break;
    const cups_option_t* pOption = FindJobOption(source.pszName, nOptions, pOptions);
    if (pOption == nullptr) continue;
    Candidate candidate;
    candidate.strAsked = std::string(pOption->name) + "=" + pOption->value;
    const Meaning meaning = source.convert(pOption->value, &candidate);
    if (meaning == Meaning::kNotAsked) continue;
    if (meaning == Meaning::kKnown && TakenByModel(candidate, offer)) {
      chosen = candidate;
      bChosen = true;
      chosen.strAsked = WordsOfSameValue(spec, &source + 1, chosen, nOptions, pOptions, offer);
      chosen.bQueueDefault = IsQueueDefaultAsSent(spec, chosen.strAsked, ppd);
      break;
    }
    if (spec.bRefuse) {
      *pstrError = Refusal(candidate.strAsked, spec.nParam, offer.strModel);
      return false;
    }
    rejected.push_back(candidate.strAsked);
  }
  auto it = ppd.defaults.find(spec.queueDefault.pszName);
  if (!bChosen && it != ppd.defaults.end()) {
    Candidate candidate;
    candidate.strAsked = std::string(spec.queueDefault.pszName) + "=" + it->second;
    candidate.bQueueDefault = true;
    if (spec.queueDefault.convert(it->second.c_str(), &candidate) == Meaning::kKnown &&
        TakenByModel(candidate, offer)) {
      chosen = candidate;
      bChosen = true;
    }
  }
  const std::string strInstead = !bChosen               ? "the setting of the " + offer.strModel
                                 : chosen.bQueueDefault ? "the queue default " + chosen.strAsked
                                                        : chosen.strAsked;
  for (const std::string& strAsked : rejected) {
    pRequest->warnings.push_back(Refusal(strAsked, spec.nParam, offer.strModel) +
                                 "; printing with " + strInstead + " instead");
  }
  if (bChosen) {
    spec.take(chosen, pRequest);
    pRequest->asked[spec.nParam] = chosen.strAsked;
    if (chosen.bQueueDefault) pRequest->queueDefaults.insert(spec.nParam);
  }
  return true;
}

bool ParseCopies(const char* pszCopies, int* pnCopies) {
  if (pszCopies == nullptr || pszCopies[0] == '\0' || std::strlen(pszCopies) > 4) return false;
  int nCopies = 0;
  for (const char* p = pszCopies; *p != '\0'; ++p) {
    if (!std::isdigit(static_cast<unsigned char>(*p))) return false;
    nCopies = nCopies * 10 + (*p - '0');
  }
  if (nCopies < 1 || nCopies > kMaxCopies) return false;
  *pnCopies = nCopies;
  return true;
}

constexpr char kHoldKeyOption[] = "VXHoldKey";
constexpr char kJobPasswordOption[] = "job-password";
constexpr char kCustomPrefix[] = "Custom.";

// The PIN of a private job, from job-password (which CUPS never shows to
// anyone) or the older VXHoldKey ("Custom.<pin>", shown to every user who
// lists the job); "None" or an empty value asks for none. The PIN itself is
// never part of a message.
bool ResolveHoldKey(int nOptions, cups_option_t* pOptions, JobRequest* pRequest,
                    std::string* pstrError) {
  const char* pszName = kJobPasswordOption;
  const char* pszValue = cupsGetOption(pszName, nOptions, pOptions);
  if (pszValue == nullptr) {
    pszName = kHoldKeyOption;
    pszValue = cupsGetOption(pszName, nOptions, pOptions);
  }
  if (pszValue == nullptr) return true;
  std::string strKey = pszValue;
  if (pszName == kHoldKeyOption && strKey.rfind(kCustomPrefix, 0) == 0) {
    strKey.erase(0, sizeof kCustomPrefix - 1);
  }
  if (strKey.empty() || strKey == "None") return true;
  const bool bDigits = std::all_of(strKey.begin(), strKey.end(),
                                   [](unsigned char c) { return std::isdigit(c) != 0; });
  if (!bDigits || strKey.size() < kPinMinDigits || strKey.size() > kPinMaxDigits) {
    *pstrError = std::string("The PIN of a private job (") + pszName + ") must be " +
                 std::to_string(kPinMinDigits) + " to " + std::to_string(kPinMaxDigits) + " digits";
    return false;
  }
  if (pszName == kHoldKeyOption) {
    pRequest->warnings.push_back(
        "VXHoldKey shows the PIN to every user who lists the job; give it as job-password");
  }
  pRequest->strHoldKey = strKey;
  return true;
}

bool IsTrue(const char* pszValue) {
  return pszValue != nullptr &&
         (strcasecmp(pszValue, "true") == 0 || strcasecmp(pszValue, "yes") == 0 ||
          strcasecmp(pszValue, "on") == 0);
}

}  // namespace

bool ResolveJobRequest(const char* pszCopies, int nOptions, cups_option_t* pOptions,
                       const PpdInfo& ppd, const ModelOffer& offer,
                       const PreparedDocument& prepared, JobRequest* pRequest,
                       std::string* pstrError) {
  if (!ParseCopies(pszCopies, &pRequest->nCopies)) {
    *pstrError = std::string("copies=") + (pszCopies ? pszCopies : "") +
                 " is not a number of copies from 1 to " + std::to_string(kMaxCopies);
    return false;
  }
  if (prepared.bByPdftopdf && prepared.nCopies > 0) pRequest->nCopies = prepared.nCopies;
  StandardJobOptions copies;
  copies.nCopies = pRequest->nCopies;
  std::vector<SettingPair> pairs;
  if (!MapStandardJobOptions(copies, offer, &pairs, pstrError)) return false;
  pRequest->standard.nCopies = pRequest->nCopies;
  if (!ResolveHoldKey(nOptions, pOptions, pRequest, pstrError)) return false;
  for (const SettingSpec& spec : kSettings) {
    if (!ResolveSetting(spec, nOptions, pOptions, ppd, offer, pRequest, pstrError)) return false;
  }
  pRequest->bCollate = pRequest->standard.eCollate == Collate::kUnset
                           ? offer.collate.strDefault == "ON"
                           : pRequest->standard.eCollate == Collate::kCollated;
  pRequest->bCupsdHalvesCount = CupsdHalvesCount(nOptions, pOptions);
  const char* pszScaling = cupsGetOption("print-scaling", nOptions, pOptions);
  pRequest->bFitToPage =
      !prepared.bByPdftopdf && (IsTrue(cupsGetOption("fit-to-page", nOptions, pOptions)) ||
                                (pszScaling != nullptr && std::strcmp(pszScaling, "fit") == 0));
  return true;
}

bool JobRequestPairs(const JobRequest& request, const ModelOffer& offer,
                     std::vector<SettingPair>* pPairs, std::string* pstrError) {
  return MapStandardJobOptions(request.standard, offer, pPairs, pstrError);
}

std::string AskedForSwitch(const JobRequest& request, const std::string& strSwitch) {
  const int nParam = FindParamByOption(strSwitch.c_str());
  if (nParam == kParamCopies) return "copies=" + std::to_string(request.nCopies);
  auto it = request.asked.find(nParam);
  return it != request.asked.end() ? it->second : "";
}
