// Creates the PAPPL system: options, drivers, the document filters in turn
// and the document check, the access policy, the job order's self-check,
// listeners and the state file.
#include "system_setup.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "access_gate.h"
#include "app_context.h"
#include "crash_recovery.h"
#include "device_schemes.h"
#include "document_check.h"
#include "document_filter.h"
#include "image_filter_override.h"
#include "job_events.h"
#include "job_id_mark.h"
#include "job_log.h"
#include "job_order.h"
#include "local_socket.h"
#include "log_detail.h"
#include "pappl_overrides.h"
#include "pappl_workarounds.h"
#include "printer_driver.h"
#include "state_file.h"
#include "submit_command.h"
#include "web_branding.h"
#include "web_overrides.h"

namespace {

constexpr char kProgramName[] = "vxprinter";

// Where PAPPL would keep a file of this program: the system's directory for
// root, else the user's configuration directory, else the temporary one.
std::string DefaultPath(const char* pszRootDir, const char* pszSuffix) {
  if (getuid() == 0) return std::string(pszRootDir) + "/" + kProgramName + pszSuffix;
  const char* pszConfig = std::getenv("XDG_CONFIG_HOME");
  const char* pszHome = std::getenv("HOME");
  if (pszConfig != nullptr && pszConfig[0] == '/')
    return std::string(pszConfig) + "/" + kProgramName + pszSuffix;
  if (pszHome != nullptr && pszHome[0] == '/') {
    const std::string strDir = std::string(pszHome) + "/.config";
    mkdir(strDir.c_str(), 0700);
    return strDir + "/" + kProgramName + pszSuffix;
  }
  return std::string(papplGetTempDir()) + "/" + kProgramName + std::to_string(getuid()) + pszSuffix;
}

bool SaveState(pappl_system_t* system, void* data) {
  const AppContext* pContext = static_cast<const AppContext*>(data);
  return SaveStateFile(system, pContext->options.strStateFile);
}

// The driver for a device's IEEE 1284 ID: the model it names.
const char* MatchDevice(const char*, const char*, const char* device_id, void* data) {
  const AppContext* pContext = static_cast<const AppContext*>(data);
  if (device_id == nullptr) return nullptr;
  for (const ModelDriver& driver : pContext->drivers) {
    const std::string strModel = "MDL:" + driver.offer.strModel + ";";
    if (std::strstr(device_id, strModel.c_str()) != nullptr) return driver.strName.c_str();
  }
  return nullptr;
}

// PAPPL's printer creation callback: supplies, the job-id mark.
void CreatePrinter(pappl_printer_t* printer, void* data) {
  SetUpNewPrinter(printer, data);
  const AppContext* pContext = static_cast<const AppContext*>(data);
  if (pContext->pJobIds != nullptr) ApplyJobIdMark(printer, *pContext->pJobIds);
  AdvertiseNewPrinter(printer);
}

// A PDF, JPEG or PNG document (its turn is the job order's: job_order.h).
bool PrintDocumentInTurn(pappl_job_t* job, pappl_device_t* device, void* data) {
  return PrintRenderedDocument(job, device, data);
}

void NoteEvent(pappl_system_t* system, pappl_printer_t* printer, pappl_job_t* job,
               pappl_event_t event, void* data) {
  const AppContext* pContext = static_cast<const AppContext*>(data);
  NoteJobEvent();
  // The id is kept before the client that made the job learns it.
  if (event == PAPPL_EVENT_JOB_CREATED && pContext->pJobIds != nullptr && printer != nullptr &&
      job != nullptr &&
      !pContext->pJobIds->Note(papplPrinterGetID(printer), papplJobGetID(job))) {
    papplLog(system, PAPPL_LOGLEVEL_ERROR, "Cannot keep the job id %d in the spool directory",
             papplJobGetID(job));
  }
}

// The authorization callback. With one installed PAPPL's web pages ask
// papplClientIsAuthorized, whose decision (like every other) the access gate
// takes over (pappl_overrides.cpp); this callback decides the same way.
http_status_t AuthorizeRequest(pappl_client_t* client, const char*, gid_t, void*) {
  return AuthorizeClient(client);
}

// Who may do what (access_gate.h); the callback makes PAPPL ask for its
// web pages too.
void InstallAccessCheck(pappl_system_t* system, AppContext* pContext) {
  const ServerOptions& settings = pContext->options;
  ConfigureAccess({settings.strAdminGroup, settings.strAuthService, settings.strListenHostname});
  papplSystemSetAuthCallback(system, "Basic", AuthorizeRequest, pContext);
}

std::vector<std::pair<std::string, std::string>> OptionPairs(int nOptions,
                                                             cups_option_t* pOptions) {
  std::vector<std::pair<std::string, std::string>> pairs;
  for (int i = 0; i < nOptions; ++i) pairs.emplace_back(pOptions[i].name, pOptions[i].value);
  return pairs;
}

// What the server needs before it listens: its device layer, a private
// state file, the job-id mark. False after a message on standard error.
bool StartServerParts(pappl_system_t* system, AppContext* pContext) {
  const ServerOptions& settings = pContext->options;
  std::string strWhy;
  if (!ConfigureDevices(system, {settings.strFileDeviceDirectory, settings.nDeviceTimeout},
                        &strWhy) ||
      !PrepareStateFile(settings.strStateFile, &strWhy) || !WebOverridesActive(&strWhy)) {
    std::fprintf(stderr, "%s: %s\n", kProgramName, strWhy.c_str());
    return false;
  }
  // Job threads may still note ids while the process ends: never destroyed.
  pContext->pJobIds = new JobIdMark(settings.strSpoolDirectory + "/job-ids");
  pContext->pJobIds->Load();
  return true;
}

// Listens on the server's port (unless it is a private server, which has
// only its local socket) and claims its local socket, which PAPPL's main
// loop listens on next. False after a message on standard error.
bool ListenAndClaimSocket(pappl_system_t* system, const ServerOptions& settings, bool bPrivate) {
  const char* pszHost = settings.strListenHostname.c_str();
  std::string strWhy;
  if (!bPrivate && settings.nPort != 0 && !PortIsFree(pszHost, settings.nPort, &strWhy)) {
    std::fprintf(stderr, "%s: cannot listen on port %d: %s\n", kProgramName, settings.nPort,
                 strWhy.c_str());
    return false;
  }
  if (!bPrivate && !papplSystemAddListeners(system, pszHost)) {
    std::fprintf(stderr, "%s: cannot listen on %s\n", kProgramName, pszHost);
    return false;
  }
  const int nPort = bPrivate ? (settings.nPort != 0 ? settings.nPort : kDefaultServerPort)
                             : papplSystemGetHostPort(system);
  const std::string strSocket =
      settings.strLocalSocket.empty() ? LocalSocketPath(getuid(), nPort) : settings.strLocalSocket;
  if (ClaimLocalSocket(strSocket, &strWhy) != SocketClaim::kFree) {
    std::fprintf(stderr, "%s: %s\n", kProgramName, strWhy.c_str());
    return false;
  }
  UseLocalSocket(strSocket);
  if (!bPrivate) {
    papplLog(system, PAPPL_LOGLEVEL_INFO, "Listening on %s port %d and the local socket %s",
             pszHost, nPort, strSocket.c_str());
  }
  return true;
}

}  // namespace

