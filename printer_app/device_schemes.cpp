// vxprinter's device layer, put in front of PAPPL's by symbol interposition.
//
// Why: PAPPL 1.3.1 (Debian 12's libpappl1 1.3.1-2) has no way to replace a
// built-in device scheme, and its two built-in schemes that matter here
// are unsafe in a server that runs as root: its file: scheme writes
// wherever root can (appending to an existing file named as the device, or
// creating one named after the job's name, mode 0644, in a directory), and
// its socket: scheme loops on a blocking write() with no time limit, so a
// printer that stops reading blocks the job and its cancel for good.
//
// How: this file defines papplDeviceOpen and papplDeviceIsSupported in the
// executable. libpappl.so.1 calls both through its PLT, so with the
// executable exporting them (-Wl,--export-dynamic-symbol, see
// CMakeLists.txt) these definitions replace PAPPL's for the whole process,
// PAPPL's own calls included; PAPPL's originals are reached through
// dlsym(RTLD_NEXT). papplDeviceOpen sends file: and socket: URIs, checked,
// to schemes of vxprinter's own registered under private names (which are
// refused when a URI names them), and everything else (usb, dnssd, snmp)
// to PAPPL's. papplDeviceIsSupported, which PAPPL asks when a printer is
// created over IPP, applies the same checks. ConfigureDevices makes sure
// that the replacement is in effect and the server refuses to start when
// it is not (a static library member is linked only when referenced: that
// call also brings this file into the program).
#include "device_schemes.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <cctype>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "file_device.h"
#include "file_device_path.h"
#include "guarded_device.h"
#include "socket_device.h"

