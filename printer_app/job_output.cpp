// One job's printer job: its settings file made with the settings tool,
// pwgfilter fed with pages, its output copied to the device, its cancel
// passed on, its end checked.
#include "job_output.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "app_context.h"
#include "crash_recovery.h"
#include "job_events.h"
#include "job_settings_file.h"
#include "log_detail.h"
#include "page_pump.h"
#include "raster_filter_command.h"
#include "write_all.h"

namespace {

// The longest the cancel watch goes without asking PAPPL whether the job
// is cancelled. PAPPL's event for papplJobCancel wakes it at once
// (job_events.h); papplPrinterCancelAllJobs (a printer deleted) cancels
// its printing job without an event, and only this look sees that.
constexpr auto kCancelLookInterval = std::chrono::milliseconds(500);
constexpr size_t kCopyBufferSize = 1 << 16;

}  // namespace

JobOutput::JobOutput(pappl_job_t* pJob, pappl_device_t* pDevice, const AppContext& context,
                     const ModelDriver& driver)
    : m_pJob(pJob),
      m_pDevice(pDevice),
      m_context(context),
      m_driver(driver),
      m_deviceJob(pDevice, papplJobGetID(pJob)) {}

JobOutput::~JobOutput() {
  m_filter.CloseInput();
  m_filter.Stop();  // at once when Finish has reaped pwgfilter already
  StopWatch();
  if (m_forwarder.joinable()) m_forwarder.join();
}

std::string JobOutput::DeviceFailure() const {
  const std::string strDevice = m_deviceJob.Failure();
  return strDevice.empty() ? "Cannot write to the printer" : strDevice;
}

void JobOutput::Report(pappl_loglevel_t level, const std::string& strText) {
  if (level == PAPPL_LOGLEVEL_DEBUG) {
    LogJobDetail(m_pJob, WantsDetailLines(m_context.options.strLogLevel), strText);
  } else {
    papplLogJob(m_pJob, level, "%s", strText.c_str());
  }
}

void JobOutput::InputClosed(const std::string& strWhy) {
  if (m_strInputClosed.empty()) m_strInputClosed = strWhy;
}

void JobOutput::Fail(const std::string& strWhy) {
  if (!m_strFailure.empty()) return;
  // Once the device has failed, what fails after it (pwgfilter, whose
  // output is closed then) fails because of it.
  m_strFailure = m_bDeviceFailed ? DeviceFailure() : strWhy;
  papplJobSetMessage(m_pJob, "%s", m_strFailure.c_str());
  Report(PAPPL_LOGLEVEL_ERROR, m_strFailure);
}

