// PJL job framing: the one routine through which printer bytes leave the
// filter, the job header with the PWG Raster synchronisation word, the end of
// job and the cancel sequence.
#undef NDEBUG  // the assertions guard programming errors in every build
#include "pjl_framing.h"

#include <cassert>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "job_run.h"
#include "job_setting_log.h"
#include "paper_facts.h"
#include "vxfiletool.h"

namespace {

// Universal Exit Language: ESC followed by "%-12345X".
constexpr char kUel[] = "\x1b%-12345X";

struct CodeName {
  int16_t nCode;
  const char* pszName;
};

// PJL paper names the printer knows for paper codes that no PageSize item
// has (the paper facts name all the others).
constexpr CodeName kOtherPaperNames[] = {{75, "ROC16K"}, {76, "SIXTEENK184X260"}};

constexpr bool NoOtherNameHasAPaperFact() {
  for (const CodeName& entry : kOtherPaperNames) {
    if (FindPaperFactByCode(entry.nCode) != nullptr) return false;
  }
  return true;
}
static_assert(NoOtherNameHasAPaperFact(),
              "a paper code with a row in the paper facts takes its PJL name from there");

// PJL media names indexed by the inner value of MediaType (0 to 19).
constexpr const char* kMediaNames[] = {
    "REGULAR",         "THIN",           "THICK",        "THICK2",           "REGULAR",
    "RECYCLED",        "BOND",           "ENVELOPES",    "ENVTHIN",          "ENVTHICK",
    "POSTCARD",        "LABEL",          "GLOSSY",       "INKJET",           "IJHAGAKICOM",
    "GLOSSYHAGAKICOM", "PLAINHAGAKICOM", "IJHAGAKIADDR", "GLOSSYHAGAKIADDR", "PLAINHAGAKIADDR",
};

// Source tray names indexed by the inner value of InputSlot (0 to 6); 7 is
// the manual feed, which has no tray line; any other value is "AUTO".
constexpr const char* kTrayNames[] = {"AUTO", "TRAY1", "TRAY2", "TRAY3", "AUTO", "AUTO", "MPTRAY"};
constexpr int16_t kManualFeedSlot = 7;

constexpr size_t kCancelSequenceLength = 5768;

// Keeps the errno of the job's first failed write or flush of printer output.
void NoteOutputFailure() {
  int& nOutputError = CurrentJobRun().nOutputError;
  if (g_nCancelRequested || nOutputError != 0) return;
  nOutputError = errno != 0 ? errno : EIO;
}

void WriteText(std::string_view text) {
  WriteOutput(text.data(), text.size());
}

// The value of an environment variable, or nullptr when it is unset or empty.
const char* GetNonEmptyEnv(const char* pszName) {
  const char* pszValue = getenv(pszName);
  return (pszValue != nullptr && pszValue[0] != '\0') ? pszValue : nullptr;
}

bool IsLeftOutOfPjl(unsigned char c) {
  return c < 0x20 || c == '"';
}

// Writes an environment value without its control bytes and double quotes,
// in the runs of bytes that remain.
void WriteCleanValue(const char* pszValue) {
  const char* pszRun = pszValue;
  const char* p = pszValue;
  for (; *p != '\0'; ++p) {
    if (IsLeftOutOfPjl(static_cast<unsigned char>(*p))) {
      WriteOutput(pszRun, static_cast<size_t>(p - pszRun));
      pszRun = p + 1;
    }
  }
  WriteOutput(pszRun, static_cast<size_t>(p - pszRun));
}

// pszPrefix, the cleaned value between double quotes, then pszLineEnd.
void WriteQuotedLine(const char* pszPrefix, const char* pszValue, const char* pszLineEnd) {
  WriteText(pszPrefix);
  WriteText("\"");
  WriteCleanValue(pszValue);
  WriteText("\"");
  WriteText(pszLineEnd);
}

// PJL paper name of a paper code; a code the printer has no name for is
// sent as LETTER.
const char* PaperName(int16_t nPaperSize) {
  if (const PaperFact* pFact = FindPaperFactByCode(nPaperSize)) return pFact->pszPjl;
  for (const CodeName& entry : kOtherPaperNames) {
    if (entry.nCode == nPaperSize) return entry.pszName;
  }
  return kDefaultPjlPaper;
}

// Envelopes get wider top and bottom margins.
bool IsEnvelope(int16_t nPaperSize) {
  const PaperFact* pFact = FindPaperFactByCode(nPaperSize);
  return pFact != nullptr && pFact->bEnvelope;
}

const char* MediaName(int16_t nMediaType) {
  const auto nIndex = static_cast<uint16_t>(nMediaType);
  return nIndex < std::size(kMediaNames) ? kMediaNames[nIndex] : kMediaNames[0];
}

const char* TrayName(int16_t nInputSlot) {
  const auto nIndex = static_cast<uint16_t>(nInputSlot);
  return nIndex < std::size(kTrayNames) ? kTrayNames[nIndex] : kTrayNames[0];
}

void WriteHoldLines() {
  const char* pszPassword = GetNonEmptyEnv("PASSWORD");
  if (pszPassword == nullptr) {
    WriteText("@PJL SET HOLD=OFF\n");
    return;
  }
  WriteText("@PJL SET HOLD=STORE\n");
  WriteText("@PJL SET HOLDTYPE=PRIVATE\n");
  WriteText("@PJL SET HOLDKEY=");
  WriteCleanValue(pszPassword);
  WriteText("\n");
}

void WriteOwnerAndTitleLines() {
  const char* pszOwner = GetNonEmptyEnv("OWNER");
  const char* pszTitle = GetNonEmptyEnv("TITLE");
  if (pszOwner != nullptr) WriteQuotedLine("@PJL SET USERNAME=", pszOwner, "\n");
  if (pszTitle != nullptr) WriteQuotedLine("@PJL SET JOBNAME=", pszTitle, "\n");
  if (pszOwner != nullptr) WriteQuotedLine("@PJL SET LOGINUSER=", pszOwner, "\n");
  if (pszTitle != nullptr) WriteQuotedLine("@PJL JOB NAME=", pszTitle, "\n");
}

void WriteMarginLines(int16_t nPaperSize, bool bBorderless) {
  if (bBorderless) {
    WriteText("@PJL SET JTTOPMARGIN=0\n");
    WriteText("@PJL SET JTLEFTMARGIN=0\n");
    WriteText("@PJL SET JTRIGHTMARGIN=0\n");
    WriteText("@PJL SET JTBOTMARGIN=0\n");
    return;
  }
  if (IsEnvelope(nPaperSize)) {
    WriteText("@PJL SET JTTOPMARGIN=1200\n");
    WriteText("@PJL SET JTBOTMARGIN=1200\n");
  } else {
    WriteText("@PJL SET JTTOPMARGIN=300\n");
    WriteText("@PJL SET JTBOTMARGIN=300\n");
  }
  WriteText("@PJL SET JTLEFTMARGIN=300\n");
  WriteText("@PJL SET JTRIGHTMARGIN=300\n");
}

void WriteQualityLine(int16_t nResolution) {
  if (nResolution == 2) {
    WriteText("@PJL SET PRINTQUALITY=HIGH\n");
  } else if (nResolution == 0) {
    WriteText("@PJL SET PRINTQUALITY=DRAFT\n");
  } else {
    WriteText("@PJL SET PRINTQUALITY=NORMAL\n");
  }
}

void WritePaperSourceLines(int16_t nInputSlot) {
  if (nInputSlot == kManualFeedSlot) {
    WriteText("@PJL SET MANUALFEED=ON\n");
    return;
  }
  WriteText("@PJL SET MANUALFEED=OFF\n");
  WriteText("@PJL SET SOURCETRAY=");
  WriteText(TrayName(nInputSlot));
  WriteText("\n");
}

void WriteJobSettingLogLine(const PrintSettings& stSettings, int16_t nBorderless) {
  char szLog[40] = {};
  const int16_t nLength = BuildJobSettingLog(&stSettings, nBorderless, szLog, kJobSettingLogLength);
  WriteText("@PJL JOBSETTINGLOG DRIVER=");
  WriteOutput(szLog, static_cast<size_t>(nLength));
  WriteText("\n");
}

}  // namespace

