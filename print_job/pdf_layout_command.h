// cups-filters' pdftopdf as the layout step of a PDF job: each page placed
// on the job's paper as CUPS prepares a PDF for a queue (turned to the
// paper's orientation, fitted to or filling its printable area, or centred,
// as print-scaling says), the job's orientation and page ranges applied,
// one copy. Run without a PPD: the paper and its margins are options.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "render_command.h"

struct PdfLayout {
  // The paper: a PageSize choice of the model's PPD ("A4", "A4.Fullbleed"),
  // which gives its size and printable area in points as a CUPS queue has
  // them; else (empty) the PWG size name and the margins.
  std::string strPpdPageSize;
  std::string strMedia;                     // PWG size name ("iso_a4_210x297mm")
  int anMargins[4] = {0, 0, 0, 0};          // printable area's margins in points: left, bottom,
                                            // right, top (0 for borderless)
  std::string strScaling;                   // print-scaling keyword; empty: "auto"
  int nOrientation = 0;                     // orientation-requested 3 to 6; 0: as the pages are
  std::vector<std::pair<int, int>> ranges;  // page-ranges, first and last page; empty: all
};

// The print-scaling keywords pdftopdf knows (auto, auto-fit, fill, fit,
// none); another keyword is not passed on.
bool IsScalingKeyword(const std::string& strKeyword);

// pdftopdf's options argument for the layout ("name=value" words): the
// PPD's PageSize, or the PWG size and its margins; one-sided (pdftopdf
// would otherwise take the PPD's default sides), the scaling, the
// orientation and the page ranges.
std::string PdfLayoutOptions(const PdfLayout& layout);

// The command: strPdftopdf with the arguments of a CUPS filter (job id,
// user, title, copies 1, the options, the document); it writes the laid-out
// PDF to its standard output. The caller starts it with PPD naming the
// model's PPD when the layout names a PPD PageSize, else without PPD.
RenderCommand BuildPdfLayoutCommand(const std::string& strPdftopdf, const PdfLayout& layout,
                                    const std::string& strDocument);
