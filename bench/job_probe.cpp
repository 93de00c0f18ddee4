// job_probe: runs one command, or a pipeline of commands, the way a print
// system runs a filter chain, and measures what a user waits for.
//
//   job_probe [--out FILE] [--err FILE] -- PROGRAM ARG... [| PROGRAM ARG...]...
//
// The stages are started from their argument vectors (no shell), joined by
// pipes; the first reads /dev/null, the last writes into the probe, which
// copies the job to FILE (default /dev/null). Standard error of every stage
// goes to the --err file (default: the probe's own).
//
// One line on standard output:
//   wall=S first_byte=S first_page=S pages=N mem_kib=K render_kib=K cpu=S status=A,B
// wall: start to the end of the last stage; first_byte: the first byte of the
// job; first_page: the last byte of the first PWG Raster page out; pages:
// whole PWG Raster pages in the job;
// mem_kib: peak of the summed proportional set size (PSS) of every process of
// the run, sampled every 10 ms; render_kib: the same for the renderers
// (processes named "gs") alone; cpu: user and system seconds of every
// process of the run. Exit status 0 when every stage exited with 0.
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "write_all.h"

namespace {

constexpr int kSampleMillis = 10;
constexpr size_t kCopyBuffer = 1 << 20;

double Now() {
  timespec stNow;
  clock_gettime(CLOCK_MONOTONIC, &stNow);
  return static_cast<double>(stNow.tv_sec) + static_cast<double>(stNow.tv_nsec) / 1e9;
}

int Usage() {
  std::fprintf(stderr, "usage: job_probe [--out FILE] [--err FILE] -- PROGRAM ARG... [| ...]\n");
  return 2;
}

std::string ReadSmallFile(const std::string& strPath) {
  std::string strText;
  const int nFd = open(strPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (nFd < 0) return strText;
  char acBuffer[4096];
  for (ssize_t nRead; (nRead = read(nFd, acBuffer, sizeof acBuffer)) > 0;) {
    strText.append(acBuffer, static_cast<size_t>(nRead));
  }
  close(nFd);
  return strText;
}

// The value in kB of a "Name:   value kB" line, or 0.
long FieldKib(const std::string& strText, const char* pszName) {
  const size_t nAt = strText.find(pszName);
  if (nAt == std::string::npos) return 0;
  return std::strtol(strText.c_str() + nAt + std::strlen(pszName), nullptr, 10);
}

// The processes started by the probe and by them, found by their parent
// ids (orphans come back to the probe, a subreaper).
class ProcessTree {
 public:
  explicit ProcessTree(pid_t nRoot) : m_nRoot(nRoot) {}

  // Adds up the PSS of every process of the tree now; keeps the peaks.
  void Sample() {
    DIR* pDir = opendir("/proc");
    if (pDir == nullptr) return;
    long nTotal = 0;
    long nRenderers = 0;
    while (dirent* pEntry = readdir(pDir)) {
      char* pszEnd = nullptr;
      const long nNumber = std::strtol(pEntry->d_name, &pszEnd, 10);
      if (*pszEnd != '\0' || nNumber <= 0) continue;
      const pid_t nPid = static_cast<pid_t>(nNumber);
      auto it = m_member.find(nPid);
      if (it == m_member.end()) it = m_member.emplace(nPid, IsChildOfTree(nPid)).first;
      if (!it->second) continue;
      const std::string strProc = std::string("/proc/") + pEntry->d_name;
      const long nPss = FieldKib(ReadSmallFile(strProc + "/smaps_rollup"), "\nPss:");
      nTotal += nPss;
      // Names change on exec, so a renderer is known by its current name.
      if (ReadSmallFile(strProc + "/comm") == "gs\n") nRenderers += nPss;
    }
    closedir(pDir);
    if (nTotal > m_nPeak) m_nPeak = nTotal;
    if (nRenderers > m_nRendererPeak) m_nRendererPeak = nRenderers;
  }

  long PeakKib() const { return m_nPeak; }
  long RendererPeakKib() const { return m_nRendererPeak; }

 private:
  bool IsChildOfTree(pid_t nPid) const {
    const std::string strStat = ReadSmallFile("/proc/" + std::to_string(nPid) + "/stat");
    const size_t nClose = strStat.rfind(')');
    if (nClose == std::string::npos || nClose + 4 >= strStat.size()) return false;
    const long nParent = std::strtol(strStat.c_str() + nClose + 4, nullptr, 10);
    if (nParent == m_nRoot) return true;
    auto it = m_member.find(static_cast<pid_t>(nParent));
    return it != m_member.end() && it->second;
  }

  pid_t m_nRoot;
  std::map<pid_t, bool> m_member;  // every process seen: part of the tree or not
  long m_nPeak = 0;
  long m_nRendererPeak = 0;
};

// Follows the PWG Raster part of the job as it leaves (after "RaS2"; a PJL
// header before it is skipped), decoding the line compression just enough
// to know where each page ends: first byte, the first page's last byte, and
// the pages. The pages end at the first thing that is not a page header
// (the job end of a PJL job).
class JobWatch {
 public:
  void Add(const uint8_t* pData, size_t nLength, double dNow) {
    if (nLength > 0 && m_dFirstByte < 0) m_dFirstByte = dNow;
    for (size_t i = 0; i < nLength && m_eState != State::kDone;)
      i += Step(pData + i, nLength - i, dNow);
  }
  double FirstByte() const { return m_dFirstByte; }
  double FirstPage() const { return m_dFirstPage; }
  int Pages() const { return m_nPages; }

 private:
  enum class State { kSync, kHeader, kLineRepeat, kRun, kSkip, kDone };
  static constexpr size_t kHeaderSize = 1796;

  static uint32_t BigEndian(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
  }

  // Consumes bytes from pData for the current state; returns how many.
  size_t Step(const uint8_t* pData, size_t nLength, double dNow) {
    switch (m_eState) {
      case State::kSync:
        m_nSync = (m_nSync << 8) | pData[0];
        if (m_nSync == 0x52615332) m_eState = State::kHeader;  // "RaS2"
        return 1;
      case State::kHeader: {
        const size_t nTake = std::min(nLength, kHeaderSize - m_header.size());
        m_header.insert(m_header.end(), pData, pData + nTake);
        if (m_header.size() == kHeaderSize) StartPage();
        return nTake;
      }
      case State::kLineRepeat:
        m_nLinesLeft -= int64_t{pData[0]} + 1;
        m_nLineLeft = m_nBytesPerLine;
        m_eState = State::kRun;
        return 1;
      case State::kRun: {
        const unsigned nCode = pData[0];
        int64_t nPixels = 0;
        if (nCode == 128) {
          m_nLineLeft = 0;  // the rest of the line is white
        } else if (nCode < 128) {
          nPixels = nCode + 1;
          m_nSkip = m_nPixelBytes;
        } else {
          nPixels = 257 - nCode;
          m_nSkip = nPixels * m_nPixelBytes;
        }
        m_nLineLeft -= nPixels * m_nPixelBytes;
        if (m_nSkip > 0) {
          m_eState = State::kSkip;
        } else {
          EndRun(dNow);
        }
        return 1;
      }
      case State::kSkip: {
        const size_t nTake = static_cast<size_t>(std::min<int64_t>(m_nSkip, nLength));
        m_nSkip -= static_cast<int64_t>(nTake);
        if (m_nSkip == 0) EndRun(dNow);
        return nTake;
      }
      case State::kDone:
        break;
    }
    return nLength;
  }

  void StartPage() {
    m_eState = State::kDone;
    if (std::memcmp(m_header.data(), "PwgRaster", 10) != 0) return;
    const int64_t nHeight = BigEndian(&m_header[376]);
    const int64_t nBitsPerPixel = BigEndian(&m_header[388]);
    m_nBytesPerLine = BigEndian(&m_header[392]);
    m_nPixelBytes = std::max<int64_t>(1, nBitsPerPixel / 8);
    m_header.clear();
    if (nHeight <= 0 || m_nBytesPerLine <= 0) return;
    m_nLinesLeft = nHeight;
    m_eState = State::kLineRepeat;
  }

  void EndRun(double dNow) {
    m_eState = State::kRun;
    if (m_nLineLeft > 0) return;
    m_eState = State::kLineRepeat;
    if (m_nLinesLeft > 0) return;
    if (++m_nPages == 1) m_dFirstPage = dNow;
    m_eState = State::kHeader;
  }

  State m_eState = State::kSync;
  uint32_t m_nSync = 0;
  std::vector<uint8_t> m_header;
  int64_t m_nBytesPerLine = 0;
  int64_t m_nPixelBytes = 1;
  int64_t m_nLinesLeft = 0;
  int64_t m_nLineLeft = 0;
  int64_t m_nSkip = 0;
  double m_dFirstByte = -1;
  double m_dFirstPage = -1;
  int m_nPages = 0;
};

}  // namespace

int main(int argc, char** argv) {
  const char* pszOut = "/dev/null";
  const char* pszErr = nullptr;
  int nArg = 1;
  for (; nArg < argc && std::strcmp(argv[nArg], "--") != 0; nArg += 2) {
    if (nArg + 1 >= argc) return Usage();
    if (std::strcmp(argv[nArg], "--out") == 0) {
      pszOut = argv[nArg + 1];
    } else if (std::strcmp(argv[nArg], "--err") == 0) {
      pszErr = argv[nArg + 1];
    } else {
      return Usage();
    }
  }
  if (nArg + 1 >= argc) return Usage();
  std::vector<std::vector<char*>> stages(1);
  for (++nArg; nArg < argc; ++nArg) {
    if (std::strcmp(argv[nArg], "|") == 0) {
      stages.emplace_back();
    } else {
      stages.back().push_back(argv[nArg]);
    }
  }
  for (std::vector<char*>& stage : stages) {
    if (stage.empty()) return Usage();
    stage.push_back(nullptr);
  }
  const int nOutFd = open(pszOut, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  const int nErrFd = pszErr ? open(pszErr, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644) : dup(2);
  const int nNullFd = open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (nOutFd < 0 || nErrFd < 0 || nNullFd < 0) {
    std::perror("job_probe");
    return 2;
  }

  // Orphaned grandchildren come back to the probe and stay in the tree.
  prctl(PR_SET_CHILD_SUBREAPER, 1);
  const double dStart = Now();
  std::vector<pid_t> pids;
  int nInput = nNullFd;
  int nJobRead = -1;
  for (size_t i = 0; i < stages.size(); ++i) {
    int anPipe[2];
    if (pipe2(anPipe, O_CLOEXEC) != 0) {
      std::perror("job_probe: pipe");
      return 2;
    }
    const pid_t nPid = fork();
    if (nPid < 0) {
      std::perror("job_probe: fork");
      return 2;
    }
    if (nPid == 0) {
      dup2(nInput, 0);
      dup2(anPipe[1], 1);
      dup2(nErrFd, 2);
      execv(stages[i][0], stages[i].data());
      std::fprintf(stderr, "job_probe: cannot run %s: %s\n", stages[i][0], std::strerror(errno));
      _exit(127);
    }
    pids.push_back(nPid);
    close(anPipe[1]);
    if (nInput != nNullFd) close(nInput);
    nInput = anPipe[0];
  }
  nJobRead = nInput;

  ProcessTree tree(getpid());
  JobWatch watch;
  std::vector<char> buffer(kCopyBuffer);
  double dNextSample = 0;
  bool bOpen = true;
  bool bOutputOk = true;
  while (bOpen) {
    const double dNow = Now();
    if (dNow >= dNextSample) {
      tree.Sample();
      dNextSample = dNow + kSampleMillis / 1000.0;
    }
    pollfd stFd = {nJobRead, POLLIN, 0};
    const int nWait = static_cast<int>((dNextSample - Now()) * 1000) + 1;
    if (poll(&stFd, 1, nWait > 0 ? nWait : 0) <= 0) continue;
    const ssize_t nRead = read(nJobRead, buffer.data(), buffer.size());
    if (nRead < 0 && errno == EINTR) continue;
    if (nRead <= 0) {
      bOpen = false;
      break;
    }
    watch.Add(reinterpret_cast<const uint8_t*>(buffer.data()), static_cast<size_t>(nRead), Now());
    bOutputOk = bOutputOk && WriteAll(nOutFd, buffer.data(), static_cast<size_t>(nRead));
  }
  std::string strStatus;
  bool bAllZero = true;
  for (pid_t nPid : pids) {
    int nWaitStatus = 0;
    while (waitpid(nPid, &nWaitStatus, 0) < 0 && errno == EINTR) {
    }
    const int nStatus =
        WIFEXITED(nWaitStatus) ? WEXITSTATUS(nWaitStatus) : 128 + WTERMSIG(nWaitStatus);
    bAllZero = bAllZero && nStatus == 0;
    strStatus += (strStatus.empty() ? "" : ",") + std::to_string(nStatus);
  }
  const double dEnd = Now();
  if (close(nOutFd) != 0) bOutputOk = false;
  rusage stUsage;
  getrusage(RUSAGE_CHILDREN, &stUsage);
  const double dCpu =
      static_cast<double>(stUsage.ru_utime.tv_sec + stUsage.ru_stime.tv_sec) +
      static_cast<double>(stUsage.ru_utime.tv_usec + stUsage.ru_stime.tv_usec) / 1e6;
  auto Since = [dStart](double dAt) { return dAt < 0 ? -1.0 : dAt - dStart; };
  std::printf(
      "wall=%.4f first_byte=%.4f first_page=%.4f pages=%d mem_kib=%ld render_kib=%ld "
      "cpu=%.4f status=%s\n",
      dEnd - dStart, Since(watch.FirstByte()), Since(watch.FirstPage()), watch.Pages(),
      tree.PeakKib(), tree.RendererPeakKib(), dCpu, strStatus.c_str());
  return bAllZero && bOutputOk ? 0 : 1;
}
