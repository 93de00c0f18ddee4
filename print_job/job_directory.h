// The private working directory of one filter run.
#pragma once

#include <string>

// A directory of mode 0700 made for one job (under TMPDIR or /tmp unless
// the caller names a parent): the job's settings file, a copy of a document
// read from standard input and the copy spool of pwgfilter live in it. The
// destructor removes it with everything inside, so a job leaves no
// temporary file behind, whichever way it ends.
class JobDirectory {
 public:
  JobDirectory() = default;
  ~JobDirectory();
  JobDirectory(const JobDirectory&) = delete;
  JobDirectory& operator=(const JobDirectory&) = delete;

  // Creates the directory. False (errno set) when it cannot be made.
  bool Create();
  // Creates it in strParent, its name strPrefix followed by six random
  // characters. False (errno set) when it cannot be made.
  bool Create(const std::string& strParent, const std::string& strPrefix);

  // Path of the directory, without a trailing slash; empty before Create.
  const std::string& Path() const { return m_strPath; }

  // Path of a file named pszName inside the directory.
  std::string FilePath(const char* pszName) const { return m_strPath + "/" + pszName; }

 private:
  std::string m_strPath;
};

// Removes a directory with everything in it, following no symbolic link.
void RemoveDirectoryTree(const std::string& strPath);
