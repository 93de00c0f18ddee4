// The file: device: one new, private file per job inside the file device
// directory, written under a part name and put in place at the job's end.
#include "file_device.h"

#include <cups/cups.h>
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>  // renameat2
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "device_uri.h"
#include "file_device_path.h"

namespace {

// Part names start with "." and end in ".part", while finished names start with "job-". IsPartName
// can therefore pick out part files without ever matching a finished file made here.
constexpr char kPartPrefix[] = ".vxprinter-";
constexpr char kPartSuffix[] = ".part";
// An extension is 1 to 16 letters, digits, '-' or '_' (IsExtension). It can hold no '/' or '.', so
// the finished name stays a single entry in the directory.
constexpr size_t kExtensionMax = 16;
// How many random names CreatePartFile and EndJob each try, when the names they pick are taken,
// before they give up.
constexpr int kNameAttempts = 16;
// Each of the kUniqueLength characters is this alphabet's entry at a random byte modulo 62. For
// example, byte 200 gives 200 % 62 = 14, which is 'O'.
constexpr char kUniqueAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr size_t kUniqueLength = 6;

// The extension keeps "prn" when the URI has no "?ext=".
struct FileUri {
  std::string strPath;
  std::string strExtension = "prn";
};

bool IsExtension(const std::string& strText) {
  if (strText.empty() || strText.size() > kExtensionMax) return false;
  for (char c : strText) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-') return false;
  }
  return true;
}

// The decoded path and the extension of a file: URI; "?ext=" is the only
// option, and the URI names no host other than localhost.
bool ParseFileUri(const std::string& strUri, FileUri* pParsed, std::string* pstrWhy) {
  DeviceUriParts parts;
  if (!SplitDeviceUri(strUri, &parts, pstrWhy)) return false;
  // A URI with no host or with "localhost" passes. Any user or password part, or any other host,
  // is refused.
  if (!parts.strUserPass.empty() || (!parts.strHost.empty() && parts.strHost != "localhost")) {
    *pstrWhy = "a file: URI names no host";
    return false;
  }
  std::string strResource = parts.strResource;
  // The query is split off before the path is used. "/srv/out?ext=pdf" gives the path "/srv/out"
  // and the extension "pdf". Any other key, or "ext=" with nothing after it, fails.
  const size_t nQuery = strResource.find('?');
  if (nQuery != std::string::npos) {
    const std::string strQuery = strResource.substr(nQuery + 1);
    strResource.erase(nQuery);
    if (strQuery.rfind("ext=", 0) != 0 || !IsExtension(strQuery.substr(4))) {
      *pstrWhy = "the only option of a file: URI is ext= (letters, digits, - and _)";
      return false;
    }
    pParsed->strExtension = strQuery.substr(4);
  }
  pParsed->strPath = strResource;
  return true;
}

// The checked URI's directory, opened; false with the reason.
bool OpenUriDirectory(const std::string& strAllowed, const std::string& strUri, FileUri* pParsed,
                      Descriptor* pDirectory, std::string* pstrWhy) {
  // With no file device directory, every URI is refused before it is parsed.
  if (strAllowed.empty()) {
    *pstrWhy = "file: devices are off (no file-device-directory was given)";
    return false;
  }
  return ParseFileUri(strUri, pParsed, pstrWhy) &&
         OpenFileDeviceDirectory(strAllowed, pParsed->strPath, pDirectory, pstrWhy);
}

std::string RandomUnique() {
  unsigned char aBytes[kUniqueLength] = {};
  // getrandom must fill all kUniqueLength bytes. A failed or short read falls back to rand() for
  // all of them.
  if (getrandom(aBytes, sizeof aBytes, 0) != static_cast<ssize_t>(sizeof aBytes)) {
    // The file's O_EXCL creation still keeps names apart.
    for (size_t i = 0; i < kUniqueLength; ++i) aBytes[i] = static_cast<unsigned char>(rand());
  }
  std::string strUnique;
  for (unsigned char nByte : aBytes)
    strUnique += kUniqueAlphabet[nByte % (sizeof kUniqueAlphabet - 1)];
  return strUnique;
}