bool JobOutput::Start(const StandardJobOptions& options) {
  std::string strWhy;
  if (!m_deviceJob.Begin(&strWhy)) {
    Fail(strWhy);
    return false;
  }
  // Named after the job, where the next start finds it should the server
  // end while the job prints.
  if (!m_directory.Create(JobDirectoriesOf(m_context.options.strSpoolDirectory),
                          JobDirectoryPrefix(papplPrinterGetID(papplJobGetPrinter(m_pJob)),
                                             papplJobGetID(m_pJob)))) {
    Fail("Cannot create the job's temporary directory");
    return false;
  }
  m_cancelWake.Reset(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
  if (m_cancelWake.Get() < 0) {
    Fail("Cannot create an event descriptor");
    return false;
  }
  if (!MakeSettings(options) || !StartFilter()) return false;
  m_white.assign(static_cast<size_t>(m_geometry.nWidth) * 3, 0xFF);
  m_watcher = std::thread(&JobOutput::WatchCancel, this);
  return true;
}

bool JobOutput::MakeSettings(const StandardJobOptions& options) {
  std::vector<SettingPair> pairs;
  std::string strError;
  if (!MapStandardJobOptions(options, m_driver.offer, &pairs, &strError)) {
    Fail(strError);
    return false;
  }
  for (const SettingPair& pair : pairs) {
    Report(PAPPL_LOGLEVEL_DEBUG, "setting " + pair.strSwitch + " " + pair.strValue);
  }
  m_strRcPath = m_directory.FilePath("settings");
  std::string strMessages;
  if (!WriteJobSettingsFile(m_context.Paths(), m_driver.offer.strModel, m_strRcPath, pairs,
                            &strMessages, &strError)) {
    if (!strMessages.empty()) Report(PAPPL_LOGLEVEL_DEBUG, "settings tool: " + strMessages);
    Fail(strError);
    return false;
  }
  if (!ReadJobGeometry(m_strRcPath, m_driver.offer, &m_geometry, &strError)) {
    Fail(strError);
    return false;
  }
  return true;
}

bool JobOutput::StartFilter() {
  Descriptor outputWrite;
  Descriptor messagesWrite;
  if (!MakePipe(&m_output, &outputWrite) || !MakePipe(&m_messages, &messagesWrite)) {
    Fail("Cannot create a pipe");
    return false;
  }
  const char* pszUser = papplJobGetUsername(m_pJob);
  const char* pszTitle = papplJobGetName(m_pJob);
  const RasterFilterCommand command =
      BuildRasterFilterCommand(m_driver.offer, m_strRcPath, m_directory.Path(),
                               pszUser ? pszUser : "", pszTitle ? pszTitle : "", "");
  pappl_devmetrics_t metrics;
  papplDeviceGetMetrics(m_pDevice, &metrics);
  m_nDeviceBytesAtStart = metrics.write_bytes;
  std::string strError;
  if (!m_filter.Start(m_context.strPwgfilter, command, outputWrite.Get(), messagesWrite.Get(),
                      &strError)) {
    Fail(strError);
    return false;
  }
  m_forwarder = std::thread(&JobOutput::ForwardOutput, this);
  return true;
}

// Copies pwgfilter's output to the device and its messages to the job's
// log, until pwgfilter closes both. After a failed device write the output
// is closed, so that pwgfilter stops at once.
void JobOutput::ForwardOutput() {
  std::vector<char> buffer(kCopyBufferSize);
  std::string strPartial;
  bool bOutputOpen = true;
  bool bMessagesOpen = true;
  while (bOutputOpen || bMessagesOpen) {
    pollfd aFds[2] = {{bOutputOpen ? m_output.Get() : -1, POLLIN, 0},
                      {bMessagesOpen ? m_messages.Get() : -1, POLLIN, 0}};
    if (poll(aFds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (bOutputOpen && (aFds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
      const ssize_t nRead = read(m_output.Get(), buffer.data(), buffer.size());
      if (nRead < 0 && errno == EINTR) continue;
      if (nRead < 0) {
        // Output that cannot be read cannot reach the printer whole.
        m_bDeviceFailed = true;
        bOutputOpen = false;
        m_output.Close();
      } else if (nRead == 0) {
        bOutputOpen = false;
        papplDeviceFlush(m_pDevice);  // the job's last bytes go out now
      } else if (papplDeviceWrite(m_pDevice, buffer.data(), static_cast<size_t>(nRead)) < 0) {
        m_bDeviceFailed = true;
        bOutputOpen = false;
        m_output.Close();
      } else {
        m_nBytesHanded += static_cast<size_t>(nRead);
        m_printed.Take(reinterpret_cast<const uint8_t*>(buffer.data()), static_cast<size_t>(nRead));
        ReportImpressions(false);
      }
    }
    if (bMessagesOpen && (aFds[1].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
      const ssize_t nRead = read(m_messages.Get(), buffer.data(), buffer.size());
      if (nRead < 0 && errno == EINTR) continue;
      if (nRead <= 0) {
        bMessagesOpen = false;
        continue;
      }
      strPartial.append(buffer.data(), static_cast<size_t>(nRead));
      for (size_t nEnd; (nEnd = strPartial.find('\n')) != std::string::npos;) {
        const std::string strLine = strPartial.substr(0, nEnd);
        strPartial.erase(0, nEnd + 1);
        if (strLine.rfind("ERROR: ", 0) == 0) {
          m_strFilterError = strLine.substr(7);
          Report(PAPPL_LOGLEVEL_ERROR, "pwgfilter: " + strLine);
        } else if (!strLine.empty()) {
          Report(PAPPL_LOGLEVEL_INFO, "pwgfilter: " + strLine);
        }
      }
    }
  }
}

// Raises the cancel flag and passes the request on as SIGTERM once PAPPL
// marks the job cancelled. Sleeps until PAPPL reports an event (or the
// safety-net look is due), not in short steps.
void JobOutput::WatchCancel() {
  JobEventBell& bell = JobEvents();
  uint64_t nSeen = bell.Count();
  while (!m_bStopWatch) {
    if (m_nCancel == 0 && papplJobIsCanceled(m_pJob)) {
      m_nCancel = 1;
      Report(PAPPL_LOGLEVEL_INFO, "Cancelling the printer job");
      m_filter.Signal(SIGTERM);
      m_deviceJob.Cancel();  // a write the printer does not take ends soon
      const uint64_t nOne = 1;
      [[maybe_unused]] const ssize_t nWritten = write(m_cancelWake.Get(), &nOne, sizeof nOne);
    }
    nSeen = bell.WaitPast(nSeen, kCancelLookInterval, [this] { return m_bStopWatch.load(); });
  }
}

void JobOutput::StopWatch() {
  m_bStopWatch = true;
  JobEvents().Ring();  // the watch sees its stop under the bell's lock
  if (m_watcher.joinable()) m_watcher.join();
}

bool JobOutput::WriteAll(const uint8_t* pData, size_t nLength) {
  if (m_nCancel != 0) return false;
  if (::WriteAll(m_filter.InputFd(), pData, nLength, &m_nCancel)) return true;
  if (m_nCancel == 0) InputClosed("pwgfilter stopped reading the pages");
  return false;
}

bool JobOutput::BeginPage() {
  if (m_bPageOpen && !EndPage()) return false;
  const std::string strHeader = PpmPageHeader(m_geometry.nWidth, m_geometry.nHeight);
  m_bPageOpen = true;
  m_nRowsWritten = 0;
  ++m_nPagesBegun;
  return WriteAll(reinterpret_cast<const uint8_t*>(strHeader.data()), strHeader.size());
}

bool JobOutput::WriteRow(const uint8_t* pRgb) {
  if (!m_bPageOpen || m_nRowsWritten >= m_geometry.nHeight) return true;
  ++m_nRowsWritten;
  return WriteAll(pRgb, m_white.size());
}

bool JobOutput::EndPage() {
  if (!m_bPageOpen) return true;
  while (m_nRowsWritten < m_geometry.nHeight) {
    if (!WriteRow(m_white.data())) return false;
  }
  m_bPageOpen = false;
  return true;
}

bool JobOutput::SendNewSheet() {
  if (m_bPageOpen && !EndPage()) return false;
  return WriteAll(reinterpret_cast<const uint8_t*>(kNewSheetMarker.data()), kNewSheetMarker.size());
}

bool JobOutput::Finish() {
  int nStatus = -1;
  if (!m_strFailure.empty() || m_nCancel != 0 || m_bPageOpen) {
    // A job cut off in a page: pwgfilter ends it in its cancelled form
    // instead of completing the page.
    nStatus = m_filter.Stop();
  } else {
    m_filter.CloseInput();
    nStatus = m_filter.WaitForEnd(&m_nCancel, m_cancelWake.Get());
  }
  m_filter.CloseInput();
  StopWatch();
  if (m_forwarder.joinable()) m_forwarder.join();
  papplDeviceFlush(m_pDevice);
  m_deviceJob.End();
  pappl_devmetrics_t metrics;
  papplDeviceGetMetrics(m_pDevice, &metrics);
  ReportImpressions(true);
  if (m_nCancel == 0 && papplJobIsCanceled(m_pJob)) m_nCancel = 1;
  if (m_nCancel != 0) {
    const std::string strFault = CancelledEndFault(nStatus, m_nPagesBegun);
    if (!strFault.empty()) {
      Report(PAPPL_LOGLEVEL_ERROR, strFault + " (" + RasterFilterEndText(nStatus) + ")");
    }
    Report(PAPPL_LOGLEVEL_INFO, "Job cancelled");
    return true;
  }
  if (!m_strFailure.empty()) return false;
  const std::string strWhy = FailureCause(nStatus, metrics.write_bytes - m_nDeviceBytesAtStart);
  if (strWhy.empty()) return true;
  Fail(strWhy);
  return false;
}

std::string JobOutput::FailureCause(int nStatus, size_t nDeviceBytes) const {
  // The device buffers small writes; a failed final flush shows in its
  // count. pwgfilter fails after a device failure too (its output is
  // closed then), so the device's reason comes first.
  if (m_bDeviceFailed || nDeviceBytes != m_nBytesHanded || !m_deviceJob.Failure().empty()) {
    return DeviceFailure();
  }
  if (nStatus == 0 && m_strInputClosed.empty()) return "";
  return "The printer job could not be made: " + FilterFailure(nStatus);
}

std::string JobOutput::FilterFailure(int nStatus) const {
  if (!m_strFilterError.empty()) return m_strFilterError;
  if (nStatus != 0) return RasterFilterEndText(nStatus);
  return m_strInputClosed;
}

// PAPPL counts a raster page when it begins to read it; the printer gets
// fewer (blank pages left out) or more (copies, white backs) than the
// document has.
void JobOutput::ReportImpressions(bool bExact) {
  pappl_devmetrics_t metrics;
  papplDeviceGetMetrics(m_pDevice, &metrics);
  const int nPrinted = m_printed.PagesWithin(metrics.write_bytes - m_nDeviceBytesAtStart);
  const int nAdd = nPrinted - papplJobGetImpressionsCompleted(m_pJob);
  if (nAdd > 0 || (bExact && nAdd != 0)) papplJobSetImpressionsCompleted(m_pJob, nAdd);
}
