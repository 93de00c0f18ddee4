// The model's function list: which items and ranges the command line may use.
#pragma once

#include "vxfiletool.h"

// Reads the function list at pszPath into pRcInfo: sets the enabled flag of
// every item listed for a list parameter in a "[SelectionItem]" section and
// replaces the minimum and maximum of every numeric parameter given a range
// there. Lines it cannot use are ignored silently; a range bound outside
// -32768..32767 makes its line ignored. Returns 0, or 1 after reporting
// "cannot open file" for pszPath (also for a file that opens but cannot be
// read, such as a directory).
int ReadFunctionList(const char* pszPath, RcInfo* pRcInfo);
