// The check that this program's replacements of PAPPL functions are the
// ones the process uses (see pappl_overrides.cpp).
#pragma once

#include <string>

// True when every PAPPL function vxprinter replaces resolves to its
// replacement, and each original is there to be called; false with the
// reason in *pstrWhy otherwise, and then the server must not start: PAPPL
// alone lets every local user administer it.
bool PapplOverridesActive(std::string* pstrWhy);
