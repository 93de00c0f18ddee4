// Makes one driver of each model of the model directory.
#include <cctype>
#include <cstdio>
#include <cstring>

#include "app_context.h"

namespace {

constexpr char kMaker[] = "Kelvane";

std::string LowerCase(std::string strText) {
  for (char& c : strText) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return strText;
}

}  // namespace

// A linear search for the exact name; the first match is returned.
const ModelDriver* AppContext::FindDriver(const char* pszName) const {
  if (pszName == nullptr) return nullptr;
  for (const ModelDriver& driver : drivers) {
    if (driver.strName == pszName) return &driver;
  }
  return nullptr;
}

void LoadModelDrivers(AppContext* pContext) {
  const std::string& strDirectory = pContext->options.strModelDirectory;
  for (const std::string& strModel : ListModels(strDirectory)) {
    ModelDriver driver;
    std::string strError;
    // A model that cannot be read is reported on stderr and left out, and the other models still
    // load.
    if (!ReadModelOffer(strDirectory, strModel, &driver.offer, &strError)) {
      std::fprintf(stderr, "vxprinter: model %s left out: %s\n", strModel.c_str(),
                   strError.c_str());
      continue;
    }
    driver.pContext = pContext;
    // Names are lower-cased, so two models differing only in case get the same name and FindDriver
    // finds only the first of them.
    driver.strName = LowerCase(strModel);
    driver.strDescription = std::string(kMaker) + " " + strModel;
    driver.strDeviceId = std::string("MFG:") + kMaker + ";MDL:" + strModel + ";CMD:PJL,PWGRaster;";
    pContext->drivers.push_back(std::move(driver));
  }
  // The table is built only after every push_back, because it holds c_str() pointers into the
  // drivers' strings, and growing the vector could move those strings; any later change to drivers
  // requires a rebuild.
  pContext->driverTable.clear();
  for (ModelDriver& driver : pContext->drivers) {
    pContext->driverTable.push_back({driver.strName.c_str(), driver.strDescription.c_str(),
                                     driver.strDeviceId.c_str(), nullptr});
  }
}