// For job 42 and unique "aB3xYz" this gives ".vxprinter-42-aB3xYz.part".
std::string PartName(int nJob, const std::string& strUnique) {
  return kPartPrefix + std::to_string(nJob) + "-" + strUnique + kPartSuffix;
}

std::string FinishedName(int nJob, const std::string& strUnique, const std::string& strExtension) {
  char szJob[16];
  // The job id is padded to nine digits, so job 42 with extension "prn" becomes
  // "job-000000042-aB3xYz.prn". The 16-byte buffer holds any int.
  std::snprintf(szJob, sizeof szJob, "%09d", nJob);
  return std::string("job-") + szJob + "-" + strUnique + "." + strExtension;
}

bool IsPartName(const std::string& strName) {
  // The sizeof values include the terminating NUL, hence the -1. The name must be longer than
  // prefix plus suffix, so ".vxprinter-.part" alone does not count.
  const size_t nPrefix = sizeof kPartPrefix - 1;
  const size_t nSuffix = sizeof kPartSuffix - 1;
  return strName.size() > nPrefix + nSuffix && strName.compare(0, nPrefix, kPartPrefix) == 0 &&
         strName.compare(strName.size() - nSuffix, nSuffix, kPartSuffix) == 0;
}

}  // namespace

bool CheckFileDeviceUri(const std::string& strAllowed, const std::string& strUri,
                        std::string* pstrWhy) {
  // Runs the same parse and directory walk as the FileDevice constructor, then keeps nothing.
  FileUri parsed;
  Descriptor directory;
  return OpenUriDirectory(strAllowed, strUri, &parsed, &directory, pstrWhy);
}

FileDevice::FileDevice(const std::string& strAllowed, const std::string& strUri)
    : m_strUri(strUri) {
  FileUri parsed;
  std::string strWhy;
  // A refused URI leaves m_strRefusal set, and m_directory stays unopened. Begin and Write then
  // fail at once.
  if (!OpenUriDirectory(strAllowed, strUri, &parsed, &m_directory, &strWhy)) {
    m_strRefusal = "The device " + strUri + " is refused: " + strWhy;
    return;
  }
  m_strExtension = parsed.strExtension;
}

FileDevice::~FileDevice() {
  EndJob();
}

bool FileDevice::Begin(int nJob, std::string* pstrWhy) {
  if (!m_strRefusal.empty()) {
    *pstrWhy = m_strRefusal;
    return false;
  }
  // Ends any unfinished earlier job before m_nJob changes. EndJob rebuilds the part name from the
  // old job id, so it would find the wrong name if m_nJob were set first.
  EndJob();
  m_nJob = nJob;
  return true;
}

