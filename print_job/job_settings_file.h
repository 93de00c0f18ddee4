// The per-job settings file: the model's settings with the job's options.
#pragma once

#include <string>
#include <vector>

#include "filter_paths.h"
#include "setting_pair.h"

// Copies the model's settings file to strJobRcPath (mode 0600) and has the
// settings tool apply the pairs to the copy ("paramset_<model> -rcfile
// <copy> -md Plain ..."), so every value is checked against the model's
// function list. The tool's messages (one per line, as it wrote them) are
// returned in *pstrToolMessages, for the print system's log rather than for
// the people who print. On failure *pstrError says what failed: "<the
// pair's strAsked> is refused by the function list of the <model>" when the
// tool named a pair that carries the user's words. Safe to call from several
// threads at once.
bool WriteJobSettingsFile(const FilterPaths& paths, const std::string& strModel,
                          const std::string& strJobRcPath, const std::vector<SettingPair>& pairs,
                          std::string* pstrToolMessages, std::string* pstrError);

// The pair that the settings tool's messages name as refused ("Error: -pt
// Bogus :invalid option !!" names "-pt" with "Bogus"), or nullptr.
const SettingPair* FindRefusedPair(const std::string& strToolMessages,
                                   const std::vector<SettingPair>& pairs);
