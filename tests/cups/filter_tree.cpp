/*
 * Finds the running program's directory through /proc/self/exe and builds the filter's paths from
 * it; static strings keep the returned pointers valid.
 */
#include "filter_tree.h"

#include <unistd.h>

#include <climits>

std::string OwnDirectory() {
  char acPath[PATH_MAX];
  const ssize_t nLength = readlink("/proc/self/exe", acPath, sizeof acPath);
  // readlink does not add a terminator, and a result that fills the buffer may be cut off, so both
  // count as failure.
  if (nLength <= 0 || static_cast<size_t>(nLength) >= sizeof acPath) return "";
  const std::string strPath(acPath, static_cast<size_t>(nLength));
  return strPath.substr(0, strPath.rfind('/') + 1);
}

FilterPaths FilterTreePaths() {
  static const std::string strDir = OwnDirectory();
  static const std::string strPrinters = strDir + "printers/";
  static const std::string strPwgfilter = strDir + "pwgfilter";
  static const std::string strParamset = strDir + "paramset";
  return {strPrinters.c_str(), strPwgfilter.c_str(), strParamset.c_str(), VX_GHOSTSCRIPT_PATH};
}
