// The per-job settings file: a copy of the model's settings file that the
// model's settings tool then rewrites with the job's pairs.
#include "job_settings_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "child_process.h"
#include "descriptor.h"
#include "write_all.h"

namespace {

// How long the settings tool may take once its output has ended.
constexpr int kToolMillis = 30000;

// Copies strFrom into a new file strTo (mode 0600); false when any read or
// write fails.
bool CopyFile(const std::string& strFrom, const std::string& strTo) {
  Descriptor source(open(strFrom.c_str(), O_RDONLY | O_CLOEXEC));
  if (source.Get() < 0) return false;
  Descriptor target(open(strTo.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
  if (target.Get() < 0) return false;
  return CopyAll(source.Get(), target.Get()) && target.Close();
}

// Reads everything from nFd (the tool's messages) until its end.
std::string ReadAll(int nFd) {
  std::string strText;
  char acBuffer[4096];
  for (;;) {
    ssize_t nRead = read(nFd, acBuffer, sizeof acBuffer);
    if (nRead < 0 && errno == EINTR) continue;
    if (nRead <= 0) break;
    strText.append(acBuffer, static_cast<size_t>(nRead));
  }
  return strText;
}

// Path of a model's file "<printers dir><model>/inf/<name>".
std::string ModelFilePath(const FilterPaths& paths, const std::string& strModel,
                          const std::string& strName) {
  return std::string(paths.pszPrintersDir) + strModel + "/inf/" + strName;
}

}  // namespace

bool WriteJobSettingsFile(const FilterPaths& paths, const std::string& strModel,
                          const std::string& strJobRcPath, const std::vector<SettingPair>& pairs,
                          std::string* pstrToolMessages, std::string* pstrError) {
  const std::string strModelRc = ModelFilePath(paths, strModel, "vx" + strModel + "rc");
  if (!CopyFile(strModelRc, strJobRcPath)) {
    *pstrError = "Cannot copy the printer's settings file " + strModelRc;
    return false;
  }
  std::vector<std::string> argv = {"paramset_" + strModel, "-rcfile", strJobRcPath};
  for (const SettingPair& pair : pairs) {
    argv.push_back(pair.strSwitch);
    argv.push_back(pair.strValue);
  }
  Descriptor readEnd;
  Descriptor writeEnd;
  if (!MakePipe(&readEnd, &writeEnd)) {
    *pstrError = "Cannot create a pipe";
    return false;
  }
  ChildProcess tool;
  if (!tool.Start(paths.pszParamset, argv, BuildEnvironment({}, {}), -1, writeEnd.Get(),
                  writeEnd.Get())) {
    *pstrError = "Cannot start the settings tool";
    return false;
  }
  writeEnd.Close();
  *pstrToolMessages = ReadAll(readEnd.Get());
  const int nStatus = tool.WaitOrStop(kToolMillis);
  if (nStatus == 0) return true;
  const SettingPair* pRefused = FindRefusedPair(*pstrToolMessages, pairs);
  if (pRefused != nullptr && !pRefused->strAsked.empty()) {
    *pstrError = pRefused->strAsked + " is refused by the function list of the " + strModel;
    return false;
  }
  *pstrError = "The job's options do not fit the " + strModel + " (settings tool status " +
               std::to_string(nStatus) + ")";
  return false;
}

const SettingPair* FindRefusedPair(const std::string& strToolMessages,
                                   const std::vector<SettingPair>& pairs) {
  for (const SettingPair& pair : pairs) {
    const std::string strNamed = "Error: " + pair.strSwitch + " " + pair.strValue + " :";
    if (strToolMessages.find(strNamed) != std::string::npos) return &pair;
  }
  return nullptr;
}
