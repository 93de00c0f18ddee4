/*
 * Writes a model's files into a directory and forces modes 0755 on the directories it creates and
 * 0644 on each file it writes. Directories that already existed keep their modes.
 */
#include "model_dir.h"

#include <filesystem>
#include <stdexcept>

#include "file_io.h"

namespace fs = std::filesystem;

namespace pwgtest {

void WriteModelFiles(const std::string& sDir, const ModelFileList& vFiles) {
  std::error_code ec;
  // Finds the deepest ancestor that already exists. For a/b/c with only a present, it stops at a,
  // so the loop below sets c and b but not a.
  fs::path stMissing = sDir;
  while (!stMissing.empty() && !fs::exists(stMissing)) stMissing = stMissing.parent_path();
  fs::create_directories(sDir, ec);
  if (ec) throw std::runtime_error("cannot make " + sDir + ": " + ec.message());
  // Every directory made here, from the deepest up to the first that was there.
  for (fs::path stDir = sDir; stDir != stMissing && !stDir.empty(); stDir = stDir.parent_path())
    fs::permissions(stDir, fs::perms(0755));
  for (const auto& [sName, sText] : vFiles) {
    const std::string sPath = (fs::path(sDir) / sName).string();
    WriteFile(sPath, sText);
    fs::permissions(sPath, fs::perms(0644));
  }
}

std::string A4PaperInfo(int nWidth, int nHeight) {
  return "PaperInfo Version 2 300dpi\nA4: " + std::to_string(nWidth) + " " +
         std::to_string(nHeight) + "\n";
}

}  // namespace pwgtest
