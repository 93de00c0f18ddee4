/*
 * Whole-file reads and writes and directory listings for tests. The string-returning reads all go
 * through the pointer form of ReadFile and differ only in what they give back when the file cannot
 * be opened. ListDir sorts the entry names, while ListTree keeps the order of the recursive walk.
 */
#include "file_io.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace pwgtest {

namespace fs = std::filesystem;

void WriteFile(const std::string& sPath, const std::string& sData) {
  std::ofstream stFile(sPath, std::ios::binary | std::ios::trunc);
  stFile.write(sData.data(), static_cast<std::streamsize>(sData.size()));
  // The stream state checked after the write catches both a failed open and a short write.
  if (!stFile) throw std::runtime_error("cannot write " + sPath);
}

bool ReadFile(const std::string& sPath, std::string* pData) {
  std::ifstream stFile(sPath, std::ios::binary);
  if (!stFile) return false;
  std::ostringstream stBuf;
  stBuf << stFile.rdbuf();
  *pData = stBuf.str();
  return true;
}

std::string ReadFile(const std::string& sPath) {
  std::string sData;
  // The boolean is dropped, so an unreadable file yields the same empty string as an empty file.
  ReadFile(sPath, &sData);
  return sData;
}

std::string ReadFileOrMissing(const std::string& sPath) {
  std::string sData;
  return ReadFile(sPath, &sData) ? sData : "<missing>";
}

std::string SampleFile(const std::string& sName) {
  return ReadFile(std::string(PWG_SAMPLE_INF_DIR) + "/" + sName);
}

std::vector<std::string> ListDir(const std::string& sPath) {
  std::vector<std::string> vNames;
  // With an error code instead of an exception, an unreadable directory gives an empty list.
  std::error_code stError;
  for (const auto& stEntry : fs::directory_iterator(sPath, stError))
    vNames.push_back(stEntry.path().filename().string());
  std::sort(vNames.begin(), vNames.end());
  return vNames;
}

std::vector<std::string> ListTree(const std::string& sPath) {
  std::vector<std::string> vNames;
  std::error_code stError;
  // The walk stops at the first error from construction or from increment, keeping the paths
  // collected so far.
  for (auto it = fs::recursive_directory_iterator(sPath, stError);
       !stError && it != fs::recursive_directory_iterator(); it.increment(stError)) {
    vNames.push_back(fs::relative(it->path(), sPath).string());
  }
  return vNames;
}

}  // namespace pwgtest
