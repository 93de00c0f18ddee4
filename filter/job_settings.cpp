// The job record: copies the selected options of the settings table into the
// job record, has the paper files read, and holds the filter's paper table.
#include "job_settings.h"

#include <array>
#include <cstring>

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

// One entry of the paper table; a name containing "_B" is a borderless paper.
struct PaperEntry {
  int16_t nCode;
  const char* pszName;
};

constexpr std::array<PaperEntry, 44> kPaperTable = {{
    {8, "A3"},
    {8, "VxA3_B_B"},
    {3, "Tabloid_S"},
    {3, "VxLedger_B_B"},
    {12, "B4_S"},
    {12, "VxB4_B_B"},
    {9, "A4"},
    {9, "VxA4_B"},
    {1, "Letter"},
    {1, "VxLetter_B"},
    {5, "Legal"},
    {14, "Folio"},
    {7, "Executive"},
    {13, "B5"},
    {11, "A5"},
    {70, "A6"},
    {70, "VxA6_B"},
    {265, "VxPostC4x6_S"},
    {265, "VxPostC4x6_B"},
    {266, "VxIndexC5x8_S"},
    {266, "VxIndexC5x8_B"},
    {272, "VxPhotoL_S"},
    {272, "VxPhotoL_B"},
    {273, "VxPhoto2L_S"},
    {273, "VxPhoto2L_B"},
    {43, "Postcard"},
    {43, "VxHagaki_B"},
    {82, "DoublePostcardRotated"},
    {28, "EnvC5"},
    {27, "EnvDL"},
    {20, "Env10"},
    {37, "EnvMonarch"},
    {91, "EnvYou4"},
    {73, "EnvChou3"},
    {80, "EnvChou4"},
    {71, "EnvKaku2"},
    {81, "Vx12cmDisc_B"},
    {34, "ISOB5"},
    {52, "TabloidExtra"},
    {58, "SuperB"},
    {69, "JISB6"},
    {77, "195x270mm"},
    {79, "IndiaLegal"},
    {78, "MexicanLegal"},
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
  if (pszName == nullptr) return kUnknownPaper;
  for (const PaperEntry& stEntry : kPaperTable) {
    if (std::strcmp(stEntry.pszName, pszName) == 0) {
      *pnBorderless = std::strstr(stEntry.pszName, "_B") != nullptr ? 1 : 0;
      return stEntry.nCode;
    }
  }
  return kUnknownPaper;
}
