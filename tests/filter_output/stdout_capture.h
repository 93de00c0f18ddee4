// Test helpers: capture what a call writes to standard output, and a
// temporary directory that is removed with its contents.
#pragma once

#include <functional>
#include <string>

// A fresh directory under TMPDIR (or /tmp), removed with its files on
// destruction.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& Path() const { return m_sPath; }
  std::string File(const std::string& sName) const { return m_sPath + "/" + sName; }

 private:
  std::string m_sPath;
};

// Runs fnCall with file descriptor 1 redirected to a temporary file and
// returns every byte it wrote to standard output (stdout is flushed before
// the descriptor is restored).
std::string CaptureStdout(const std::function<void()>& fnCall);