namespace {

using OpenFunction = pappl_device_t* (*)(const char*, const char*, pappl_deverror_cb_t, void*);
using SupportedFunction = bool (*)(const char*);

constexpr char kFileScheme[] = "x-vxprinter-file";
constexpr char kSocketScheme[] = "x-vxprinter-socket";

DeviceSettings g_settings;  // set once, before any device opens
pappl_system_t* g_system = nullptr;

OpenFunction PapplOpen() {
  static const OpenFunction pOpen =
      reinterpret_cast<OpenFunction>(dlsym(RTLD_NEXT, "papplDeviceOpen"));
  return pOpen;
}

SupportedFunction PapplIsSupported() {
  static const SupportedFunction pSupported =
      reinterpret_cast<SupportedFunction>(dlsym(RTLD_NEXT, "papplDeviceIsSupported"));
  return pSupported;
}

// The URI's scheme in lower case ("" when it has none).
std::string SchemeOf(const char* pszUri) {
  const char* pszColon = pszUri != nullptr ? std::strchr(pszUri, ':') : nullptr;
  if (pszColon == nullptr) return "";
  std::string strScheme(pszUri, pszColon);
  for (char& c : strScheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return strScheme;
}

// The private scheme that takes the URI's scheme; nullptr for PAPPL's.
const char* PrivateSchemeFor(const std::string& strScheme) {
  if (strScheme == "file") return kFileScheme;
  if (strScheme == "socket") return kSocketScheme;
  return nullptr;
}

bool IsPrivateScheme(const std::string& strScheme) {
  return strScheme == kFileScheme || strScheme == kSocketScheme;
}

// A private URI as the user gave it: "x-vxprinter-file:..." is "file:...".
std::string PublicUri(const char* pszPrivateUri, const char* pszPublicScheme) {
  const char* pszColon = std::strchr(pszPrivateUri, ':');
  return std::string(pszPublicScheme) + (pszColon != nullptr ? pszColon : ":");
}

bool OpenFile(pappl_device_t* device, const char* device_uri, const char*) {
  auto pDevice =
      std::make_shared<FileDevice>(g_settings.strFileDirectory, PublicUri(device_uri, "file"));
  // A refused device opens all the same: it takes no byte, and the job
  // that uses it fails at once saying why (PAPPL would keep trying to open
  // it otherwise).
  if (!pDevice->Refusal().empty()) papplDeviceError(device, "%s", pDevice->Refusal().c_str());
  AttachGuardedDevice(device, std::move(pDevice));
  return true;
}

bool OpenSocket(pappl_device_t* device, const char* device_uri, const char*) {
  std::string strHost;
  int nPort = 0;
  std::string strWhy;
  if (!ParseSocketUri(PublicUri(device_uri, "socket"), &strHost, &nPort, &strWhy)) {
    papplDeviceError(device, "%s", strWhy.c_str());
    return false;
  }
  auto pDevice = std::make_shared<SocketDevice>(strHost, nPort, g_settings.nTimeoutSeconds);
  if (!pDevice->Connect(&strWhy)) {
    papplDeviceError(device, "%s", strWhy.c_str());
    return false;
  }
  AttachGuardedDevice(device, std::move(pDevice));
  return true;
}

void CloseGuarded(pappl_device_t* device) {
  ReleaseGuardedDevice(device);
}

ssize_t WriteGuarded(pappl_device_t* device, const void* buffer, size_t bytes) {
  GuardedDevice* pDevice = static_cast<GuardedDevice*>(papplDeviceGetData(device));
  return pDevice != nullptr ? pDevice->Write(buffer, bytes) : -1;
}

// Adds the private schemes once PAPPL has its built-in ones: PAPPL adds
// those only while its scheme list is empty, and ignores a scheme added
// under a name it has.
void RegisterSchemes() {
  static std::once_flag once;
  std::call_once(once, [] {
    papplDeviceList(static_cast<pappl_devtype_t>(0), nullptr, nullptr, nullptr, nullptr);
    papplDeviceAddScheme(kFileScheme, PAPPL_DEVTYPE_CUSTOM_LOCAL, nullptr, OpenFile, CloseGuarded,
                         nullptr, WriteGuarded, nullptr, nullptr);
    papplDeviceAddScheme(kSocketScheme, PAPPL_DEVTYPE_CUSTOM_NETWORK, nullptr, OpenSocket,
                         CloseGuarded, nullptr, WriteGuarded, nullptr, nullptr);
  });
}

void Refuse(pappl_deverror_cb_t err_cb, void* err_data, const std::string& strWhy) {
  if (err_cb != nullptr) err_cb(strWhy.c_str(), err_data);
}

}  // namespace

// Replaces PAPPL's papplDeviceOpen (see the top of the file).
extern "C" pappl_device_t* papplDeviceOpen(const char* device_uri, const char* name,
                                           pappl_deverror_cb_t err_cb, void* err_data) {
  const OpenFunction pOpen = PapplOpen();
  if (pOpen == nullptr || device_uri == nullptr) return nullptr;
  const std::string strScheme = SchemeOf(device_uri);
  if (IsPrivateScheme(strScheme)) {
    Refuse(err_cb, err_data, "Unsupported device URI scheme '" + strScheme + "'.");
    return nullptr;
  }
  const char* pszPrivate = PrivateSchemeFor(strScheme);
  if (pszPrivate == nullptr) return pOpen(device_uri, name, err_cb, err_data);
  const std::string strRouted = pszPrivate + std::string(std::strchr(device_uri, ':'));
  return pOpen(strRouted.c_str(), name, err_cb, err_data);
}

// Replaces PAPPL's papplDeviceIsSupported: a printer's file: or socket:
// URI passes the checks its device would make when opened.
extern "C" bool papplDeviceIsSupported(const char* uri) {
  const SupportedFunction pSupported = PapplIsSupported();
  if (pSupported == nullptr || uri == nullptr) return false;
  const std::string strScheme = SchemeOf(uri);
  std::string strWhy;
  bool bSupported = true;
  if (IsPrivateScheme(strScheme)) {
    strWhy = "unsupported scheme";
    bSupported = false;
  } else if (strScheme == "file") {
    bSupported = CheckFileDeviceUri(g_settings.strFileDirectory, uri, &strWhy);
  } else if (strScheme == "socket") {
    std::string strHost;
    int nPort = 0;
    bSupported = ParseSocketUri(uri, &strHost, &nPort, &strWhy);
  } else {
    return pSupported(uri);
  }
  if (!bSupported && g_system != nullptr) {
    papplLog(g_system, PAPPL_LOGLEVEL_ERROR, "Refused the device URI %s: %s", uri, strWhy.c_str());
  }
  return bSupported;
}

bool ConfigureDevices(pappl_system_t* system, const DeviceSettings& settings,
                      std::string* pstrWhy) {
  const OpenFunction pOurs = &papplDeviceOpen;
  const SupportedFunction pOursSupported = &papplDeviceIsSupported;
  if (dlsym(RTLD_DEFAULT, "papplDeviceOpen") != reinterpret_cast<void*>(pOurs) ||
      dlsym(RTLD_DEFAULT, "papplDeviceIsSupported") != reinterpret_cast<void*>(pOursSupported) ||
      PapplOpen() == nullptr || PapplOpen() == pOurs || PapplIsSupported() == nullptr ||
      PapplIsSupported() == pOursSupported) {
    *pstrWhy =
        "the device layer does not replace PAPPL's papplDeviceOpen (is the program linked "
        "with --export-dynamic-symbol=papplDeviceOpen?)";
    return false;
  }
  if (!settings.strFileDirectory.empty()) {
    std::vector<std::string> components;
    struct stat stInfo;
    if (!SplitAbsolutePath(settings.strFileDirectory, &components, pstrWhy)) return false;
    if (stat(settings.strFileDirectory.c_str(), &stInfo) != 0 || !S_ISDIR(stInfo.st_mode)) {
      *pstrWhy = "file-device-directory " + settings.strFileDirectory + " is not a directory";
      return false;
    }
  }
  g_settings = settings;
  g_system = system;
  RegisterSchemes();
  return true;
}

const DeviceSettings& CurrentDeviceSettings() {
  return g_settings;
}
