// Replacements of PAPPL functions for its web pages' sake (web_overrides.h).
#include "web_overrides.h"

#include <dlfcn.h>
#include <pappl/pappl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

using ListFunction = bool (*)(pappl_devtype_t, pappl_device_cb_t, void*, pappl_deverror_cb_t,
                              void*);
using PrinterGeoFunction = void (*)(pappl_printer_t*, const char*);
using SystemGeoFunction = void (*)(pappl_system_t*, const char*);

constexpr char kListName[] = "papplDeviceList";
constexpr char kPrinterGeoName[] = "papplPrinterSetGeoLocation";
constexpr char kSystemGeoName[] = "papplSystemSetGeoLocation";
constexpr char kDefaultAvahiSocket[] = "/run/avahi-daemon/socket";

template <typename Function>
Function Original(const char* pszName) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, pszName));
}

ListFunction PapplList() {
  static const ListFunction original = Original<ListFunction>(kListName);
  return original;
}

PrinterGeoFunction PapplPrinterGeo() {
  static const PrinterGeoFunction original = Original<PrinterGeoFunction>(kPrinterGeoName);
  return original;
}

SystemGeoFunction PapplSystemGeo() {
  static const SystemGeoFunction original = Original<SystemGeoFunction>(kSystemGeoName);
  return original;
}

}  // namespace

bool AvahiDaemonAnswers() {
  const char* pszPath = std::getenv("AVAHI_SOCKET");
  if (pszPath == nullptr || *pszPath == '\0') pszPath = kDefaultAvahiSocket;
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  if (std::strlen(pszPath) >= sizeof addr.sun_path) return false;
  std::memcpy(addr.sun_path, pszPath, std::strlen(pszPath) + 1);
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const bool bAnswers = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  close(fd);
  return bAnswers;
}

bool IsUnknownGeoLocation(const char* pszValue) {
  double dLatitude = 1.0;
  double dLongitude = 1.0;
  return pszValue != nullptr &&
         std::sscanf(pszValue, "geo:%lf,%lf", &dLatitude, &dLongitude) == 2 && dLatitude == 0.0 &&
         dLongitude == 0.0;
}

bool papplDeviceList(pappl_devtype_t types, pappl_device_cb_t cb, void* data,
                     pappl_deverror_cb_t err_cb, void* err_data) {
  const ListFunction original = PapplList();
  if (original == nullptr) return false;
  if ((types & PAPPL_DEVTYPE_DNS_SD) != 0 && !AvahiDaemonAnswers())
    types = static_cast<pappl_devtype_t>(types & ~PAPPL_DEVTYPE_DNS_SD);
  return original(types, cb, data, err_cb, err_data);
}

void papplPrinterSetGeoLocation(pappl_printer_t* printer, const char* value) {
  char acNow[256] = "";
  if (IsUnknownGeoLocation(value) &&
      papplPrinterGetGeoLocation(printer, acNow, sizeof acNow) == nullptr) {
    return;
  }
  if (PapplPrinterGeo() != nullptr) PapplPrinterGeo()(printer, value);
}

void papplSystemSetGeoLocation(pappl_system_t* system, const char* value) {
  char acNow[256] = "";
  if (IsUnknownGeoLocation(value) &&
      papplSystemGetGeoLocation(system, acNow, sizeof acNow) == nullptr) {
    return;
  }
  if (PapplSystemGeo() != nullptr) PapplSystemGeo()(system, value);
}

bool WebOverridesActive(std::string* pstrWhy) {
  const struct {
    const char* pszName;
    void* pOurs;
    void* pPappl;
  } replacements[] = {
      {kListName, reinterpret_cast<void*>(&papplDeviceList), reinterpret_cast<void*>(PapplList())},
      {kPrinterGeoName, reinterpret_cast<void*>(&papplPrinterSetGeoLocation),
       reinterpret_cast<void*>(PapplPrinterGeo())},
      {kSystemGeoName, reinterpret_cast<void*>(&papplSystemSetGeoLocation),
       reinterpret_cast<void*>(PapplSystemGeo())},
  };
  for (const auto& replacement : replacements) {
    if (dlsym(RTLD_DEFAULT, replacement.pszName) != replacement.pOurs ||
        replacement.pPappl == nullptr) {
      *pstrWhy = std::string("refusing to start: ") + replacement.pszName +
                 " is not vxprinter's (is it exported by the program?)";
      return false;
    }
  }
  return true;
}
