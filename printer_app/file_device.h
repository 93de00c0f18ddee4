// vxprinter's file: device. A file: URI names a directory: the file device
// directory itself or one below it (file_device_path.h); every job gets a
// new file of its own there, "job-<job id>-<6 random characters>.<ext>"
// (ext from "?ext=", "prn" by default), mode 0600, created with O_EXCL and
// O_NOFOLLOW, so that nothing is appended to and no symbolic link is
// followed. The job writes it as ".vxprinter-<job id>-<random>.part",
// locked (flock) while it is written, and it takes its name when the job's
// output ends; after a crash only such a part file is left, which the next
// start removes (RemoveAbandonedOutput). A URI naming anything else (a
// regular file, a device node, a missing path) is refused, as are all of
// them when no file device directory was named.
#pragma once

#include <string>

#include "descriptor.h"
#include "guarded_device.h"

class FileDevice : public GuardedDevice {
 public:
  // The device of a file: URI. strAllowed: the file device directory (""
  // when file: devices are off). A refused URI makes a device that writes
  // nothing: BeginJob fails with Refusal().
  FileDevice(const std::string& strAllowed, const std::string& strUri);
  ~FileDevice() override;

  // Why the URI is refused; empty when it is not.
  const std::string& Refusal() const { return m_strRefusal; }

  void EndJob() override;
  ssize_t Write(const void* pData, size_t nBytes) override;

 protected:
  bool Begin(int nJob, std::string* pstrWhy) override;

 private:
  bool CreatePartFile();

  std::string m_strUri;
  std::string m_strRefusal;
  Descriptor m_directory;      // where the files go
  std::string m_strExtension;  // of the finished files
  int m_nJob = 0;
  Descriptor m_file;        // the job's part file, locked; invalid until the first write
  std::string m_strUnique;  // its random part
};

// Checks a file: URI as FileDevice does; false with the reason in *pstrWhy.
bool CheckFileDeviceUri(const std::string& strAllowed, const std::string& strUri,
                        std::string* pstrWhy);

// Removes the part files that no process holds (left by a crash) from the
// directory of a file: URI that passes the check. Their number; 0 for a
// refused URI.
int RemoveAbandonedOutput(const std::string& strAllowed, const std::string& strUri);
