// vximagerender's arguments from PAPPL's print options.
#include "image_render_command.h"

namespace {

// The bits are tested in a fixed order, so when several are set auto-fit wins over fill, fill over
// fit and fit over none; with none of them set the keyword is "auto".
const char* ScalingKeyword(pappl_scaling_t eScaling) {
  if (eScaling & PAPPL_SCALING_AUTO_FIT) return "auto-fit";
  if (eScaling & PAPPL_SCALING_FILL) return "fill";
  if (eScaling & PAPPL_SCALING_FIT) return "fit";
  if (eScaling & PAPPL_SCALING_NONE) return "none";
  return "auto";
}

// Joins two numbers with the separator, e.g. Pair(600, 300, 'x') gives "600x300".
std::string Pair(long long nFirst, long long nSecond, char cSeparator) {
  return std::to_string(nFirst) + cSeparator + std::to_string(nSecond);
}

}  // namespace

RenderCommand BuildImageRenderCommand(const std::string& strProgram, DocumentFormat eFormat,
                                      const RenderSetup& setup, const pappl_pr_options_t& options,
                                      const ServerOptions& limits) {
  const pappl_media_col_t& media = options.media;
  // Any value outside IPP's portrait (3) to none (7) range, such as 0 for an unset option, is
  // passed on as portrait.
  const int nOrientation = options.orientation_requested >= IPP_ORIENT_PORTRAIT &&
                                   options.orientation_requested <= IPP_ORIENT_NONE
                               ? static_cast<int>(options.orientation_requested)
                               : static_cast<int>(IPP_ORIENT_PORTRAIT);
  RenderCommand command;
  command.strProgram = strProgram;
  // Any format but PNG is passed as "jpeg". -page is the job's page image size, while -raster is
  // PAPPL's raster header size. The margins are given as left,top,right,bottom, and the document
  // path comes last.
  command.argv = {strProgram,
                  "-format",
                  eFormat == DocumentFormat::kPng ? "png" : "jpeg",
                  "-page",
                  Pair(setup.nWidth, setup.nHeight, 'x'),
                  "-raster",
                  Pair(options.header.cupsWidth, options.header.cupsHeight, 'x'),
                  "-resolution",
                  Pair(options.printer_resolution[0], options.printer_resolution[1], 'x'),
                  "-margins",
                  Pair(media.left_margin, media.top_margin, ',') + "," +
                      Pair(media.right_margin, media.bottom_margin, ','),
                  "-scaling",
                  ScalingKeyword(options.print_scaling),
                  "-orientation",
                  std::to_string(nOrientation),
                  "-max-pixels",
                  std::to_string(limits.nImageSizeLimit),
                  "-max-memory",
                  std::to_string(limits.nMemoryLimit),
                  setup.strDocument};
  return command;
}
