// vxppdgen: writes the PPD of one printer model from the model's function
// list, settings file and paper files.
//
//   vxppdgen <model> <model inf directory> <CUPS filter name> <output PPD>
#include <cstdio>
#include <fstream>
#include <string>

#include "model_offer.h"
#include "ppd_info.h"
#include "ppd_writer.h"

namespace {

int Usage(const char* pszProgram) {
  std::fprintf(stderr, "Usage: %s model inf-directory filter-name output.ppd\n", pszProgram);
  return 2;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 5) return Usage(argc > 0 ? argv[0] : "vxppdgen");
  const std::string strModel = argv[1];
  std::string strDirectory = argv[2];
  if (!IsValidModelName(strModel)) {
    std::fprintf(stderr, "vxppdgen: invalid model name \"%s\"\n", strModel.c_str());
    return 2;
  }
  if (strDirectory.empty() || strDirectory.back() != '/') strDirectory += '/';

  ModelOffer offer;
  std::string strError;
  if (!ReadModelOfferFrom(strDirectory, strModel, &offer, &strError)) {
    std::fprintf(stderr, "vxppdgen: %s\n", strError.c_str());
    return 1;
  }

  // Written beside the target and renamed, so a failed run leaves no half PPD.
  const std::string strOutput = argv[4];
  const std::string strPartial = strOutput + ".part";
  std::ofstream out(strPartial, std::ios::trunc);
  const int nSizes = out ? WritePpd(out, {argv[3], &offer}) : 0;
  out.close();
  if (!out || nSizes == 0) {
    std::remove(strPartial.c_str());
    std::fprintf(stderr, "vxppdgen: could not write a PPD with page sizes to %s\n", argv[4]);
    return 1;
  }
  if (std::rename(strPartial.c_str(), strOutput.c_str()) != 0) {
    std::remove(strPartial.c_str());
    std::perror(argv[4]);
    return 1;
  }
  return 0;
}