bool FileDevice::CreatePartFile() {
  for (int nAttempt = 0; nAttempt < kNameAttempts; ++nAttempt) {
    // m_strUnique is set before each try, so after a successful open it holds the unique part that
    // EndJob rebuilds the part name from.
    m_strUnique = RandomUnique();
    const std::string strName = PartName(m_nJob, m_strUnique);
    Descriptor file(openat(m_directory.Get(), strName.c_str(),
                           O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    // EEXIST only means the random name is taken, so another name is tried. Any other error ends
    // the job's output.
    if (!file.Valid() && errno == EEXIST) continue;
    // fchmod sets 0600 whatever the umask left. The exclusive flock is what RemoveAbandonedOutput
    // tests to leave a file that is being written.
    if (!file.Valid() || fchmod(file.Get(), 0600) != 0 || flock(file.Get(), LOCK_EX) != 0) {
      const char* pszWhy = std::strerror(errno);
      papplDeviceError(Handle(), "Cannot create a file for %s: %s", m_strUri.c_str(), pszWhy);
      SetFailure(std::string("Cannot create the job file: ") + pszWhy);
      return false;
    }
    m_file = std::move(file);
    return true;
  }
  papplDeviceError(Handle(), "Cannot find a free file name for %s", m_strUri.c_str());
  return false;
}

ssize_t FileDevice::Write(const void* pData, size_t nBytes) {
  if (!m_strRefusal.empty()) return -1;
  // The part file is created on the first write. A job that writes nothing leaves no file, because
  // EndJob returns at once when m_file is invalid.
  if (!m_file.Valid() && !CreatePartFile()) return -1;
  const char* pNext = static_cast<const char*>(pData);
  size_t nLeft = nBytes;
  // write may take fewer bytes than asked, so the loop goes on from where it stopped. EINTR is
  // retried. A return of zero counts as failure, so the loop cannot spin without progress.
  while (nLeft > 0) {
    const ssize_t nWritten = write(m_file.Get(), pNext, nLeft);
    if (nWritten < 0 && errno == EINTR) continue;
    if (nWritten <= 0) {
      const char* pszWhy = nWritten < 0 ? std::strerror(errno) : "nothing written";
      papplDeviceError(Handle(), "Cannot write to %s: %s", m_strUri.c_str(), pszWhy);
      SetFailure(std::string("Cannot write the job file: ") + pszWhy);
      return -1;
    }
    pNext += nWritten;
    nLeft -= static_cast<size_t>(nWritten);
  }
  return static_cast<ssize_t>(nBytes);
}

// Puts the part file in place under its finished name (a new random part
// when that name is taken; never over an existing file).
void FileDevice::EndJob() {
  if (!m_file.Valid()) return;
  // Rebuilt from m_nJob and m_strUnique, which still hold this job's values.
  const std::string strPart = PartName(m_nJob, m_strUnique);
  // A failed close is reported as the job's failure, but the part file is still given its finished
  // name below.
  if (!m_file.Close()) {
    const char* pszWhy = std::strerror(errno);
    papplDeviceError(Handle(), "Cannot write to %s: %s", m_strUri.c_str(), pszWhy);
    SetFailure(std::string("Cannot write the job file: ") + pszWhy);
  }
  std::string strUnique = m_strUnique;
  // RENAME_NOREPLACE fails with EEXIST instead of overwriting. Each retry draws a new unique part,
  // e.g. "job-000000042-aB3xYz.prn" taken gives "job-000000042-Q9kLmP.prn". The part file keeps
  // its own name throughout. Any other error stops the loop.
  for (int nAttempt = 0; nAttempt < kNameAttempts; ++nAttempt) {
    const std::string strFinished = FinishedName(m_nJob, strUnique, m_strExtension);
    if (renameat2(m_directory.Get(), strPart.c_str(), m_directory.Get(), strFinished.c_str(),
                  RENAME_NOREPLACE) == 0) {
      return;
    }
    if (errno != EEXIST) break;
    strUnique = RandomUnique();
  }
  // Reached after an error other than EEXIST or after kNameAttempts taken names. The output then
  // stays under its part name.
  papplDeviceError(Handle(), "Cannot name the file of job %d in %s: %s", m_nJob, m_strUri.c_str(),
                   std::strerror(errno));
}

int RemoveAbandonedOutput(const std::string& strAllowed, const std::string& strUri) {
  FileUri parsed;
  Descriptor directory;
  std::string strWhy;
  if (!OpenUriDirectory(strAllowed, strUri, &parsed, &directory, &strWhy)) return 0;
  // fdopendir takes over the descriptor it is given and closedir closes it, so it gets a
  // duplicate. directory stays open for openat and unlinkat. If dup fails, fdopendir fails too and
  // 0 is returned.
  std::unique_ptr<DIR, int (*)(DIR*)> pDir(fdopendir(dup(directory.Get())), closedir);
  if (!pDir) return 0;
  int nRemoved = 0;
  while (const dirent* pEntry = readdir(pDir.get())) {
    if (!IsPartName(pEntry->d_name)) continue;
    // O_NONBLOCK keeps the open of a FIFO with a part-like name from blocking. O_NOFOLLOW refuses
    // a symbolic link, and S_ISREG then skips anything but a regular file.
    Descriptor part(
        openat(directory.Get(), pEntry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat stInfo;
    // A part file some process still writes is locked.
    if (part.Valid() && fstat(part.Get(), &stInfo) == 0 && S_ISREG(stInfo.st_mode) &&
        flock(part.Get(), LOCK_EX | LOCK_NB) == 0 &&
        unlinkat(directory.Get(), pEntry->d_name, 0) == 0) {
      ++nRemoved;
    }
  }
  return nRemoved;
}
