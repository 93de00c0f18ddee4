/*
 * Points descriptor 1 at a file in a temporary directory for one call, then restores it and
 * returns the file's bytes.
 */
#include "stdout_capture.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>

#include "file_io.h"
#include "temp_dir.h"

std::string CaptureStdout(const std::function<void()>& fnCall) {
  pwgtest::TempDir dir;
  const std::string sPath = dir.File("stdout");
  // Flushed first so bytes buffered before the call stay out of the capture.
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
  return pwgtest::ReadFile(sPath);
}
