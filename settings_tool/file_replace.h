// Replacing a file so that its path names a complete file at every instant:
// a backup name beside it, the new contents written to a temporary file in
// the same directory and renamed over it.
#pragma once

#include <sys/types.h>

#include <string>

// Makes pszBackup a second name of the file at pszPath (a hard link, or a
// copy with the same mode where the file system refuses the link), first
// removing a file that already has the name pszBackup. The file at pszPath
// stays where it is. Returns false, leaving no partial backup, when the
// backup cannot be made.
bool MakeBackup(const char* pszPath, const char* pszBackup);

// Copies the file pszFrom to the new file pszTo (which must not exist yet)
// with the same permission bits. Returns false, leaving no pszTo, on failure.
bool CopyFileKeepingMode(const char* pszFrom, const char* pszTo);

// Gives pszPath the contents strContents and mode nMode: writes them to a new
// temporary file beside pszPath (created exclusively), checks every write
// and the mode change, flushes the file to disk, closes it, renames it over
// pszPath and flushes the directory. Returns false when any step up to the rename fails; pszPath
// then still names its previous file and no temporary file remains.
bool ReplaceFileContents(const char* pszPath, const std::string& strContents, mode_t nMode);
