// The job setting log code: ten fixed-width fields that record the job's
// media, quality, paper, colour, duplex and paper source for the printer log.
#include "job_setting_log.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "paper_facts.h"

namespace {

// Media codes for MediaType inner values 1 to 19 (index = value - 1); every
// other value gives kDefaultMediaCode.
// Value 4 has no MediaType item and keeps the default code.
constexpr uint32_t kMediaCodes[] = {4,  1,   2,   1,   9,   5,   6,   8,   7,  10,
                                    11, 263, 261, 280, 273, 283, 279, 272, 282};
constexpr uint32_t kDefaultMediaCode = 1;

// Duplex fields for VXDuplex inner values 0 to 2; any other value is "0000".
constexpr const char* kDuplexFields[] = {"0000", "0102", "0100"};

// Paper source codes for InputSlot inner values 1 to 7 (index = value - 1);
// every other value gives kDefaultSourceCode.
constexpr uint32_t kSourceCodes[] = {1, 2, 256, 257, 270, 258, 4};
constexpr uint32_t kDefaultSourceCode = 7;

// Looks up a value - 1 indexed table; out-of-range values give nDefault.
template <size_t N>
uint32_t CodeByValue(const uint32_t (&anCodes)[N], int16_t nValue, uint32_t nDefault) {
  return (nValue >= 1 && static_cast<size_t>(nValue) <= N) ? anCodes[nValue - 1] : nDefault;
}

// The paper field: the log code of the paper's facts. A borderless paper
// without a row of its own logs kOtherBorderlessLogCode, any other code
// itself, read as 16 bits so that the field keeps its four digits.
uint16_t PaperCode(int16_t nPaperSize, int16_t nBorderless) {
  const PaperFact* pFact = FindPaperFactByCode(nPaperSize, nBorderless != 0);
  if (pFact != nullptr) return pFact->nLogCode;
  return nBorderless != 0 ? kOtherBorderlessLogCode : static_cast<uint16_t>(nPaperSize);
}

const char* DuplexField(int16_t nDuplex) {
  return (nDuplex >= 0 && nDuplex <= 2) ? kDuplexFields[nDuplex] : kDuplexFields[0];
}

// Collects the code's fields; never longer than its capacity.
class LogText {
 public:
  void Append(std::string_view text) {
    const size_t nCopy = std::min(text.size(), m_szText.size() - m_nLength);
    memcpy(m_szText.data() + m_nLength, text.data(), nCopy);
    m_nLength += nCopy;
  }
  const char* Data() const { return m_szText.data(); }
  size_t Length() const { return m_nLength; }

 private:
  std::array<char, 64> m_szText{};
  size_t m_nLength = 0;
};

std::string FormatHex(uint32_t nValue, const char* pszFormat) {
  char szBuf[16];
  snprintf(szBuf, sizeof szBuf, pszFormat, static_cast<unsigned>(nValue));
  return szBuf;
}

}  // namespace

std::string FormatHex4(uint32_t nValue) {
  return FormatHex(nValue, "%04X");
}

std::string FormatHex8(uint32_t nValue) {
  return FormatHex(nValue, "%08X");
}

int16_t BuildJobSettingLog(const PrintSettings* pSettings, int16_t nBorderless, char* pszBuf,
                           int16_t nSize) {
  LogText text;
  text.Append("I000");
  text.Append("4");
  text.Append("0");
  text.Append("3611");
  text.Append(FormatHex8(CodeByValue(kMediaCodes, pSettings->nMediaType, kDefaultMediaCode)));
  // Quality is the VXResolution inner value + 1, kept to its four digits.
  text.Append(FormatHex4(static_cast<uint16_t>(pSettings->nResolution + 1)));
  text.Append(FormatHex4(PaperCode(pSettings->nPaperSize, nBorderless)));
  text.Append(pSettings->nColorMode != 0 ? "0002" : "0001");
  text.Append(DuplexField(pSettings->nDuplex));
  text.Append(FormatHex4(CodeByValue(kSourceCodes, pSettings->nInputSlot, kDefaultSourceCode)));

  if (nSize > 0) {
    const size_t nCopy = std::min(text.Length(), static_cast<size_t>(nSize));
    memcpy(pszBuf, text.Data(), nCopy);
    memset(pszBuf + nCopy, 0, static_cast<size_t>(nSize) - nCopy);
  }
  return static_cast<int16_t>(text.Length());
}
