// Status updates of an idle printer (see device_status.h).
#include "device_status.h"

#include <string_view>

namespace {

constexpr std::string_view kUsbScheme = "usb:";

// PAPPL's status callback, called while the printer is idle.
bool UpdateStatus(pappl_printer_t* printer) {
  const char* pszUri = papplPrinterGetDeviceURI(printer);
  if (pszUri == nullptr || std::string_view(pszUri).rfind(kUsbScheme, 0) != 0) return true;
  pappl_device_t* device = papplPrinterOpenDevice(printer);
  if (device == nullptr) return false;
  const pappl_preason_t reasons = papplDeviceGetStatus(device);
  papplPrinterCloseDevice(printer);
  papplPrinterSetReasons(printer, reasons & PAPPL_PREASON_DEVICE_STATUS,
                         PAPPL_PREASON_DEVICE_STATUS & ~reasons);
  return true;
}

}  // namespace

void SetDeviceStatusCallback(pappl_pr_driver_data_t* pData) {
  pData->status_cb = UpdateStatus;
}