bool IsLoopbackName(const char* pszName) {
  if (pszName == nullptr) return false;
  return std::strcmp(pszName, "localhost") == 0 || std::strncmp(pszName, "127.", 4) == 0 ||
         std::strcmp(pszName, "::1") == 0 || std::strcmp(pszName, "[::1]") == 0;
}

pappl_system_t* CreateSystem(int num_options, cups_option_t* options, void* data) {
  AppContext* pContext = static_cast<AppContext*>(data);
  ServerOptions& settings = pContext->options;
  std::string strError;
  if (!PapplOverridesActive(&strError) || !JobOrderActive(&strError) ||
      !SubmitCommandActive(&strError) || !WorkaroundsActive(&strError) ||
      !LocalSocketActive(&strError) ||
      !ParseServerOptions(OptionPairs(num_options, options), &settings, &strError)) {
    std::fprintf(stderr, "%s: %s\n", kProgramName, strError.c_str());
    return nullptr;
  }
  LoadModelDrivers(pContext);
  if (pContext->drivers.empty()) {
    std::fprintf(stderr, "%s: no printer model in %s\n", kProgramName,
                 settings.strModelDirectory.c_str());
    return nullptr;
  }
  if (settings.strSpoolDirectory.empty()) {
    settings.strSpoolDirectory = DefaultPath("/var/spool", ".d");
  }
  mkdir(settings.strSpoolDirectory.c_str(), 0700);
  if (settings.strStateFile.empty()) settings.strStateFile = DefaultPath("/var/lib", ".state");

  // Never PAPPL_SOPTIONS_WEB_SECURITY: its password page accepts any
  // password in this PAPPL version.
  // A server only this host can reach needs no TLS; without it the printer
  // URIs it reports match its uri-security-supported.
  pappl_soptions_t soptions = PAPPL_SOPTIONS_MULTI_QUEUE | PAPPL_SOPTIONS_WEB_INTERFACE;
  if (IsLoopbackName(settings.strListenHostname.c_str())) soptions |= PAPPL_SOPTIONS_NO_TLS;
  ConfigureWorkarounds((soptions & PAPPL_SOPTIONS_NO_TLS) != 0);
  // PAPPL registers its own image filters while it creates the system.
  ReplaceImageFilters(PrintDocumentInTurn, pContext);
  pappl_system_t* system = papplSystemCreate(
      soptions, kProgramName, settings.nPort, "_print,_universal",
      settings.strSpoolDirectory.c_str(),
      settings.strLogFile.empty() ? nullptr : settings.strLogFile.c_str(),
      PapplLogLevel(settings.strLogLevel),
      settings.strAuthService.empty() ? nullptr : settings.strAuthService.c_str(), false);
  if (system == nullptr) return nullptr;
  // A server only this host reaches is "localhost" in what PAPPL reports
  // and logs from now on, not the host's network name.
  if (soptions & PAPPL_SOPTIONS_NO_TLS) papplSystemSetHostName(system, "localhost");
  // Documents are checked and images rendered under limits, or nothing runs.
  if (!ImageFiltersReplaced() || !DocumentCheckIsActive()) {
    papplSystemDelete(system);
    return nullptr;
  }
  if (!JobLinesNamePrinters()) {
    papplLog(system, PAPPL_LOGLEVEL_WARN, "Job lines do not name their printer");
  }
  papplSystemSetMIMECallback(system, DetectDocumentFormat, nullptr);
  if (!settings.strAdminGroup.empty())
    papplSystemSetAdminGroup(system, settings.strAdminGroup.c_str());
  SetUpWebBranding(system);
  papplSystemSetPrinterDrivers(system, static_cast<int>(pContext->driverTable.size()),
                               pContext->driverTable.data(), MatchDevice, CreatePrinter,
                               FillDriverData, pContext);
  // Before any printer exists: document-format-supported is made then.
  papplSystemAddMIMEFilter(system, "application/pdf", "image/pwg-raster", PrintDocumentInTurn,
                           pContext);
  if (!pContext->bServer) return system;
  if (!StartServerParts(system, pContext)) {
    papplSystemDelete(system);
    return nullptr;
  }

  if (!ListenAndClaimSocket(system, settings,
                            cupsGetOption("private-server", num_options, options) != nullptr)) {
    papplSystemDelete(system);
    return nullptr;
  }
  InstallAccessCheck(system, pContext);
  papplSystemSetEventCallback(system, NoteEvent, pContext);
  std::string strWhy;
  if (!RecoverAndLoadState(system, settings.strStateFile, settings.strSpoolDirectory,
                           settings.strFileDeviceDirectory, *pContext->pJobIds, &strWhy)) {
    papplLog(system, PAPPL_LOGLEVEL_ERROR, "%s", strWhy.c_str());
  }
  papplSystemSetSaveCallback(system, SaveState, pContext);
  return system;
}
