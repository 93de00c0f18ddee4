/*
 * Copies a file or a whole directory tree. Each copy's mode is replaced with 0755 for directories
 * and owner-runnable files, or 0644 for the rest, so another user can read and run it.
 */
#include "shared_copy.h"

#include <filesystem>
#include <stdexcept>

namespace pwgtest {

namespace fs = std::filesystem;

namespace {

constexpr fs::perms kRunnable = fs::perms(0755);
constexpr fs::perms kReadable = fs::perms(0644);

void CopyFile(const fs::path& from, const fs::path& to) {
  std::error_code stError;
  const bool bRunnable =
      (fs::status(from, stError).permissions() & fs::perms::owner_exec) != fs::perms::none;
  // copy_file with default options fails when the target exists, and so does create_directory
  // below, so an existing sTo is an error.
  if (stError || !fs::copy_file(from, to, stError) || stError)
    throw std::runtime_error("cannot copy " + from.string() + " to " + to.string());
  fs::permissions(to, bRunnable ? kRunnable : kReadable, stError);
  if (stError) throw std::runtime_error("cannot set the mode of " + to.string());
}

void CopyTree(const fs::path& from, const fs::path& to) {
  std::error_code stError;
  // is_directory follows symbolic links, so a link to a directory is copied as a real directory.
  if (!fs::is_directory(from, stError)) return CopyFile(from, to);
  if (!fs::create_directory(to, stError) || stError)
    throw std::runtime_error("cannot create " + to.string());
  fs::permissions(to, kRunnable, stError);
  if (stError) throw std::runtime_error("cannot set the mode of " + to.string());
  for (const fs::directory_entry& stEntry : fs::directory_iterator(from))
    CopyTree(stEntry.path(), to / stEntry.path().filename());
}

}  // namespace

void CopyForAllUsers(const std::string& sFrom, const std::string& sTo) {
  CopyTree(sFrom, sTo);
}

}  // namespace pwgtest
