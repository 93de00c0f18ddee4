// The copy spool file: the raw bands of one page copy, replayed for the
// further uncollated copies of the page (driver state nTempFd, szTempPath).
#pragma once

#include <cstdint>

// Writes the whole band to the spool file. False on an error or a short write
// (the band does not stand complete in the file).
bool WriteSpoolBand(const unsigned char* pBand, int64_t nSize);

// Fills pBand with the next nSize bytes of the spool file. 0 on success, 1 on
// an error or a file that ends early; also 1 once a termination request is
// pending. Prints no message.
int ReadSpoolBand(unsigned char* pBand, int64_t nSize);

// Creates a new spool file in TMPDIR (or /tmp), O_EXCL, mode 0600; leaves its
// path in pszPath. The open descriptor, or -1.
int CreateTempFile(char* pszPath, int nSize);

// Opens a new spool file that has no name from the start (O_TMPFILE in the
// directory CreateTempFile would use), so that no ending of the process
// leaves it behind; where the file system cannot do that, a file made by
// CreateTempFile that loses its name at once. The descriptor, or -1;
// szTempPath is left empty either way.
int OpenUnnamedSpool();

// Closes the spool file, if any, which ends it (it has no name); nTempFd
// becomes -1.
void DropSpoolFile();
