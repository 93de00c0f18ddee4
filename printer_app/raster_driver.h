// The raster callbacks of the driver: PWG and Apple raster streams go to
// the job output row by row, fitted to the model's page image size.
#pragma once

#include <pappl/pappl.h>

// Sets the five raster callbacks in the driver data.
void SetRasterCallbacks(pappl_pr_driver_data_t* pData);
