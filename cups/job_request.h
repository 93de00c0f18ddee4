// Turning a CUPS job's copies and options into settings-tool pairs.
#pragma once

#include <cups/cups.h>

#include <string>
#include <vector>

#include "ppd_info.h"
#include "setting_pair.h"

// Everything a job asks for, resolved against the queue's defaults.
struct JobRequest {
  std::vector<SettingPair> pairs;  // in the order of the parameter table
  int nCopies = 1;                 // copies of the whole document
  bool bCollate = false;           // collated copies (each copy a full document)
  std::string strHoldKey;          // private-job PIN, empty for none
  bool bFitToPage = false;         // scale each page to the paper
};

// Copies as CUPS passes them (argv[4]): 1 to kMaxCopies, digits only.
inline constexpr int kMaxCopies = 9999;

// Resolves a job: for every parameter that has a settings-tool switch, the
// job's own option of that keyword, else the standard IPP/CUPS option that
// means the same (sides, print-color-mode, print-quality, PageRegion,
// Duplex, collate, multiple-document-handling), else the queue's default.
// Values go to the settings tool as given, so the model's function list
// judges them. The PIN comes from "VXHoldKey" (plain or "Custom.<pin>") or
// "job-password" and must be 4 to 8 digits. False with a reason in
// *pstrError for bad copies or a bad PIN.
bool ResolveJobRequest(const char* pszCopies, int nOptions, cups_option_t* pOptions,
                       const PpdInfo& ppd, JobRequest* pRequest, std::string* pstrError);
