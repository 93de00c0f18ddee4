// The filter's job record and the paper geometry files.
#pragma once

#include <cstdint>
#include <cstdio>

#include "vxfiletool.h"

// The settings block of the job record: the selected options as plain
// numbers and the paper geometry. Field order is part of the record's layout.
struct PrintSettings {
  char szModelName[kNameSize];  // section name of the settings file
  int16_t nMediaType;           // inner value of MediaType
  int16_t nResolution;          // inner value of VXResolution
  int16_t nPaperSize;           // inner value of PageSize
  int16_t nPaperWidth;          // paper width in points (PaperDimension)
  int16_t nPaperHeight;         // paper height in points (PaperDimension)
  int16_t nPixelWidth;          // pixels per image line (paperinfij2)
  int16_t nPixelHeight;         // image lines per page (paperinfij2)
  int16_t nAreaHeight;          // paper height minus the second ImagingArea value
  int16_t nAreaWidth;           // paper width minus the first ImagingArea value
  int16_t nAreaTop;             // paper height minus the fourth ImagingArea value
  int16_t nAreaLeft;            // the first ImagingArea value
  int64_t nBytesPerLine;        // nPixelWidth * 3
  int16_t nInputSlot;           // inner value of InputSlot
  int16_t nCopies;              // Copies
  int16_t nColorMode;           // inner value of VXMonoColor (0 = mono)
  int16_t nCollate;             // inner value of Collate (1 = ON)
  int16_t nColorMatching;       // inner value of VXColorMatching
  int16_t nEnhanceBlack;        // inner value of VXEnhanceBlkPrt
  int16_t nImproveOutput;       // inner value of VXImproveOutput
  int16_t nBrightness;
  int16_t nContrast;
  int16_t nRedKey;
  int16_t nGreenKey;
  int16_t nBlueKey;
  int16_t nSaturation;
  int16_t nDuplex;     // inner value of VXDuplex (2 = long edge)
  int16_t nTonerSave;  // inner value of TonerSaveMode
  int16_t nGray;       // inner value of VXGray
  int16_t nReverse;    // inner value of VXReverse
  int16_t nSkipBlank;  // inner value of VXSkipBlank
};

// Inner values of VXDuplex in PrintSettings::nDuplex that print both sides.
constexpr int16_t kDuplexShortEdge = 1;
constexpr int16_t kDuplexLongEdge = 2;

// True when the job prints both sides of its sheets.
inline bool IsDuplex(const PrintSettings& stSettings) {
  return stSettings.nDuplex == kDuplexShortEdge || stSettings.nDuplex == kDuplexLongEdge;
}

// The filter's job record, one per run, zero-filled before the command line
// is parsed.
struct JobSettings {
  FILE* pInputFile;        // page image input
  char* pszPaperInfoPath;  // -pi: path of the paperinfij2 file
  char* pszRcPath;         // -rc: path of the settings file
  PrintSettings stSettings;
};

// Fills the job record from the settings table and the paper information
// files. 0, or error code 1, 6, 7, 13 or 14 (its message printed).
int SetJobSettings(RcInfo* pRcInfo, JobSettings* pJob);

// Reads the pixel size of the current PageSize from the paperinfij2 file.
// 0, 1 (also for a file that opens but cannot be read), 6 (also for a width
// or height that is not positive as a 16-bit number) or 7.
int ReadPaperInfo(const char* pszPath, PrintSettings* pSettings);

// Reads the paper size and printable area of the current PageSize from the
// ImagingArea and PaperDimension files beside the paperinfij2 path.
// 0, 1, 7, 13 or 14.
int ReadPaperGeometry(const char* pszPath, PrintSettings* pSettings, const RcInfo* pRcInfo);

// Paper code of a PageSize value from the paper facts (256 when no row has
// it, or pszName is null); *pnBorderless becomes 1 for a borderless size, else 0.
int16_t LookupPaper(const char* pszName, int16_t* pnBorderless);
