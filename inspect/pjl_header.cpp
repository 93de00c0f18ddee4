// Reading the PJL job header: UEL, "@PJL" lines, the switch to PWG Raster
// and the raster synchronisation word.
#include "pjl_header.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr std::string_view kPjlPrefix = "@PJL";
constexpr std::string_view kEnterPwg = "@PJL ENTER LANGUAGE=PWGRASTER";
// Any other ENTER LANGUAGE line ends the header with an error instead of being skipped.
constexpr std::string_view kEnterPrefix = "@PJL ENTER LANGUAGE=";
constexpr std::string_view kLogPrefix = "@PJL JOBSETTINGLOG DRIVER=";

// This is a view into job, not a copy, so the lines and logCode stored in PjlHeader are valid only
// while job's bytes are.
std::string_view TextAt(std::span<const uint8_t> job, size_t nOffset, size_t nLength) {
  return {reinterpret_cast<const char*>(job.data()) + nOffset, nLength};
}

// This takes up to nCount bytes from nOffset, clipped at the job end; bytes 41 and 42 give "bytes
// 41 42", and no bytes give "the end of the job". szByte fits a space, two digits and the zero
// byte.
std::string HexBytes(std::span<const uint8_t> job, size_t nOffset, size_t nCount) {
  std::string text;
  char szByte[4];
  for (size_t i = nOffset; i < job.size() && i < nOffset + nCount; ++i) {
    std::snprintf(szByte, sizeof szByte, "%s%02X", text.empty() ? "" : " ", job[i]);
    text += szByte;
  }
  return text.empty() ? "the end of the job" : "bytes " + text;
}

// Length of the UTF-8 sequence starting at text[i], or 0 when it is not one.
size_t Utf8Length(std::string_view text, size_t i) {
  auto nLead = static_cast<unsigned char>(text[i]);
  // Lead bytes below 0xC2, which are continuation bytes and overlong two-byte leads, give 0; a
  // sequence that would run past the text also gives 0.
  size_t nLength = nLead >= 0xF0 && nLead <= 0xF4 ? 4 : nLead >= 0xE0 ? 3 : nLead >= 0xC2 ? 2 : 0;
  if (nLength == 0 || i + nLength > text.size()) return 0;
  // Each following byte must have the form 10xxxxxx.
  for (size_t k = 1; k < nLength; ++k) {
    if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return 0;
  }
  return nLength;
}

}  // namespace

bool BytesStartWith(std::span<const uint8_t> job, size_t nOffset, std::string_view text) {
  // The offset is checked first so that size - nOffset cannot wrap; an offset equal to the size
  // matches only empty text.
  return nOffset <= job.size() && job.size() - nOffset >= text.size() &&
         std::memcmp(job.data() + nOffset, text.data(), text.size()) == 0;
}

std::string PrintableText(std::string_view text) {
  std::string out;
  char szByte[8];
  for (size_t i = 0; i < text.size();) {
    auto nByte = static_cast<unsigned char>(text[i]);
    // A backslash is doubled so that a literal "\x41" in the input cannot be mistaken for an
    // escape.
    if (nByte >= 0x20 && nByte < 0x7F && nByte != '\\') {
      out += text[i++];
      continue;
    }
    if (nByte == '\\') {
      out += "\\\\";
      ++i;
      continue;
    }
    // Control bytes and DEL skip the UTF-8 test and are escaped; a high byte is kept only when it
    // starts a whole sequence.
    size_t nLength = nByte >= 0x80 ? Utf8Length(text, i) : 0;
    if (nLength > 0) {
      out.append(text.substr(i, nLength));
      i += nLength;
      continue;
    }
    std::snprintf(szByte, sizeof szByte, "\\x%02X", nByte);
    out += szByte;
    ++i;
  }
  return out;
}

bool ParsePjlHeader(std::span<const uint8_t> job, PjlHeader* pHeader, std::string* pError) {
  *pHeader = PjlHeader{};
  // On a mismatch the message shows the first 9 bytes (the UEL's length) so that the wrong start
  // can be seen.
  if (!BytesStartWith(job, 0, kUel)) {
    *pError =
        "the job does not start with the PJL UEL (ESC %-12345X); found " + HexBytes(job, 0, 9);
    return false;
  }
  size_t nPos = kUel.size();
  // Every line after the UEL must start with "@PJL"; the loop ends only at the PWGRASTER line or
  // with an error.
  for (;;) {
    if (!BytesStartWith(job, nPos, kPjlPrefix)) {
      *pError = "the PJL header ends at byte " + std::to_string(nPos) +
                " without \"@PJL ENTER LANGUAGE=PWGRASTER\"; found " + HexBytes(job, nPos, 8);
      return false;
    }
    // The LF is searched up to the job end; the stored line excludes it, and nPos then moves past
    // it.
    const uint8_t* pEnd = std::find(job.data() + nPos, job.data() + job.size(), '\n');
    if (pEnd == job.data() + job.size()) {
      *pError = "the PJL line at byte " + std::to_string(nPos) + " has no line feed";
      return false;
    }
    std::string_view line = TextAt(job, nPos, static_cast<size_t>(pEnd - job.data()) - nPos);
    pHeader->lines.push_back(line);
    nPos += line.size() + 1;
    // Only the first log line is recorded; later ones stay in lines only.
    if (line.starts_with(kLogPrefix) && pHeader->nLogLine < 0) {
      pHeader->logCode = line.substr(kLogPrefix.size());
      pHeader->nLogLine = static_cast<int>(pHeader->lines.size()) - 1;
    }
    // The log check comes first, and the ENTER line has already been pushed, so it is the last
    // entry of lines.
    if (line == kEnterPwg) break;
    if (line.starts_with(kEnterPrefix)) {
      *pError = "the job switches to " + PrintableText(line.substr(kEnterPrefix.size())) +
                ", not to PWGRASTER";
      return false;
    }
  }
  // "RaS2" must start at the byte right after the ENTER line's LF, with nothing in between.
  if (!BytesStartWith(job, nPos, kRasterSync)) {
    *pError = "no \"RaS2\" after the PJL header at byte " + std::to_string(nPos) + "; found " +
              HexBytes(job, nPos, 4);
    return false;
  }
  pHeader->nSyncOffset = nPos;
  pHeader->nRasterOffset = nPos + kRasterSync.size();
  return true;
}
