// The shared part of vxprinter's devices, and the table that finds them by
// PAPPL's device handle (PAPPL's handle may also belong to a usb device,
// which is not in it).
#include "guarded_device.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>
#include <map>
#include <utility>

namespace {

// The table holds a shared_ptr for each handle. A caller that has found a device keeps it alive
// even after ReleaseGuardedDevice has removed its entry.
std::mutex g_tableMutex;
std::map<pappl_device_t*, std::shared_ptr<GuardedDevice>> g_table;

// Copies the shared_ptr under the lock, so the caller uses the device after the lock is released.
// Returns null for a handle never attached, such as a usb device.
std::shared_ptr<GuardedDevice> FindGuardedDevice(pappl_device_t* pHandle) {
  std::lock_guard<std::mutex> lock(g_tableMutex);
  auto it = g_table.find(pHandle);
  return it == g_table.end() ? nullptr : it->second;
}

}  // namespace

// The eventfd is non-blocking so BeginJob's draining read returns as soon as the counter is zero.
GuardedDevice::GuardedDevice() : m_wake(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

bool GuardedDevice::BeginJob(int nJob, std::string* pstrWhy) {
  uint64_t nCount = 0;
  // Reads away any count left by the previous job's Cancel, so WakeFd is not readable when the new
  // job starts. The loop ends when the empty non-blocking read fails.
  while (read(m_wake.Get(), &nCount, sizeof nCount) > 0) {
  }
  m_bCancelled = false;
  // The failure is cleared before Begin, and a refusal from Begin becomes the job's Failure as
  // well.
  SetFailure("");
  if (Begin(nJob, pstrWhy)) return true;
  SetFailure(*pstrWhy);
  return false;
}

void GuardedDevice::Cancel() {
  m_bCancelled = true;
  const uint64_t nOne = 1;
  // Adds 1 to the eventfd counter, which makes WakeFd readable for a write that waits on it.
  [[maybe_unused]] const ssize_t nWritten = write(m_wake.Get(), &nOne, sizeof nOne);
}

std::string GuardedDevice::Failure() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_strFailure;
}

void GuardedDevice::SetFailure(const std::string& strWhy) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_strFailure = strWhy;
}

void AttachGuardedDevice(pappl_device_t* pHandle, std::shared_ptr<GuardedDevice> pDevice) {
  pDevice->SetHandle(pHandle);
  papplDeviceSetData(pHandle, pDevice.get());
  std::lock_guard<std::mutex> lock(g_tableMutex);
  g_table[pHandle] = std::move(pDevice);
}

void ReleaseGuardedDevice(pappl_device_t* pHandle) {
  std::shared_ptr<GuardedDevice> pDevice;
  {
    std::lock_guard<std::mutex> lock(g_tableMutex);
    auto it = g_table.find(pHandle);
    if (it == g_table.end()) return;
    pDevice = std::move(it->second);
    g_table.erase(it);
  }
  // The entry leaves the table before EndJob, so no DeviceJob finds the device while its last job
  // is being ended.
  papplDeviceSetData(pHandle, nullptr);
  pDevice->EndJob();
}

bool DeviceJob::Begin(std::string* pstrWhy) {
  std::shared_ptr<GuardedDevice> pDevice = FindGuardedDevice(m_pHandle);
  // With no guarded device (usb), the job begins and m_bBegun stays false, so End does nothing.
  if (!pDevice) return true;
  m_bBegun = true;
  return pDevice->BeginJob(m_nJob, pstrWhy);
}

void DeviceJob::Cancel() {
  if (std::shared_ptr<GuardedDevice> pDevice = FindGuardedDevice(m_pHandle)) pDevice->Cancel();
}

std::string DeviceJob::Failure() const {
  std::shared_ptr<GuardedDevice> pDevice = FindGuardedDevice(m_pHandle);
  return pDevice ? pDevice->Failure() : "";
}

void DeviceJob::End() {
  if (!m_bBegun) return;
  m_bBegun = false;
  if (std::shared_ptr<GuardedDevice> pDevice = FindGuardedDevice(m_pHandle)) pDevice->EndJob();
}
