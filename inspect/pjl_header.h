// The PJL job header in front of the PWG Raster stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Universal Exit Language command: opens the job and frames its end.
inline constexpr std::string_view kUel = "\x1b%-12345X";
// Synchronisation word of a PWG Raster stream.
inline constexpr std::string_view kRasterSync = "RaS2";

struct PjlHeader {
  std::vector<std::string_view> lines;  // the PJL lines after the UEL, without their LF
  std::string_view logCode;             // text after "@PJL JOBSETTINGLOG DRIVER=", if any
  int nLogLine = -1;                    // index in lines of the log code line, -1 if none
  size_t nSyncOffset = 0;               // offset of "RaS2"
  size_t nRasterOffset = 0;             // first byte after "RaS2"
};

// Parses the job header of job: the UEL, "@PJL" lines up to
// "@PJL ENTER LANGUAGE=PWGRASTER", then "RaS2". Returns false with a message
// in *pError when the header is malformed or "RaS2" does not follow it; the
// lines read so far are left in *pHeader.
bool ParsePjlHeader(std::span<const uint8_t> job, PjlHeader* pHeader, std::string* pError);

// True when the bytes at nOffset of job begin with text.
bool BytesStartWith(std::span<const uint8_t> job, size_t nOffset, std::string_view text);

// Printable form of raw bytes for messages and the report: control bytes,
// DEL and bytes that are not part of valid-looking UTF-8 become "\xNN".
std::string PrintableText(std::string_view text);
