// Where the test builds of the CUPS filter and of its settings tool find what
// they run and read: beside their own program, in the directory that the
// build fills with the filter, pwgfilter, the settings tool ("paramset") and
// the sample model ("printers/<model>/inf/"). A copy of that directory, such
// as the one the scheduler tests give the scheduler's filter user, works as
// the original does.
#pragma once

#include <string>

#include "filter_paths.h"

// The directory of the running program, ending in '/'; empty when it cannot
// be found.
std::string OwnDirectory();

// The filter's paths in its own directory; ghostscript is the installed one.
// The texts live as long as the program.
FilterPaths FilterTreePaths();
