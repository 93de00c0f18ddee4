// Keeping the PIN of a private job off the filter's command line as other
// users see it (ps, /proc/<pid>/cmdline).
#pragma once

// Overwrites with '*', in place, the values of the options that carry a PIN
// (job-password, VXHoldKey; names in any case) in a job's option string as
// CUPS passes it (argv[5], libcups' syntax: name=value separated by spaces,
// values quoted with ' or " or escaped with \). The length stays, so the
// process's argument area keeps its size; the caller keeps a copy of the
// string to read the options from.
void HidePinsInPlace(char* pszOptions);
