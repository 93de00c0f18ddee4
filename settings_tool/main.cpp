// paramset: lists, checks and rewrites the settings file of the printer
// model named by the program name (paramset_<model>).
#include "paramset_run.h"

// Directory that holds one "<model>/inf/" folder per installed model. Test
// builds of this file may point it elsewhere; the installed program keeps it.
#ifndef PARAMSET_BASE_DIR
#define PARAMSET_BASE_DIR "/opt/kelvane/Printers/"
#endif

int main(int argc, char* argv[]) {
  return RunParamset(argc, argv, PARAMSET_BASE_DIR);
}
