// Hand-built PJL + PWG Raster jobs for the pwginspect tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The log code of the settings file defaults with A4 paper.
inline const std::string kDefaultLogCode = "I0004036110000000100020009000200000007";

// UEL, the PJL lines (each given without its LF), "RaS2".
std::string BuildPjlHeader(const std::vector<std::string>& lines);

// A typical header around a job setting log code.
std::string BuildPjlHeaderWithLog(const std::string& logCode);

// A 1796-byte page header: colour (sRGB, 24 bits) or grey (sGray, 8 bits).
std::string BuildPageHeader(uint32_t nWidth, uint32_t nHeight, bool bColour,
                            uint32_t nPaperWidth = 595, uint32_t nPaperHeight = 842);

// Encodes a page of nHeight lines of nWidth pixels (nPixelBytes each) with
// literal runs only, one encoded line per page line (repeat byte 0): a form
// the filter never writes, so it checks the walk independently of it.
std::string EncodeLiteralLines(const std::vector<uint8_t>& pixels, uint32_t nWidth,
                               uint32_t nHeight, uint32_t nPixelBytes);

// UEL, optional "@PJL EOJ NAME=" line, UEL.
std::string BuildJobEnd(const std::string& title);

// The zero run that a cancelled job writes before its job end.
std::string CancelRun();
