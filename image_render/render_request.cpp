// The image renderer's options, read by a table of names.
#include "render_request.h"

#include <cstdlib>
#include <cstring>
#include <string_view>

// The usage text lists every option ReadOption accepts; the image path must come last, after all
// options.
const char kRenderUsage[] =
    "usage: vximagerender -format jpeg|png -page WxH -raster WxH -resolution XxY\n"
    "         -margins LEFT,TOP,RIGHT,BOTTOM -scaling auto|auto-fit|fill|fit|none\n"
    "         -orientation 3..7 -max-pixels N -max-memory MIB IMAGE > page.ppm\n";

namespace {

// Upper bound for page and raster sides, 1048576 pixels, so the page sides still fit the int
// fields they are stored in.
constexpr long long kMaxSide = 1 << 20;

// Reads nCount whole numbers in [nMin, nMax] separated by cSeparator.
bool ReadNumbers(const char* pszText, char cSeparator, int nCount, long long nMin, long long nMax,
                 long long* pnValues) {
  // Example: "600x400" with 'x' and nCount 2 reads 600, finds 'x', steps past it, reads 400 and
  // finds the terminator. "600x" fails because the text after the 'x' is not a digit.
  const char* psz = pszText;
  for (int i = 0; i < nCount; ++i) {
    // Requiring a digit first rejects signs and leading blanks, which strtoll would otherwise
    // accept.
    if (*psz < '0' || *psz > '9') return false;
    char* pszEnd = nullptr;
    pnValues[i] = std::strtoll(psz, &pszEnd, 10);
    // An overflowing number comes back from strtoll as LLONG_MAX, which is above every nMax used
    // here, so it is rejected too.
    if (pnValues[i] < nMin || pnValues[i] > nMax) return false;
    const char cExpected = i + 1 < nCount ? cSeparator : '\0';
    if (*pszEnd != cExpected) return false;
    psz = pszEnd + 1;
  }
  return true;
}

bool ReadScaling(const char* pszText, ImageScaling* peScaling) {
  static constexpr struct {
    std::string_view svName;
    ImageScaling eScaling;
  } kScalings[] = {{"auto", ImageScaling::kAuto},
                   {"auto-fit", ImageScaling::kAutoFit},
                   {"fill", ImageScaling::kFill},
                   {"fit", ImageScaling::kFit},
                   {"none", ImageScaling::kNone}};
  for (const auto& row : kScalings) {
    // The whole name must match, so "aut" or "fits" is refused.
    if (row.svName == pszText) {
      *peScaling = row.eScaling;
      return true;
    }
  }
  return false;
}

// Reads one option's value into the request; false when it is not valid.
bool ReadOption(std::string_view svName, const char* pszValue, RenderRequest* pRequest) {
  long long an[4] = {};
  ImageCanvas& canvas = pRequest->canvas;
  if (svName == "-format") {
    if (std::strcmp(pszValue, "jpeg") != 0 && std::strcmp(pszValue, "png") != 0) return false;
    pRequest->eFormat = pszValue[0] == 'j' ? ImageFormat::kJpeg : ImageFormat::kPng;
  } else if (svName == "-page" && ReadNumbers(pszValue, 'x', 2, 1, kMaxSide, an)) {
    pRequest->nPageWidth = static_cast<int>(an[0]);
    pRequest->nPageHeight = static_cast<int>(an[1]);
  } else if (svName == "-raster" && ReadNumbers(pszValue, 'x', 2, 1, kMaxSide, an)) {
    canvas.nWidth = an[0];
    canvas.nHeight = an[1];
  } else if (svName == "-resolution" && ReadNumbers(pszValue, 'x', 2, 1, 10000, an)) {
    canvas.nXResolution = an[0];
    canvas.nYResolution = an[1];
  } else if (svName == "-margins" && ReadNumbers(pszValue, ',', 4, 0, 100000, an)) {
    canvas.nLeft = an[0];
    canvas.nTop = an[1];
    canvas.nRight = an[2];
    canvas.nBottom = an[3];
  } else if (svName == "-scaling") {
    return ReadScaling(pszValue, &canvas.eScaling);
  } else if (svName == "-orientation" && ReadNumbers(pszValue, ',', 1, 3, 7, an)) {
    canvas.nOrientation = static_cast<int>(an[0]);
  } else if (svName == "-max-pixels" && ReadNumbers(pszValue, ',', 1, 1, 1LL << 40, an)) {
    pRequest->limits.nMaxPixels = static_cast<uint64_t>(an[0]);
  } else if (svName == "-max-memory" && ReadNumbers(pszValue, ',', 1, 1, 1 << 20, an)) {
    // The value is in MiB; shifting by 20 turns it into bytes, at most 2^40, which fits uint64_t.
    pRequest->limits.nMaxMemory = static_cast<uint64_t>(an[0]) << 20;
  } else {
    return false;
  }
  return true;
}

}  // namespace

bool ParseRenderRequest(int argc, const char* const argv[], RenderRequest* pRequest,
                        std::string* pstrError) {
  int i = 0;
  // Arguments are taken in name and value pairs while the next one starts with '-'; a repeated
  // option overwrites the earlier value.
  for (; i + 1 < argc && argv[i][0] == '-'; i += 2) {
    if (!ReadOption(argv[i], argv[i + 1], pRequest)) {
      *pstrError = "bad option " + std::string(argv[i]) + " " + argv[i + 1];
      return false;
    }
  }
  // Exactly one argument must remain. Example: "-page 10x10 img" stops at i = 2 with argc 3.
  if (i + 1 != argc) {
    *pstrError = "one image expected after the options";
    return false;
  }
  pRequest->strImage = argv[i];
  // Every accepted range starts at 1, so a zero still in place means the option never came; -page
  // and -raster set both sides together.
  if (pRequest->nPageWidth == 0 || pRequest->canvas.nWidth == 0 ||
      pRequest->limits.nMaxPixels == 0 || pRequest->limits.nMaxMemory == 0) {
    *pstrError = "-page, -raster, -max-pixels and -max-memory are needed";
    return false;
  }
  return true;
}
