// What vxprinter's own devices (file: and socket:, see device_schemes.h)
// share: each knows the job it prints for, can be told of that job's
// cancel while a write waits, and says why the job's output failed. A job
// reaches its device through a DeviceJob, found by PAPPL's device handle.
#pragma once

#include <pappl/pappl.h>
#include <sys/types.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "descriptor.h"

class GuardedDevice {
 public:
  GuardedDevice();
  virtual ~GuardedDevice() = default;
  GuardedDevice(const GuardedDevice&) = delete;
  GuardedDevice& operator=(const GuardedDevice&) = delete;

  // A job begins its output (job id nJob): the last job's cancel and
  // failure are forgotten. False with the reason in *pstrWhy when the
  // device cannot take the job.
  bool BeginJob(int nJob, std::string* pstrWhy);
  // The job's output is complete, or given up.
  virtual void EndJob() = 0;
  // Writes all nBytes; their count, or -1 (Failure says why when it can).
  virtual ssize_t Write(const void* pData, size_t nBytes) = 0;

  // The job was cancelled: a write that waits for the printer gives up
  // once the printer has taken nothing for kCancelGrace. Any thread.
  void Cancel();
  // Why the current job's output failed; empty when it did not, or when
  // there is nothing to add to "cannot write". Any thread.
  std::string Failure() const;

  // PAPPL's handle, for its error reports (papplDeviceError).
  void SetHandle(pappl_device_t* pHandle) { m_pHandle = pHandle; }

 protected:
  // How long a write goes on without progress once the job is cancelled.
  static constexpr int kCancelGraceMillis = 2000;

  // The scheme's part of BeginJob.
  virtual bool Begin(int nJob, std::string* pstrWhy) = 0;
  void SetFailure(const std::string& strWhy);
  bool Cancelled() const { return m_bCancelled; }
  // Readable once Cancel has been called for the current job.
  int WakeFd() const { return m_wake.Get(); }
  pappl_device_t* Handle() const { return m_pHandle; }

 private:
  pappl_device_t* m_pHandle = nullptr;
  Descriptor m_wake;  // eventfd
  std::atomic<bool> m_bCancelled{false};
  mutable std::mutex m_mutex;  // m_strFailure
  std::string m_strFailure;
};

// Makes pDevice the data of PAPPL's device handle and finds it by that
// handle until ReleaseGuardedDevice.
void AttachGuardedDevice(pappl_device_t* pHandle, std::shared_ptr<GuardedDevice> pDevice);
// The handle is being closed: its device ends its job and is let go.
void ReleaseGuardedDevice(pappl_device_t* pHandle);

// One job's hold on its device, from the job's start to its end (the
// destructor ends it). For a device of another scheme (usb) it does
// nothing and reports nothing.
class DeviceJob {
 public:
  DeviceJob(pappl_device_t* pHandle, int nJob) : m_pHandle(pHandle), m_nJob(nJob) {}
  ~DeviceJob() { End(); }
  DeviceJob(const DeviceJob&) = delete;
  DeviceJob& operator=(const DeviceJob&) = delete;

  // Begins the job on the device; false with the reason in *pstrWhy when
  // the device cannot take it (a refused file: device, a printer that
  // cannot be reached again).
  bool Begin(std::string* pstrWhy);
  void Cancel();
  std::string Failure() const;
  // Ends the job's output (a file: device puts its file in place). Once.
  void End();

 private:
  pappl_device_t* m_pHandle;
  int m_nJob;
  bool m_bBegun = false;
};
