#include "stdout_capture.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

TempDir::TempDir() {
  const char* pszBase = getenv("TMPDIR");
  std::string sTemplate = std::string(pszBase != nullptr && pszBase[0] != '\0' ? pszBase : "/tmp") +
                          "/filter_output.XXXXXX";
  if (mkdtemp(sTemplate.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  m_sPath = sTemplate;
}

TempDir::~TempDir() {
  std::error_code error;
  std::filesystem::remove_all(m_sPath, error);
}

std::string CaptureStdout(const std::function<void()>& fnCall) {
  TempDir dir;
  const std::string sPath = dir.File("stdout");
  fflush(stdout);
  const int nFile = open(sPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const int nSaved = dup(STDOUT_FILENO);
  if (nFile < 0 || nSaved < 0 || dup2(nFile, STDOUT_FILENO) < 0) {
    throw std::runtime_error("cannot redirect standard output");
  }
  close(nFile);
  fnCall();
  fflush(stdout);
  dup2(nSaved, STDOUT_FILENO);
  close(nSaved);
  std::ifstream in(sPath, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
