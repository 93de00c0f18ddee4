// What the whole program shares: where it finds its helper programs, its
// running options and the models it drives. Built before PAPPL starts and
// read-only afterwards (the job order keeps its own state), so every
// thread may read it.
#pragma once

#include <pappl/pappl.h>

#include <string>
#include <vector>

#include "filter_paths.h"
#include "job_id_mark.h"
#include "model_offer.h"
#include "server_options.h"

struct AppContext;

// One driver: a model of the model directory, named after it in lower case.
struct ModelDriver {
  const AppContext* pContext = nullptr;  // the program's context
  std::string strName;                   // "vx100"
  std::string strDescription;            // "Kelvane VX100"
  std::string strDeviceId;               // IEEE 1284 device ID
  ModelOffer offer;
};

struct AppContext {
  std::string strPwgfilter;      // the raster filter program
  std::string strParamset;       // the settings tool (run as paramset_<model>)
  std::string strGhostscript;    // the PDF renderer
  std::string strImageRenderer;  // the JPEG and PNG renderer (vximagerender)
  ServerOptions options;
  std::vector<ModelDriver> drivers;
  std::vector<pappl_pr_driver_t> driverTable;  // PAPPL's view of drivers
  bool bServer = false;                        // running the "server" sub-command
  JobIdMark* pJobIds = nullptr;                // the job ids given (server only)

  // The paths as the job-side code takes them (valid while this lives).
  FilterPaths Paths() const {
    return {options.strModelDirectory.c_str(), strPwgfilter.c_str(), strParamset.c_str(),
            strGhostscript.c_str()};
  }

  // The driver of that name, or nullptr.
  const ModelDriver* FindDriver(const char* pszName) const;
};

// Reads every model of options.strModelDirectory into pContext->drivers and
// builds the driver table; models that cannot be read are reported on
// standard error and left out.
void LoadModelDrivers(AppContext* pContext);
