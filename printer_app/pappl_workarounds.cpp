// Workarounds for PAPPL 1.3.1's faults (see pappl_workarounds.h).
//
// How: libpappl.so.1 calls papplDeviceList and libavahi's
// avahi_string_list_add_printf through its procedure linkage table, so the
// definitions below, exported by the program (CMakeLists.txt), take their
// place; the originals are reached with dlsym(RTLD_NEXT). The printer-id
// and the shutdown are mended from the hooks of pappl_overrides.cpp and
// the printer creation callback.
#include "pappl_workarounds.h"

#include <dlfcn.h>
#include <pappl/pappl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "descriptor.h"
#include "printer_settings.h"

extern "C" {
// libavahi-common's string list, opaque here.
struct AvahiStringList;
AvahiStringList* avahi_string_list_add_printf(AvahiStringList* l, const char* format, ...);
}

namespace {

using DeviceListFunction = bool (*)(pappl_devtype_t, pappl_device_cb_t, void*, pappl_deverror_cb_t,
                                    void*);
using AddVprintfFunction = AvahiStringList* (*)(AvahiStringList*, const char*, va_list);

constexpr char kSystemBusSocket[] = "/run/dbus/system_bus_socket";
constexpr char kAvahiSocket[] = "/run/avahi-daemon/socket";
// PAPPL's TXT key claiming TLS, written whatever the server offers.
constexpr char kTlsKey[] = "TLS=1.2";

// The wake-ups after a shutdown: how many, how far apart.
constexpr int kWakeCount = 8;
constexpr auto kWakeStep = std::chrono::milliseconds(250);
// How long the wake-up waits for the asking client's thread to end.
constexpr auto kClientEndLimit = std::chrono::seconds(30);
constexpr auto kClientEndStep = std::chrono::milliseconds(20);

std::atomic<bool> g_bTlsOff{false};
std::atomic<bool> g_bMainKnown{false};
pthread_t g_mainThread;

// True when a stream socket at the path accepts a connection.
bool Answers(const char* pszPath) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", pszPath);
  Descriptor fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  return fd.Valid() &&
         connect(fd.Get(), reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0;
}

// The system bus as D-Bus finds it: DBUS_SYSTEM_BUS_ADDRESS's
// "unix:path=..." or the standard place.
std::string SystemBusPath() {
  const char* pszAddress = std::getenv("DBUS_SYSTEM_BUS_ADDRESS");
  constexpr std::string_view kPrefix = "unix:path=";
  if (pszAddress == nullptr || std::strncmp(pszAddress, kPrefix.data(), kPrefix.size()) != 0)
    return kSystemBusSocket;
  std::string strPath = pszAddress + kPrefix.size();
  return strPath.substr(0, strPath.find(','));
}

}  // namespace

void ConfigureWorkarounds(bool bTlsOff) {
  g_bTlsOff = bTlsOff;
  g_mainThread = pthread_self();
  g_bMainKnown = true;
}

bool AvahiIsRunning() {
  return Answers(SystemBusPath().c_str()) && Answers(kAvahiSocket);
}

// Replaces PAPPL's papplDeviceList: without avahi-daemon, PAPPL's DNS-SD
// browse passes a null client to libavahi, which aborts the process (the
// "devices" sub-command, the web page that adds a printer). DNS-SD printers
// are then left out, saying so.
extern "C" bool papplDeviceList(pappl_devtype_t types, pappl_device_cb_t cb, void* data,
                                pappl_deverror_cb_t err_cb, void* err_data) {
  static const DeviceListFunction original =
      reinterpret_cast<DeviceListFunction>(dlsym(RTLD_NEXT, "papplDeviceList"));
  if (original == nullptr) return false;
  if ((types & PAPPL_DEVTYPE_DNS_SD) && !AvahiIsRunning()) {
    types = static_cast<pappl_devtype_t>(types & ~PAPPL_DEVTYPE_DNS_SD);
    if (err_cb != nullptr)
      err_cb("DNS-SD printers are not listed: avahi-daemon is not running.", err_data);
  }
  return original(types, cb, data, err_cb, err_data);
}

// Replaces libavahi's avahi_string_list_add_printf for the whole process:
// PAPPL adds "TLS=1.2" to every printer's TXT record, which tells clients
// to expect TLS from a server that offers none; that key is left out then.
extern "C" AvahiStringList* avahi_string_list_add_printf(AvahiStringList* l, const char* format,
                                                         ...) {
  static const AddVprintfFunction addVprintf =
      reinterpret_cast<AddVprintfFunction>(dlsym(RTLD_DEFAULT, "avahi_string_list_add_vprintf"));
  if (addVprintf == nullptr || format == nullptr) return l;
  if (g_bTlsOff && std::strcmp(format, kTlsKey) == 0) return l;
  va_list args;
  va_start(args, format);
  AvahiStringList* pResult = addVprintf(l, format, args);
  va_end(args);
  return pResult;
}

