// pwgfilter's command and the renderers' environment, as both print paths
// start them.
#include "raster_filter_command.h"

#include "child_process.h"
#include "paper_file_reader.h"

RasterFilterCommand BuildRasterFilterCommand(const ModelOffer& offer, const std::string& strRcPath,
                                             const std::string& strJobDir,
                                             const std::string& strUser,
                                             const std::string& strTitle,
                                             const std::string& strHoldKey) {
  // TMPDIR puts pwgfilter's temporary files in the job directory, so they are removed along with
  // it.
  std::vector<std::string> added = {"TMPDIR=" + strJobDir, "OWNER=" + strUser, "TITLE=" + strTitle};
  if (!strHoldKey.empty()) added.push_back("PASSWORD=" + strHoldKey);
  // argv[0] is only the bare name; the program's path is given separately when it is started. The
  // -pi path is strInfDir joined directly to the file name, so strInfDir must end in '/'.
  return {{"pwgfilter", "-pi", offer.strInfDir + paper_files::kPaperInfoName, "-rc", strRcPath},
          BuildEnvironment({"TMPDIR", "OWNER", "TITLE", "PASSWORD"}, added)};
}

std::vector<std::string> RendererEnvironment(const std::string& strJobDir) {
  // PASSWORD is named for removal with no new value added, so a renderer never receives the hold
  // key.
  return BuildEnvironment({"TMPDIR", "PASSWORD"}, {"TMPDIR=" + strJobDir});
}
