/*
 * Builds the scratch inputs for hardening runs: a model directory of sample files, PPM pages whose
 * bytes depend only on their size and seed, and a RunRequest that starts pwgfilter on them.
 * AddFaultShim then adds the preload library and its FAULT_* variables to such a request.
 * MountTinyTmpfs gives a run a small filesystem, and each mount it makes has to be undone with
 * UnmountTmpfs.
 */
#include "model_files.h"

#include <sys/mount.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "model_dir.h"

namespace hardening {

std::string MakeModel(const TempDir& stRoot, const std::string& sExtraSettings, int nWidth,
                      int nHeight) {
  std::string sDir = stRoot.File("VX100/inf");
  // sExtraSettings is appended to the sample settings text, so its lines follow the sample's own
  // lines.
  pwgtest::WriteModelFiles(sDir, {{"vxVX100rc", SampleFile("vxVX100rc") + sExtraSettings},
                                  {"vxVX100func", SampleFile("vxVX100func")},
                                  {"ImagingArea", SampleFile("ImagingArea")},
                                  {"PaperDimension", SampleFile("PaperDimension")},
                                  {"paperinfij2", pwgtest::A4PaperInfo(nWidth, nHeight)}});
  return sDir;
}

std::string PpmPixels(int nWidth, int nHeight, int nSeed) {
  // The width is widened to size_t before multiplying, so the product is computed in size_t rather
  // than int.
  std::string s(static_cast<size_t>(nWidth) * nHeight * 3, '\0');
  for (size_t i = 0; i < s.size(); ++i) {
    // Stretches of equal pixels and of varying ones, like rendered pages.
    size_t nPixel = i / 3;
    // Pixels come in runs of 7: pixels 0-6 and 21-27 take the constant nSeed * 31, while pixels
    // 7-20 vary. For seed 1, byte 0 is 31, and byte 21 (pixel 7) is (147 + 13) % 251 = 160.
    s[i] = static_cast<char>((nPixel / 7 % 3 == 0) ? nSeed * 31 : (i * 7 + nSeed * 13) % 251);
  }
  return s;
}

std::string SeededPpmPage(int nWidth, int nHeight, int nSeed) {
  return "P6\n" + std::to_string(nWidth) + " " + std::to_string(nHeight) + "\n255\n" +
         PpmPixels(nWidth, nHeight, nSeed);
}

RunRequest FilterRun(const std::string& sModelDir, const std::string& sInput,
                     const std::string& sSpoolDir) {
  RunRequest stRequest;
  stRequest.sExecPath = kFilterProgram;
  stRequest.vArgs = {"pwgfilter", "-pi", sModelDir + "/paperinfij2", "-rc",
                     sModelDir + "/vxVX100rc"};
  stRequest.sInput = sInput;
  stRequest.vEnvSet = {{"TMPDIR", sSpoolDir}};
  // These names are removed from the environment the run inherits, even when the test process has
  // them set.
  stRequest.vEnvUnset = {"TITLE", "OWNER", "PASSWORD"};
  return stRequest;
}

void AddFaultShim(RunRequest* pRequest,
                  const std::vector<std::pair<std::string, std::string>>& vFaults) {
  const char* pszAsan = std::getenv("ASAN_OPTIONS");
  // Any existing sanitizer options are kept, and the new one is joined on with the ':' separator.
  std::string sAsan = pszAsan != nullptr && *pszAsan != '\0' ? std::string(pszAsan) + ":" : "";
  pRequest->vEnvSet.push_back({"ASAN_OPTIONS", sAsan + "verify_asan_link_order=0"});
  pRequest->vEnvSet.push_back({"LD_PRELOAD", kFaultShim});
  // Each pair is taken by value, so canonicalising a path leaves the caller's vector unchanged.
  for (auto stFault : vFaults) {
    // The shim compares with the paths the kernel reports: no links in them.
    if (stFault.first.ends_with("_DIR")) {
      std::error_code stError;
      // The path is resolved as far as it exists. If resolving fails, the value is passed on as
      // given.
      std::string sCanonical = std::filesystem::weakly_canonical(stFault.second, stError).string();
      if (!stError) stFault.second = sCanonical;
    }
    pRequest->vEnvSet.push_back(stFault);
  }
}

bool MountTinyTmpfs(const std::string& sDir, long nBytes) {
  std::string sOptions = "size=" + std::to_string(nBytes) + ",mode=0700";
  return mount("tmpfs", sDir.c_str(), "tmpfs", 0, sOptions.c_str()) == 0;
}

void UnmountTmpfs(const std::string& sDir) {
  // MNT_DETACH lets the unmount go ahead while files are still open; its result is ignored.
  umount2(sDir.c_str(), MNT_DETACH);
}

}  // namespace hardening
