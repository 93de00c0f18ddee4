// The wording of a warning about a setting that the queue's PPD constraints
// changed: in the words the user gave (the job's options as typed, standard
// or PPD names), and saying which values were the queue's defaults.
#pragma once

#include <string>
#include <vector>

#include "job_request.h"

// A setting's value in both vocabularies.
struct WordedSetting {
  int nParam = -1;
  std::string strIppWords;  // "sides=two-sided-long-edge", "media=A4.Fullbleed"
  std::string strPpdWords;  // "Duplex=DuplexNoTumble", "PageSize=A4.Fullbleed"
};

// True when an option as the job gave it ("Duplex=None") names a PPD
// option rather than a standard one; libcups ignores the case of names.
bool IsPpdWords(const std::string& strAsked);

// The warning for `before`, changed to `now` because it conflicts with
// `conflicts`: "sides=two-sided-long-edge is not possible with
// media=A4.Fullbleed; printing with sides=one-sided instead". A value the
// job gave is named as the job gave it (request.asked); a value that is the
// queue's default is named in the vocabulary of the job's own options (the
// standard one when the job gave none of these) and marked "(the queue
// default)" (cupsd's log would escape an apostrophe). The new value is named in the vocabulary of the old one.
std::string ConstraintWarning(const JobRequest& request, const WordedSetting& before,
                              const std::vector<WordedSetting>& conflicts,
                              const WordedSetting& now);

// The words to record in request.asked for the new value: those of the
// warning's "printing with ...".
std::string ChangedSettingWords(const JobRequest& request, const WordedSetting& before,
                                const std::vector<WordedSetting>& conflicts,
                                const WordedSetting& now);
