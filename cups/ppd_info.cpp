// Reads the model name and the queue's default choices from a PPD file.
#include "ppd_info.h"

#include <cctype>
#include <fstream>

namespace {

// Scans a PPD file line by line and collects two things: every "*Default<keyword>: <choice>" pair
// into a map, and the model name from the "*VXModelName" line. Lines with neither prefix are
// ignored. A repeated keyword or model line overwrites the earlier value. The read fails unless
// the final model name passes IsValidModelName.
constexpr char kModelKeyword[] = "*VXModelName:";
constexpr char kDefaultPrefix[] = "*Default";
constexpr size_t kModelNameMax = 31;

std::string Trim(const std::string& strText) {
  size_t nBegin = strText.find_first_not_of(" \t\r");
  if (nBegin == std::string::npos) return "";
  size_t nEnd = strText.find_last_not_of(" \t\r");
  return strText.substr(nBegin, nEnd - nBegin + 1);
}

// "*DefaultKey: Choice" -> defaults[Key] = Choice.
void TakeDefaultLine(const std::string& strLine, PpdInfo* pInfo) {
  size_t nColon = strLine.find(':');
  if (nColon == std::string::npos) return;
  // The keyword is the text between the prefix and the first colon, so "*DefaultPageSize: A4"
  // gives PageSize -> "A4". Subtracting one from sizeof drops the prefix's terminating null.
  std::string strKeyword =
      strLine.substr(sizeof kDefaultPrefix - 1, nColon - (sizeof kDefaultPrefix - 1));
  // Keywords that contain a space, tab or slash are skipped, and so is a line with nothing between
  // the prefix and the colon.
  if (strKeyword.empty() || strKeyword.find_first_of(" \t/") != std::string::npos) return;
  pInfo->defaults[strKeyword] = Trim(strLine.substr(nColon + 1));
}

// "*VXModelName: "VX100"" -> VX100.
void TakeModelLine(const std::string& strLine, PpdInfo* pInfo) {
  std::string strValue = Trim(strLine.substr(sizeof kModelKeyword - 1));
  // Quotes are removed only when both ends have one: "\"VX100\"" becomes VX100, while a lone quote
  // is kept.
  if (strValue.size() >= 2 && strValue.front() == '"' && strValue.back() == '"') {
    strValue = strValue.substr(1, strValue.size() - 2);
  }
  pInfo->strModel = strValue;
}

}  // namespace

bool IsValidModelName(const std::string& strModel) {
  // Allows 1 to 31 letters, digits, '-' or '_'. "VX100" passes; "../x" fails on '.' and '/'.
  if (strModel.empty() || strModel.size() > kModelNameMax) return false;
  for (unsigned char c : strModel) {
    if (!std::isalnum(c) && c != '-' && c != '_') return false;
  }
  return true;
}

bool ReadPpdInfo(const char* pszPath, PpdInfo* pInfo, std::string* pstrError) {
  if (pszPath == nullptr || pszPath[0] == '\0') {
    *pstrError = "No PPD file for this queue (PPD is not set)";
    return false;
  }
  std::ifstream stream(pszPath);
  if (!stream) {
    *pstrError = std::string("Cannot read the PPD file ") + pszPath;
    return false;
  }
  std::string strLine;
  while (std::getline(stream, strLine)) {
    // rfind with position 0 tests only for a prefix at the start of the line.
    if (strLine.rfind(kDefaultPrefix, 0) == 0) {
      TakeDefaultLine(strLine, pInfo);
    } else if (strLine.rfind(kModelKeyword, 0) == 0) {
      TakeModelLine(strLine, pInfo);
    }
  }
  // A PPD without a model line leaves an unset, empty name, which fails here.
  if (!IsValidModelName(pInfo->strModel)) {
    *pstrError = "The PPD file names no valid printer model (*VXModelName)";
    return false;
  }
  return true;
}
