// The programs' fixed messages on standard error, as the tests expect them
// to the byte. The programs keep their own copies next to the code that
// writes them (filter/job_driver.cpp, filter/page_input.cpp,
// src_header/error_messages.cpp); the tests that compare a program's
// standard error with these find any drift.
#pragma once

#include <string>

namespace pwgtest {

// pwgfilter's last line after a job that printed.
inline const std::string kReadyMessage = "INFO: The printer is ready to print.\n";
// pwgfilter's line when a page's pixels could not be read.
inline const std::string kReadPixelsFailedMessage = "ERROR:   Reading pixels failed\n";

// "Error: <name> :cannot open file !!" and its newline (error code 1).
inline std::string CannotOpenMessage(const std::string& sName) {
  return "Error: " + sName + " :cannot open file !!\n";
}

// "Error: <name> :invalid format found in paperinf !!" and its newline
// (error code 6).
inline std::string BadPaperInfoMessage(const std::string& sName) {
  return "Error: " + sName + " :invalid format found in paperinf !!\n";
}

}  // namespace pwgtest
