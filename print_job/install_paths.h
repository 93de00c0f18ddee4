// Where the installed programs (the CUPS filter, the printer application)
// find the models and the programs they run. The build sets each of these
// for the program's main file (test builds point them at their own tree);
// the values here stand where it does not.
#pragma once

#ifndef VX_PRINTERS_DIR
#define VX_PRINTERS_DIR "/opt/kelvane/Printers/"
#endif
#ifndef VX_PWGFILTER_PATH
#define VX_PWGFILTER_PATH "/usr/local/bin/pwgfilter"
#endif
#ifndef VX_PARAMSET_PATH
#define VX_PARAMSET_PATH "/usr/local/bin/paramset"
#endif
#ifndef VX_GHOSTSCRIPT_PATH
#define VX_GHOSTSCRIPT_PATH "/usr/bin/gs"
#endif