bool WorkaroundsActive(std::string* pstrWhy) {
  const struct {
    const char* pszName;
    void* pOurs;
  } replacements[] = {
      {"papplDeviceList", reinterpret_cast<void*>(&papplDeviceList)},
      {"avahi_string_list_add_printf", reinterpret_cast<void*>(&avahi_string_list_add_printf)},
  };
  for (const auto& replacement : replacements) {
    if (dlsym(RTLD_DEFAULT, replacement.pszName) != replacement.pOurs) {
      *pstrWhy = std::string("refusing to start: ") + replacement.pszName +
                 " is not vxprinter's (is it exported by the program?)";
      return false;
    }
  }
  return true;
}

void WakeMainLoopForShutdown() {
  if (!g_bMainKnown) return;
  const pid_t nClientThread = gettid();
  std::thread([nClientThread] {
    // PAPPL 1.3.1 frees the system as soon as its loop ends, while a client
    // thread may still use it: the thread that asked for the shutdown ends
    // first (its client closes the connection once answered). PAPPL's own
    // wake-up comes within 30 s anyway.
    const std::string strTask = "/proc/self/task/" + std::to_string(nClientThread);
    const auto tLimit = std::chrono::steady_clock::now() + kClientEndLimit;
    while (access(strTask.c_str(), F_OK) == 0 && std::chrono::steady_clock::now() < tLimit)
      std::this_thread::sleep_for(kClientEndStep);
    for (int i = 0; i < kWakeCount; ++i) {
      pthread_kill(g_mainThread, SIGTERM);
      std::this_thread::sleep_for(kWakeStep);
    }
  }).detach();
}

namespace {

// A printer group of an IPP response: its printer-id and printer-name.
struct PrinterGroup {
  ipp_attribute_t* pId = nullptr;
  const char* pszName = nullptr;
};

std::vector<PrinterGroup> PrinterGroups(ipp_t* response) {
  std::vector<PrinterGroup> groups;
  PrinterGroup current;
  bool bInGroup = false;
  for (ipp_attribute_t* attr = ippFirstAttribute(response); attr != nullptr;
       attr = ippNextAttribute(response)) {
    const char* pszName = ippGetName(attr);
    if (ippGetGroupTag(attr) != IPP_TAG_PRINTER || pszName == nullptr) {
      if (bInGroup) groups.push_back(current);
      current = {};
      bInGroup = false;
      continue;
    }
    bInGroup = true;
    if (std::strcmp(pszName, "printer-id") == 0 && ippGetValueTag(attr) == IPP_TAG_INTEGER)
      current.pId = attr;
    if (std::strcmp(pszName, "printer-name") == 0) current.pszName = ippGetString(attr, 0, nullptr);
  }
  if (bInGroup) groups.push_back(current);
  return groups;
}

pappl_printer_t* PrinterNamed(pappl_system_t* system, const char* pszName) {
  struct Search {
    const char* pszName;
    pappl_printer_t* pFound;
  } search{pszName, nullptr};
  papplSystemIteratePrinters(
      system,
      [](pappl_printer_t* printer, void* data) {
        auto* pSearch = static_cast<Search*>(data);
        if (pSearch->pFound == nullptr &&
            std::strcmp(papplPrinterGetName(printer), pSearch->pszName) == 0)
          pSearch->pFound = printer;
      },
      &search);
  return search.pFound;
}

}  // namespace

void MendPrinterIds(pappl_client_t* client) {
  ipp_t* response = papplClientGetResponse(client);
  if (response == nullptr) return;
  const bool bOwnPrinter = papplClientGetOperation(client) == IPP_OP_GET_PRINTER_ATTRIBUTES;
  for (PrinterGroup& group : PrinterGroups(response)) {
    if (group.pId == nullptr || ippGetInteger(group.pId, 0) != 0) continue;
    pappl_printer_t* printer = nullptr;
    if (bOwnPrinter) {
      printer = papplClientGetPrinter(client);
    } else if (group.pszName != nullptr) {
      printer = PrinterNamed(papplClientGetSystem(client), group.pszName);
    }
    if (printer != nullptr) ippSetInteger(response, &group.pId, 0, papplPrinterGetID(printer));
  }
}

void AdvertiseNewPrinter(pappl_printer_t* printer) {
  if (!papplSystemIsRunning(papplPrinterGetSystem(printer))) return;
  char acName[256];
  if (papplPrinterGetDNSSDName(printer, acName, sizeof acName) != nullptr)
    papplPrinterSetDNSSDName(printer, acName);
}

void MendIppResponse(pappl_client_t* client) {
  FinishPrinterSettings(client);
  MendPrinterIds(client);
  // Only a shutdown that took place: a refused one answers with its HTTP
  // status and leaves the IPP response's status as it began, successful-ok.
  static std::atomic<bool> bWoken{false};
  ipp_t* response = papplClientGetResponse(client);
  if (papplClientGetOperation(client) == IPP_OP_SHUTDOWN_ALL_PRINTERS && response != nullptr &&
      ippGetStatusCode(response) == IPP_STATUS_OK &&
      papplSystemIsShutdown(papplClientGetSystem(client)) && !bWoken.exchange(true)) {
    WakeMainLoopForShutdown();
  }
}