int WriteOutput(const void* pData, size_t nLength) {
  if (nLength == 0) return 1;
  errno = 0;
  if (fwrite(pData, 1, nLength, stdout) == nLength) return 1;
  NoteOutputFailure();
  return 0;
}

bool FlushOutput() {
  errno = 0;
  if (fflush(stdout) == 0) return true;
  NoteOutputFailure();
  return false;
}

int OutputError() {
  return CurrentJobRun().nOutputError;
}

int16_t WriteJobHeader(JobSettings* pJob, PageState* pState) {
  assert(pJob);
  assert(pState && pState->pPageWork);
  const PrintSettings& stSettings = pJob->stSettings;

  WriteText(kUel);
  WriteText("@PJL \n");
  WriteHoldLines();
  WriteOwnerAndTitleLines();
  WriteText("@PJL SET STRINGCODESET=UTF8\n");

  WriteText("@PJL SET PAPER=");
  WriteText(PaperName(stSettings.nPaperSize));
  WriteText("\n");

  int16_t nBorderless = 0;
  LookupPaper(GetSettingValue("PageSize"), &nBorderless);
  WriteText(nBorderless ? "@PJL SET BORDERLESS=ON\n" : "@PJL SET BORDERLESS=OFF\n");
  WriteMarginLines(stSettings.nPaperSize, nBorderless != 0);

  WriteText(stSettings.nColorMode == 0 ? "@PJL SET RENDERMODE=GRAYSCALE\n"
                                       : "@PJL SET RENDERMODE=COLOR\n");
  WriteQualityLine(stSettings.nResolution);
  WriteText(IsDuplex(stSettings) ? "@PJL SET DUPLEX=ON\n" : "@PJL SET DUPLEX=OFF\n");
  WriteText("@PJL SET MEDIATYPE=");
  WriteText(MediaName(stSettings.nMediaType));
  WriteText("\n");
  WritePaperSourceLines(stSettings.nInputSlot);
  WriteJobSettingLogLine(stSettings, nBorderless);
  WriteText("@PJL SET FIDELITY=TRUE\n");
  WriteText("@PJL ENTER LANGUAGE=PWGRASTER\n");
  WriteText("RaS2");

  pState->nBandHeight = stSettings.nPixelHeight;
  pState->pPageWork->nPagesWritten = 0;
  return 0;
}

int16_t WriteJobEnd() {
  WriteText(kUel);
  const char* pszTitle = GetNonEmptyEnv("TITLE");
  if (pszTitle != nullptr) WriteQuotedLine("@PJL EOJ NAME=", pszTitle, "\r\n");
  WriteText(kUel);
  return 0;
}

void WriteCancelSequence() {
  static constexpr unsigned char kZeros[kCancelSequenceLength] = {};
  WriteOutput(kZeros, sizeof kZeros);
}
