// Turning a CUPS job's copies and options into the model's settings.
//
// A setting's value comes from, in this order: the job's PPD option
// (PageSize, MediaType, InputSlot, cupsPrintQuality, ColorModel, Duplex,
// Collate, VXSkipBlank), the job's standard option (media, media-type,
// media-source, print-quality, print-color-mode, sides, collate,
// multiple-document-handling), the queue default in its PPD, and last the
// model's settings file. That is libcups' own order (cupsMarkOptions lets a
// job's PPD option win over its standard option); cupsd adds the PPD option
// that a standard option maps to, so the two agree.
#pragma once

#include <cups/cups.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "model_offer.h"
#include "ppd_info.h"
#include "prepared_document.h"
#include "setting_pair.h"
#include "standard_job_options.h"

// Everything a job asks for, resolved.
struct JobRequest {
  StandardJobOptions standard;        // resolved standard options; unset ones stay the model's
  int nCopies = 1;                    // copies the filter makes
  bool bCollate = false;              // collated copies (each copy a full document)
  std::string strHoldKey;             // private-job PIN, empty for none
  bool bFitToPage = false;            // scale each page to the paper
  bool bCupsdHalvesCount = false;     // cupsd shows half the page count as sheets
  std::vector<std::string> warnings;  // texts of "WARNING: " lines for the job
  std::map<int, std::string> asked;   // parameter -> the option that set it ("media=A4")
  std::set<int> queueDefaults;        // parameters set by the queue's default, not the job
};

// Copies as CUPS passes them (argv[4]): 1 to kMaxCopies, digits only.
inline constexpr int kMaxCopies = 9999;

// Resolves a job against the queue's PPD defaults and the model's offer.
// Copies come from argv[4] (pszCopies), or from pdftopdf when it prepared
// the document (it then makes one copy and says how many the printer is to
// make); fit-to-page only applies to documents pdftopdf did not prepare.
// The PIN comes from IPP's job-password (or the older VXHoldKey) and must
// be 4 to 8 digits. A value the model does not take is refused for the
// paper (size, media type, source), the copies and the PIN: false with a
// message in the words of the option as given in *pstrError ("media=Bogus
// is not a paper size of the VX100"). For the other settings it is
// replaced by the next value in the order above, and a warning says so.
bool ResolveJobRequest(const char* pszCopies, int nOptions, cups_option_t* pOptions,
                       const PpdInfo& ppd, const ModelOffer& offer,
                       const PreparedDocument& prepared, JobRequest* pRequest,
                       std::string* pstrError);

// The settings-tool pairs of a resolved request, checked against the offer.
bool JobRequestPairs(const JobRequest& request, const ModelOffer& offer,
                     std::vector<SettingPair>* pPairs, std::string* pstrError);

// The option that set the parameter behind a settings-tool switch, as the
// job gave it, or empty.
std::string AskedForSwitch(const JobRequest& request, const std::string& strSwitch);
