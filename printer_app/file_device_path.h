// Where a file: device may write: the file device directory the
// administrator named, or a directory below it, reached without a symbolic
// link.
#pragma once

#include <string>
#include <vector>

#include "descriptor.h"

// Splits an absolute path into its components: repeated and trailing
// slashes do not count. False with the reason in *pstrWhy for a relative
// path or a "." or ".." component.
bool SplitAbsolutePath(const std::string& strPath, std::vector<std::string>* pComponents,
                       std::string* pstrWhy);

// Checks the path of a file: device URI (strPath, decoded) against the file
// device directory strAllowed (absolute): the path must be absolute, hold no
// "." or ".." component and be strAllowed itself or lie below it. The
// components below strAllowed in *pBelow (none for the directory itself).
// False with the reason in *pstrWhy.
bool SplitFileDevicePath(const std::string& strAllowed, const std::string& strPath,
                         std::vector<std::string>* pBelow, std::string* pstrWhy);

// Opens the directory a file: device writes to: strAllowed, then each
// component below it without following a symbolic link (O_NOFOLLOW at every
// step), each of them a directory. Its descriptor (close-on-exec) in
// *pDirectory; false with the reason in *pstrWhy.
bool OpenFileDeviceDirectory(const std::string& strAllowed, const std::string& strPath,
                             Descriptor* pDirectory, std::string* pstrWhy);
