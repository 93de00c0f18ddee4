#include "test_support.h"

#include <fcntl.h>
#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

TempDir::TempDir() {
  const char* pszBase = std::getenv("TMPDIR");
  std::string pattern = std::string(pszBase && *pszBase ? pszBase : "/tmp") + "/inspect-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (mkdtemp(name.data())) path_ = name.data();
}

TempDir::~TempDir() {
  std::error_code ignored;
  if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

RunResult RunProgram(const std::vector<std::string>& argv, const std::string& stdinPath,
                     const TempDir& scratch) {
  std::string outPath = scratch.File("run.out");
  std::string errPath = scratch.File("run.err");
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  RunResult result;
  pid_t nPid = fork();
  if (nPid == 0) {
    int nIn = open(stdinPath.empty() ? "/dev/null" : stdinPath.c_str(), O_RDONLY);
    int nOut = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int nErr = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (nIn < 0 || nOut < 0 || nErr < 0) _exit(126);
    dup2(nIn, STDIN_FILENO);
    dup2(nOut, STDOUT_FILENO);
    dup2(nErr, STDERR_FILENO);
    execv(args[0], args.data());
    _exit(127);
  }
  int nWait = 0;
  if (nPid > 0 && waitpid(nPid, &nWait, 0) == nPid) {
    result.nStatus = WIFEXITED(nWait) ? WEXITSTATUS(nWait) : 128 + WTERMSIG(nWait);
  }
  result.out = ReadFile(outPath);
  result.err = ReadFile(errPath);
  return result;
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<long>(bytes.size()));
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool ReadPng(const std::string& path, PngImage* pImage) {
  png_image stImage{};
  stImage.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&stImage, path.c_str())) return false;
  bool bColour = (stImage.format & PNG_FORMAT_FLAG_COLOR) != 0;
  stImage.format = bColour ? PNG_FORMAT_RGB : PNG_FORMAT_GRAY;
  pImage->nWidth = stImage.width;
  pImage->nHeight = stImage.height;
  pImage->nChannels = bColour ? 3 : 1;
  pImage->pixels.resize(PNG_IMAGE_SIZE(stImage));
  if (!png_image_finish_read(&stImage, nullptr, pImage->pixels.data(), 0, nullptr)) {
    png_image_free(&stImage);
    return false;
  }
  return true;
}
