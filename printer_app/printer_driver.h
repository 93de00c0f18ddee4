// The PAPPL driver of a model: capabilities from the model's own files and
// the raster callbacks that hand pages to the job output.
#pragma once

#include <pappl/pappl.h>

// PAPPL's driver callback (pappl_pr_driver_cb_t); data is the AppContext.
// Fills the driver data of driver_name from its model: the paper sizes, media
// sources and types, colour modes, print qualities and sides that the
// model's function list enables, the settings file's defaults, 300 dpi (the
// paper files' resolution), sRGB and sGray raster, and the attributes PAPPL
// leaves out (preferred-attributes-supported, overrides-supported,
// print-rendering-intent). False for an unknown driver.
bool FillDriverData(pappl_system_t* system, const char* driver_name, const char* device_uri,
                    const char* device_id, pappl_pr_driver_data_t* driver_data,
                    ipp_t** driver_attrs, void* data);

// PAPPL's printer creation callback: reports the ink supplies (of levels
// the printer does not tell) and adds vxprinter's own web pages.
void SetUpNewPrinter(pappl_printer_t* printer, void* data);
