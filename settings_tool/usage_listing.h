// The listing printed when the tool runs without option pairs.
#pragma once

#include "vxfiletool.h"

// Prints to standard output the model's file paths (formed from the printer
// name under pszBaseDir), the usage line with pszProgram (argument 0 as
// given), every switch with its keyword and items (or "numerical value"),
// and the "-rcfile" entry. Returns 0, or 2 after a message when a path does
// not fit its 1024 characters (nothing is printed then).
int PrintUsage(const char* pszProgram, const RcInfo* pRcInfo, const char* pszBaseDir);
