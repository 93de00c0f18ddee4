// Where the CUPS filter finds the models and the programs it runs.
#pragma once

struct FilterPaths {
  const char* pszPrintersDir;  // holds "<model>/inf/", ends in '/'
  const char* pszPwgfilter;    // the raster filter program
  const char* pszParamset;     // the settings tool program (run as paramset_<model>)
  const char* pszGhostscript;  // the renderer
};
