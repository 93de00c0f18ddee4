// How a job's programs are started: pwgfilter's arguments and environment,
// and the renderers' environment.
#pragma once

#include <string>
#include <vector>

#include "model_offer.h"

struct RasterFilterCommand {
  std::vector<std::string> argv;         // argv[0] "pwgfilter"
  std::vector<std::string> environment;  // "NAME=value" entries
};

// pwgfilter on the model's page image sizes (offer.strInfDir's paperinfij2)
// and the job's settings file strRcPath, with its spool in the job
// directory strJobDir, the job's user and title as OWNER and TITLE, and the
// PIN of a private job as PASSWORD (none when strHoldKey is empty). Values
// this process inherited under those names never reach it.
RasterFilterCommand BuildRasterFilterCommand(const ModelOffer& offer, const std::string& strRcPath,
                                             const std::string& strJobDir,
                                             const std::string& strUser,
                                             const std::string& strTitle,
                                             const std::string& strHoldKey);

// The renderers' environment: their temporary files in the job directory
// strJobDir, which goes with the job, and no PIN.
std::vector<std::string> RendererEnvironment(const std::string& strJobDir);
