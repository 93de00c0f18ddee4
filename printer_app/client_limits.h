// What the command line refuses instead of letting PAPPL 1.3.1 ignore it:
// "modify" with "-v DEVICE-URI" or "-m DRIVER" (PAPPL's modify drops both
// and answers success; PAPPL 1.3.1 has no way to change a printer's device
// or driver while it exists).
#pragma once

#include <string>
#include <vector>

// False with the reason in *pstrWhy when the arguments (argv[0] first) ask
// for something the sub-command would silently not do.
bool CheckClientCommand(const std::vector<std::string>& args, std::string* pstrWhy);
