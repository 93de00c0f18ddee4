// The per-job settings file: the model's settings with the job's options.
#pragma once

#include <string>
#include <vector>

#include "filter_paths.h"
#include "setting_pair.h"

// Copies the model's settings file to strJobRcPath (mode 0600) and has the
// settings tool apply the pairs to the copy ("paramset_<model> -rcfile
// <copy> -md Plain ..."), so every value is checked against the model's
// function list. On failure every message of the tool has been printed as
// an "ERROR: " line, and *pstrError says what failed.
bool MakeJobSettingsFile(const FilterPaths& paths, const std::string& strModel,
                         const std::string& strJobRcPath, const std::vector<SettingPair>& pairs,
                         std::string* pstrError);

// As MakeJobSettingsFile, but prints nothing: the settings tool's messages
// (one per line, as the tool wrote them) are returned in *pstrToolMessages
// for the caller to report. Safe to call from several threads at once.
bool WriteJobSettingsFile(const FilterPaths& paths, const std::string& strModel,
                          const std::string& strJobRcPath, const std::vector<SettingPair>& pairs,
                          std::string* pstrToolMessages, std::string* pstrError);

// Path of a model's file "<printers dir><model>/inf/<name>".
std::string ModelFilePath(const FilterPaths& paths, const std::string& strModel,
                          const std::string& strName);
