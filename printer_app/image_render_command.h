// The image renderer's command line for a job: the page PAPPL would print
// the image on (its print options), the job's page image size and the
// limits.
#pragma once

#include <pappl/pappl.h>

#include <string>

#include "document_format.h"
#include "render_command.h"
#include "server_options.h"

// The command that renders the image setup.strDocument (eFormat: JPEG or
// PNG) onto a page of setup.nWidth x setup.nHeight pixels, placed as
// PAPPL places an image on the job's raster page by the options.
RenderCommand BuildImageRenderCommand(const std::string& strProgram, DocumentFormat eFormat,
                                      const RenderSetup& setup, const pappl_pr_options_t& options,
                                      const ServerOptions& limits);
