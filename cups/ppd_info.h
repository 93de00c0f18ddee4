// What the CUPS filter takes from the queue's PPD: the model and the
// queue default choices.
#pragma once

#include <map>
#include <string>

// The PPD options of the settings a PPD offers, by their standard names.
inline constexpr char kPpdPageSize[] = "PageSize";
inline constexpr char kPpdPageRegion[] = "PageRegion";
inline constexpr char kPpdMediaType[] = "MediaType";
inline constexpr char kPpdInputSlot[] = "InputSlot";
inline constexpr char kPpdQuality[] = "cupsPrintQuality";
inline constexpr char kPpdColorModel[] = "ColorModel";
inline constexpr char kPpdDuplex[] = "Duplex";
inline constexpr char kPpdCollate[] = "Collate";
inline constexpr char kPpdSkipBlank[] = "VXSkipBlank";

struct PpdInfo {
  std::string strModel;                         // *VXModelName, e.g. "VX100"
  std::map<std::string, std::string> defaults;  // keyword -> *Default<keyword> choice
};

// Reads the PPD at pszPath: the "*VXModelName" value and every
// "*Default<keyword>: <choice>" line. False with a reason in *pstrError when
// the file cannot be read or names no valid model (1 to 31 letters, digits,
// '-' or '_': it becomes part of file paths).
bool ReadPpdInfo(const char* pszPath, PpdInfo* pInfo, std::string* pstrError);

// True for a model name that may be used in file paths.
bool IsValidModelName(const std::string& strModel);
