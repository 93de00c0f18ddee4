// vxprinter's device layer in front of PAPPL's: file: and socket: devices
// are vxprinter's own (file_device.h, socket_device.h); usb, dnssd and snmp
// stay PAPPL's. See device_schemes.cpp for how it takes PAPPL's place.
#pragma once

#include <pappl/pappl.h>

#include <string>

// The settings of every device, fixed for the life of the process.
struct DeviceSettings {
  std::string strFileDirectory;  // where file: devices may write; "" = file: refused
  int nTimeoutSeconds = 300;     // how long a printer may take no data
};

// Checks that the device layer has taken PAPPL's place in this process,
// registers its schemes and keeps the settings (system: for its log lines).
// Call once, before any device is opened. False with the reason in
// *pstrWhy: the layer is not in place (the server must not run then), or
// the file device directory is not a directory.
bool ConfigureDevices(pappl_system_t* system, const DeviceSettings& settings, std::string* pstrWhy);

// The settings ConfigureDevices kept.
const DeviceSettings& CurrentDeviceSettings();
