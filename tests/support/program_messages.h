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

// pwgfilter's line when it could not make its copy spool.
inline const std::string kTempFileFailedMessage = "ERROR: Unable to create a temporay file\n";
// pwgfilter's line when a page's band buffer could not be had.
inline const std::string kInsufficientMemoryMessage = "ERROR: Insufficient memory!\n";

// pwgfilter's line when the printer job could not be written, with the
// cause as strerror words it.
inline std::string WritingFailedMessage(const std::string& sCause) {
  return "ERROR: Writing the printer job failed: " + sCause + "\n";
}

// pwgfilter's line when a page of the printer job could not be made.
inline std::string MakingFailedMessage(const std::string& sCause) {
  return "ERROR: Making the printer job failed: " + sCause + "\n";
}

// What the job runners say of an option/value pair the model's function
// list refuses (without a line prefix or newline).
inline std::string RefusedPairMessage(const std::string& sPair, const std::string& sModel) {
  return sPair + " is refused by the function list of the " + sModel;
}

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
