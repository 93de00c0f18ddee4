// Copies of build-tree files for a program that a test runs as another user
// (a scheduler's filter user, "nobody"), who may not reach the build tree.
#pragma once

#include <string>

namespace pwgtest {

// Copies sFrom (a file, or a directory with everything below it; symbolic
// links are followed) to sTo, which must not exist yet, readable by every
// user: directories and the files their owner may run get mode 0755, other
// files 0644. The directory that receives sTo must let those users in (see
// TempDir). Throws std::runtime_error naming the file when it cannot.
void CopyForAllUsers(const std::string& sFrom, const std::string& sTo);

}  // namespace pwgtest
