// Decoding the 38-character job setting log code of the PJL header into the
// settings it records, named by the items of the settings table.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

inline constexpr size_t kLogCodeLength = 38;

struct LogField {
  const char* pszName = "";  // "media", "quality", "paper", "colour", "duplex", "source"
  std::string_view code;     // the field's characters in the code
  std::string items;         // item value(s) of the settings table, or "unknown"
  bool bKnown = false;
};

enum LogFieldIndex : int {
  kLogMedia = 0,
  kLogQuality,
  kLogPaper,
  kLogColour,
  kLogDuplex,
  kLogSource,
  kLogFieldCount,
};

struct JobSettingLog {
  bool bWellFormed = false;  // 38 characters starting with the fixed "I000403611"
  std::array<LogField, kLogFieldCount> fields;
  bool bBorderless = false;      // the paper code is one of the borderless codes
  bool bLongEdgeDuplex = false;  // duplex "0100", DuplexNoTumble
  bool bTurnedPaper = false;     // EnvChou3 or EnvChou4: every page is turned
};

// Splits code into its fields and names them. A code that is not 38
// characters with the fixed prefix gives bWellFormed false and no fields.
JobSettingLog DecodeJobSettingLog(std::string_view code);
