// pdftopdf's command line for a PDF job's layout.
#include "pdf_layout_command.h"

#include <algorithm>
#include <string_view>

namespace {

// IsScalingKeyword compares whole strings, so case matters: "Fit" is not a keyword and becomes
// "auto".
constexpr std::string_view kScalingKeywords[] = {"auto", "auto-fit", "fill", "fit", "none"};
// pdftopdf's names of the margins, in PdfLayout's order.
constexpr const char* kMarginNames[] = {"page-left", "page-bottom", "page-right", "page-top"};
// Only orientation-requested values 3 to 6 are passed on; 0 or any other number leaves the option
// out.
constexpr int kFirstOrientation = 3;  // portrait
constexpr int kLastOrientation = 6;   // reverse-portrait

// Skips any range starting below page 1 or ending before its start, so {{0,2},{3,5},{4,4}} gives
// "3-5,4-4"; when every range is skipped, the result is empty and no page-ranges option is
// written.
std::string RangesText(const std::vector<std::pair<int, int>>& ranges) {
  std::string strText;
  for (const auto& [nFirst, nLast] : ranges) {
    if (nFirst < 1 || nLast < nFirst) continue;
    if (!strText.empty()) strText += ',';
    strText += std::to_string(nFirst) + '-' + std::to_string(nLast);
  }
  return strText;
}

}  // namespace

bool IsScalingKeyword(const std::string& strKeyword) {
  return std::find(std::begin(kScalingKeywords), std::end(kScalingKeywords), strKeyword) !=
         std::end(kScalingKeywords);
}

std::string PdfLayoutOptions(const PdfLayout& layout) {
  std::string strOptions;
  // A PPD PageSize takes precedence: strMedia and the margins are then left out even when they are
  // set.
  if (!layout.strPpdPageSize.empty()) {
    strOptions = "PageSize=" + layout.strPpdPageSize;
  } else {
    strOptions = "media-size=" + layout.strMedia;
    for (int i = 0; i < 4; ++i) {
      // A negative margin is written as 0, so {18,-5,18,36} gives "page-left=18 page-bottom=0
      // page-right=18 page-top=36".
      strOptions += std::string(" ") + kMarginNames[i] + '=' +
                    std::to_string(std::max(layout.anMargins[i], 0));
    }
  }
  strOptions += " sides=one-sided print-scaling=" +
                (IsScalingKeyword(layout.strScaling) ? layout.strScaling : std::string("auto"));
  if (layout.nOrientation >= kFirstOrientation && layout.nOrientation <= kLastOrientation) {
    strOptions += " orientation-requested=" + std::to_string(layout.nOrientation);
  }
  const std::string strRanges = RangesText(layout.ranges);
  if (!strRanges.empty()) strOptions += " page-ranges=" + strRanges;
  return strOptions;
}

RenderCommand BuildPdfLayoutCommand(const std::string& strPdftopdf, const PdfLayout& layout,
                                    const std::string& strDocument) {
  RenderCommand command;
  command.strProgram = strPdftopdf;
  // All options travel as one space-separated argument in the options position, after the copies
  // count "1".
  command.argv = {strPdftopdf, "1", "vxprinter", "document", "1", PdfLayoutOptions(layout),
                  strDocument};
  return command;
}
