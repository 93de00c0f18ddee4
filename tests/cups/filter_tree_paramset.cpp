// The settings tool of the filter's test tree: the installed program, except
// that it looks for the models in "printers/" beside itself.
#include <string>

#include "filter_tree.h"
#include "paramset_run.h"

int main(int argc, char* argv[]) {
  const std::string strPrinters = OwnDirectory() + "printers/";
  return RunParamset(argc, argv, strPrinters.c_str());
}
