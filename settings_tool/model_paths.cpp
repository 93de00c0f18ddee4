// Builds the tool's fixed-size paths and texts (model name, settings file,
// function list, backup name), refusing anything that would not fit rather
// than cutting it.
#include "model_paths.h"

#include <cstdarg>
#include <cstdio>

bool FormatToolText(char* pszOut, const char* pszFormat, ...) {
  va_list args;
  va_start(args, pszFormat);
  const int nLength = std::vsnprintf(pszOut, kToolTextSize, pszFormat, args);
  va_end(args);
  if (nLength < 0 || nLength > kToolTextMax) {
    pszOut[0] = '\0';
    return false;
  }
  return true;
}

bool BuildModelFilePath(char* pszOut, const char* pszBaseDir, const char* pszModel,
                        const char* pszSuffix) {
  return FormatToolText(pszOut, "%s%s/inf/vx%s%s", pszBaseDir, pszModel, pszModel, pszSuffix);
}

int ReportTooLong(const char* pszName, const char* pszWhat, int nLimit) {
  std::fprintf(stderr, "Error: %s :%s longer than %d characters !!\n", pszName, pszWhat, nLimit);
  return 2;
}
