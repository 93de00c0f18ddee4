// The fuzz targets' private scratch directory and its files.
#include "fuzz_scratch.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace fuzz {
namespace {

// Owns the directory and removes it at process exit.
class Scratch {
 public:
  // Builds the template from TMPDIR, or "/tmp" when TMPDIR is unset or empty; mkdtemp overwrites
  // the six X characters in place, so it needs a writable, NUL-terminated copy rather than the
  // string's own buffer.
  Scratch() {
    const char* pszBase = std::getenv("TMPDIR");
    std::string sTemplate =
        std::string(pszBase != nullptr && *pszBase != '\0' ? pszBase : "/tmp") + "/pwgfuzz.XXXXXX";
    std::vector<char> vName(sTemplate.begin(), sTemplate.end());
    vName.push_back('\0');
    if (mkdtemp(vName.data()) == nullptr) {
      std::perror("mkdtemp");
      std::abort();
    }
    m_sPath = vName.data();
  }
  // The error_code overload of remove_all reports a failed removal in stError instead of throwing
  // during process exit.
  ~Scratch() {
    std::error_code stError;
    std::filesystem::remove_all(m_sPath, stError);
  }
  const std::string& Path() const { return m_sPath; }

 private:
  std::string m_sPath;
};

}  // namespace

const std::string& ScratchDir() {
  // As a function-local static, it is created on the first call and destroyed at normal process
  // exit, which removes the directory.
  static Scratch stScratch;
  return stScratch.Path();
}

std::string ScratchPath(const std::string& sName) {
  return ScratchDir() + "/" + sName;
}

void WriteScratchFile(const std::string& sPath, const uint8_t* pData, size_t nSize) {
  std::ofstream stFile(sPath, std::ios::binary | std::ios::trunc);
  stFile.write(reinterpret_cast<const char*>(pData), static_cast<std::streamsize>(nSize));
  // Closing before the check makes a failed final flush show up in the stream state as well.
  stFile.close();
  if (!stFile) {
    std::fprintf(stderr, "cannot write %s\n", sPath.c_str());
    std::abort();
  }
}

void WriteScratchFile(const std::string& sPath, const std::string& sData) {
  WriteScratchFile(sPath, reinterpret_cast<const uint8_t*>(sData.data()), sData.size());
}

std::vector<std::string> ListScratch(const std::string& sSubdir) {
  std::vector<std::string> vNames;
  std::error_code stError;
  // A missing subdirectory sets stError and gives an empty list instead of throwing.
  for (const auto& stEntry : std::filesystem::directory_iterator(ScratchPath(sSubdir), stError))
    vNames.push_back(stEntry.path().filename().string());
  return vNames;
}

std::string ReadSampleFile(const std::string& sName) {
  std::ifstream stFile(std::string(PWG_SAMPLE_INF_DIR) + "/" + sName, std::ios::binary);
  if (!stFile) {
    std::fprintf(stderr, "missing sample file %s\n", sName.c_str());
    std::abort();
  }
  std::ostringstream stBuf;
  stBuf << stFile.rdbuf();
  return stBuf.str();
}

}  // namespace fuzz
