// The job record: copies the selected options of the settings table into the
// job record, has the paper files read, and looks up the paper facts of a
// PageSize value.
#include "job_settings.h"

#include <array>
#include <cstring>

#include "paper_facts.h"

namespace {

// A field of the job record and the parameter it is copied from.
struct SettingField {
  int nParamIndex;
  int16_t PrintSettings::*pField;
};

// Fields filled from the inner value of a list parameter, in filling order.
constexpr std::array<SettingField, 14> kInnerValueFields = {{
    {kParamMediaType, &PrintSettings::nMediaType},
    {kParamResolution, &PrintSettings::nResolution},
    {kParamDuplex, &PrintSettings::nDuplex},
    {kParamReverse, &PrintSettings::nReverse},
    {kParamPageSize, &PrintSettings::nPaperSize},
    {kParamInputSlot, &PrintSettings::nInputSlot},
    {kParamMonoColor, &PrintSettings::nColorMode},
    {kParamCollate, &PrintSettings::nCollate},
    {kParamColorMatching, &PrintSettings::nColorMatching},
    {kParamTonerSaveMode, &PrintSettings::nTonerSave},
    {kParamEnhanceBlkPrt, &PrintSettings::nEnhanceBlack},
    {kParamGray, &PrintSettings::nGray},
    {kParamImproveOutput, &PrintSettings::nImproveOutput},
    {kParamSkipBlank, &PrintSettings::nSkipBlank},
}};

// Fields of the job record filled from the number of a numeric parameter.
constexpr std::array<SettingField, 7> kNumericFields = {{
    {kParamCopies, &PrintSettings::nCopies},
    {kParamBrightness, &PrintSettings::nBrightness},
    {kParamContrast, &PrintSettings::nContrast},
    {kParamRedKey, &PrintSettings::nRedKey},
    {kParamGreenKey, &PrintSettings::nGreenKey},
    {kParamBlueKey, &PrintSettings::nBlueKey},
    {kParamSaturation, &PrintSettings::nSaturation},
}};

constexpr int16_t kUnknownPaper = 256;
// Largest page buffer accepted: far above the largest paper at 600 dpi.
constexpr int64_t kMaxPageBytes = int64_t{1} << 30;

}  // namespace

int SetJobSettings(RcInfo* pRcInfo, JobSettings* pJob) {
  PrintSettings* pSettings = &pJob->stSettings;
  std::memcpy(pSettings->szModelName, pRcInfo->szPrinterName, sizeof(pSettings->szModelName));
  pSettings->szModelName[sizeof(pSettings->szModelName) - 1] = '\0';

  for (const SettingField& stField : kInnerValueFields) {
    pSettings->*stField.pField = GetPjpInnerValue(stField.nParamIndex, pRcInfo);
  }
  for (const SettingField& stField : kNumericFields) {
    pSettings->*stField.pField = pRcInfo->pParams[stField.nParamIndex].nValue;
  }

  int nResult = ReadPaperInfo(pJob->pszPaperInfoPath, pSettings);
  if (nResult != 0) return nResult;
  nResult = ReadPaperGeometry(pJob->pszPaperInfoPath, pSettings, pRcInfo);
  if (nResult != 0) return nResult;

  pSettings->nBytesPerLine = static_cast<int64_t>(pSettings->nPixelWidth) * 3;
  // A page is read into one buffer. A pixel size beyond any paper of the
  // family (32767 x 32767 would ask for 3.2 GB) is refused as a malformed
  // entry before anything is printed.
  if (pSettings->nBytesPerLine * pSettings->nPixelHeight > kMaxPageBytes) {
    return PrintErrorMessage(6, GetCurrentItemValue("PageSize", pRcInfo));
  }
  return 0;
}

int16_t LookupPaper(const char* pszName, int16_t* pnBorderless) {
  *pnBorderless = 0;
  const PaperFact* pFact = pszName != nullptr ? FindPaperFactByItem(pszName) : nullptr;
  if (pFact == nullptr) return kUnknownPaper;
  *pnBorderless = pFact->bBorderless ? 1 : 0;
  return pFact->nCode;
}
