// Locating the end of job from the tail of the job. The end of job is
// UEL [ "@PJL EOJ NAME=" quoted title CR LF ] UEL; the title cannot hold an
// ESC byte, so the last ESC before the closing UEL is the opening one.
#include "job_end.h"

#include <algorithm>

#include "pjl_header.h"

namespace {

constexpr std::string_view kEojPrefix = "@PJL EOJ NAME=\"";
constexpr std::string_view kEojSuffix = "\"\r\n";

bool IsEojLine(std::string_view text) {
  if (text.size() < kEojPrefix.size() + kEojSuffix.size()) return false;
  if (!text.starts_with(kEojPrefix) || !text.ends_with(kEojSuffix)) return false;
  return text.find('\n') == text.size() - 1;
}

bool IsZeroRun(std::span<const uint8_t> bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](uint8_t nByte) { return nByte == 0; });
}

}  // namespace

JobEnd FindJobEnd(std::span<const uint8_t> job, size_t nRasterOffset) {
  JobEnd stEnd;
  stEnd.nOffset = stEnd.nRasterEnd = job.size();
  size_t nSize = job.size();
  if (nSize < nRasterOffset + kUel.size() || !BytesStartWith(job, nSize - kUel.size(), kUel)) {
    return stEnd;
  }
  size_t nClose = nSize - kUel.size();
  size_t nOpen = nClose;
  while (nOpen > nRasterOffset && job[nOpen - 1] != 0x1B) --nOpen;
  if (nOpen == nRasterOffset || !BytesStartWith(job, nOpen - 1, kUel)) {
    stEnd.eState = JobEndState::kMalformed;
    stEnd.nOffset = stEnd.nRasterEnd = nClose;
    return stEnd;
  }
  --nOpen;
  size_t nLineStart = nOpen + kUel.size();
  std::string_view middle(reinterpret_cast<const char*>(job.data()) + nLineStart,
                          nClose - nLineStart);
  if (!middle.empty() && !IsEojLine(middle)) {
    stEnd.eState = JobEndState::kMalformed;
    stEnd.nOffset = stEnd.nRasterEnd = nClose;
    return stEnd;
  }
  stEnd.eState = JobEndState::kFound;
  stEnd.nOffset = stEnd.nRasterEnd = nOpen;
  if (!middle.empty()) stEnd.eojLine = middle.substr(0, middle.size() - 2);
  if (nOpen - nRasterOffset >= kCancelRunLength &&
      IsZeroRun(job.subspan(nOpen - kCancelRunLength, kCancelRunLength))) {
    stEnd.bCancelled = true;
    stEnd.nRasterEnd = nOpen - kCancelRunLength;
  }
  return stEnd;
}
