// The 38-character job setting log code of the PJL job header.
#pragma once

#include <cstdint>
#include <string>

#include "job_settings.h"

inline constexpr int kJobSettingLogLength = 38;

// Builds the code into pszBuf (at most nSize characters, zero-filled up to
// nSize when shorter, no terminator when it fills nSize). Returns 38.
int16_t BuildJobSettingLog(const PrintSettings* pSettings, int16_t nBorderless, char* pszBuf,
                           int16_t nSize);

// Upper-case hexadecimal, zero-filled to 4 or 8 digits.
std::string FormatHex4(uint32_t nValue);
std::string FormatHex8(uint32_t nValue);
