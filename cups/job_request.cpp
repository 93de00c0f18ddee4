#include "job_request.h"

#include <cctype>
#include <cstring>

#include "vxfiletool.h"

namespace {

// An IPP/CUPS option that stands for a parameter when the job does not name
// the parameter's own keyword. A null pszFrom passes the value unchanged.
struct OptionAlias {
  int nParam;
  const char* pszOption;
  const char* pszFrom;
  const char* pszTo;
};

constexpr OptionAlias kAliases[] = {
    {kParamPageSize, "PageRegion", nullptr, nullptr},
    {kParamPageSize, "media", nullptr, nullptr},
    {kParamDuplex, "Duplex", nullptr, nullptr},
    {kParamDuplex, "sides", "one-sided", "None"},
    {kParamDuplex, "sides", "two-sided-long-edge", "DuplexNoTumble"},
    {kParamDuplex, "sides", "two-sided-short-edge", "DuplexTumble"},
    // CUPS adds print-color-mode=color to every job, so only the other modes
    // can be told apart from a default.
    {kParamMonoColor, "print-color-mode", "monochrome", "Mono"},
    {kParamMonoColor, "print-color-mode", "process-monochrome", "Mono"},
    {kParamMonoColor, "print-color-mode", "auto", "Auto"},
    {kParamResolution, "print-quality", "3", "Draft"},
    {kParamResolution, "print-quality", "4", "Normal"},
    {kParamResolution, "print-quality", "5", "Fine"},
    {kParamCollate, "collate", "true", "ON"},
    {kParamCollate, "collate", "false", "OFF"},
    {kParamCollate, "multiple-document-handling", "separate-documents-collated-copies", "ON"},
    {kParamCollate, "multiple-document-handling", "separate-documents-uncollated-copies", "OFF"},
};

// The PPD's Boolean spelling of Collate, which CUPS itself may add.
constexpr OptionAlias kCollateSpellings[] = {
    {kParamCollate, "Collate", "True", "ON"},
    {kParamCollate, "Collate", "False", "OFF"},
};

constexpr char kHoldKeyOption[] = "VXHoldKey";
constexpr char kJobPasswordOption[] = "job-password";
constexpr char kCustomPrefix[] = "Custom.";
constexpr size_t kHoldKeyMin = 4;
constexpr size_t kHoldKeyMax = 8;

// The value of the option named exactly pszName (cupsGetOption ignores case,
// which would take CUPS's "collate" for the PPD's "Collate"), or nullptr.
const char* FindOption(const char* pszName, int nOptions, const cups_option_t* pOptions) {
  for (int i = nOptions - 1; i >= 0; --i) {
    if (std::strcmp(pOptions[i].name, pszName) == 0) return pOptions[i].value;
  }
  return nullptr;
}

// The value an alias gives for nParam, or nullptr.
const char* FindAliasValue(int nParam, int nOptions, cups_option_t* pOptions) {
  for (const OptionAlias& alias : kAliases) {
    if (alias.nParam != nParam) continue;
    const char* pszValue = FindOption(alias.pszOption, nOptions, pOptions);
    if (pszValue == nullptr) continue;
    if (alias.pszFrom == nullptr) return pszValue;
    if (std::strcmp(pszValue, alias.pszFrom) == 0) return alias.pszTo;
  }
  return nullptr;
}

// Collate's PPD spellings True/False become the settings file's ON/OFF.
const char* NormaliseCollate(const char* pszValue) {
  for (const OptionAlias& spelling : kCollateSpellings) {
    if (std::strcmp(pszValue, spelling.pszFrom) == 0) return spelling.pszTo;
  }
  return pszValue;
}

// The value for parameter nParam: job option, alias, queue default.
const char* ResolveValue(int nParam, const char* pszName, int nOptions, cups_option_t* pOptions,
                         const PpdInfo& ppd) {
  const char* pszValue = FindOption(pszName, nOptions, pOptions);
  if (pszValue == nullptr) pszValue = FindAliasValue(nParam, nOptions, pOptions);
  if (pszValue == nullptr) {
    auto it = ppd.defaults.find(pszName);
    if (it != ppd.defaults.end()) pszValue = it->second.c_str();
  }
  if (pszValue != nullptr && nParam == kParamCollate) pszValue = NormaliseCollate(pszValue);
  return pszValue;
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

// The PIN of a private job; "None" or an empty value asks for none.
bool ResolveHoldKey(int nOptions, cups_option_t* pOptions, std::string* pstrKey) {
  const char* pszValue = FindOption(kHoldKeyOption, nOptions, pOptions);
  if (pszValue == nullptr) pszValue = FindOption(kJobPasswordOption, nOptions, pOptions);
  if (pszValue == nullptr) return true;
  std::string strKey = pszValue;
  if (strKey.rfind(kCustomPrefix, 0) == 0) strKey.erase(0, sizeof kCustomPrefix - 1);
  if (strKey.empty() || strKey == "None") return true;
  if (strKey.size() < kHoldKeyMin || strKey.size() > kHoldKeyMax) return false;
  for (unsigned char c : strKey) {
    if (!std::isdigit(c)) return false;
  }
  *pstrKey = strKey;
  return true;
}

bool IsTrue(const char* pszValue) {
  return pszValue != nullptr &&
         (std::strcmp(pszValue, "true") == 0 || std::strcmp(pszValue, "yes") == 0 ||
          std::strcmp(pszValue, "on") == 0);
}

}  // namespace

bool ResolveJobRequest(const char* pszCopies, int nOptions, cups_option_t* pOptions,
                       const PpdInfo& ppd, JobRequest* pRequest, std::string* pstrError) {
  if (!ParseCopies(pszCopies, &pRequest->nCopies)) {
    *pstrError = std::string("Invalid number of copies \"") + (pszCopies ? pszCopies : "") + "\"";
    return false;
  }
  if (!ResolveHoldKey(nOptions, pOptions, &pRequest->strHoldKey)) {
    *pstrError = "The private job PIN must be 4 to 8 digits";
    return false;
  }
  const RcInfo* pTable = GetProgramRcInfo();
  for (int nParam = 0; nParam < pTable->nParamCount; ++nParam) {
    const Param& param = pTable->pParams[nParam];
    if (param.pszOption == nullptr || nParam == kParamCopies) continue;
    const char* pszValue = ResolveValue(nParam, param.pszName, nOptions, pOptions, ppd);
    if (pszValue == nullptr) continue;
    pRequest->pairs.push_back({param.pszOption, pszValue});
    if (nParam == kParamCollate) pRequest->bCollate = std::strcmp(pszValue, "ON") == 0;
  }
  pRequest->pairs.push_back(
      {pTable->pParams[kParamCopies].pszOption, std::to_string(pRequest->nCopies)});
  const char* pszScaling = FindOption("print-scaling", nOptions, pOptions);
  pRequest->bFitToPage = IsTrue(FindOption("fit-to-page", nOptions, pOptions)) ||
                         (pszScaling != nullptr && std::strcmp(pszScaling, "fit") == 0);
  return true;
}
