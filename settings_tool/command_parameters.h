// Applying the command line's option/value pairs to the settings table.
#pragma once

#include "vxfiletool.h"

// Applies the pairs argv[1] argv[2], argv[3] argv[4], ... in order, each
// checked against the function list's enabled items and ranges; "-rcfile"
// pairs are passed over. Returns 0, or after the first rejected pair (and its
// message naming "switch value") 2 (unknown switch or item, or a switch and
// value longer than 1024 characters together), 11 (item not enabled) or 12
// (number out of range); later pairs are not looked at.
int ApplyCommandParameters(int argc, char* const argv[], RcInfo* pRcInfo);
