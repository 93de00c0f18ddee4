// One run of the settings tool, from the program name to the exit status.
#pragma once

// Runs the tool: model name from argv[0] (the text after its first
// "paramset_"), function list and settings file under pszBaseDir (which ends
// in '/'; "-rcfile" pairs replace the settings file path), then the usage
// listing (no arguments) or the option pairs and the rewrite of the settings
// file. Returns the exit status: 0, or the code of the first failure (1, 2,
// 5, 11 or 12; names and paths too long for their fields give 2).
int RunParamset(int argc, char* const argv[], const char* pszBaseDir);
