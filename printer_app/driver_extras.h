// What every vxprinter driver offers beside printing, so that PAPPL has
// nothing to warn about when it takes a driver: printer icons, a test page
// (the web page's "Print Test Page") and status updates from the device.
#pragma once

#include <pappl/pappl.h>

#include <string>

// Fills the icons, the test page and the status callbacks of a driver
// whose extension is its ModelDriver (see printer_driver.cpp).
void SetDriverExtras(pappl_pr_driver_data_t* pData);

// The test page of a printer: a one-page PDF naming the printer, its model,
// its device and the time, with a colour row.
std::string TestPagePdf(const std::string& strPrinter, const std::string& strModel,
                        const std::string& strDevice, const std::string& strTime);
