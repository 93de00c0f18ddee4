// Rewriting the model's settings file from the settings table.
#pragma once

#include "vxfiletool.h"

// Mode of a written settings file: the owner writes, everyone reads (the
// filter runs as another user).
inline constexpr unsigned kRcFileMode = 0644;

// Rewrites the settings file at pszPath with the section line "[printer
// name]" and one "key=value" line per parameter in table order, mode 0644.
// The path names a complete file throughout; "<path>.old" holds the previous
// file while the new one is written and is removed afterwards. Returns 0, or
// 1 after reporting "cannot open file" for the ".old" path (backup failed) or
// for pszPath (the new file could not be written); the previous settings
// then stay in place. Every list parameter must have a selected item.
int WriteRcFile(const char* pszPath, const RcInfo* pRcInfo);
