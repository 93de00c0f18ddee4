// Counting the sheets of a CUPS job for cupsd's page count.
#include "sheet_count.h"

#include <climits>
#include <cstring>

bool CupsdHalvesCount(int nOptions, cups_option_t* pOptions) {
  const char* pszSides = cupsGetOption("sides", nOptions, pOptions);
  return pszSides != nullptr && std::strcmp(pszSides, "one-sided") != 0;
}

int SheetsSoFar(const SheetProgress& progress) {
  const long long nCopies = progress.nCopies > 0 ? progress.nCopies : 1;
  const long long nPages = progress.nPagesSent > 0 ? progress.nPagesSent : 0;
  long long nSheets = 0;
  if (progress.bCollate) {
    // Each copy is sent whole; in duplex each starts on a sheet of its own,
    // which only counts once the length of a copy is known. Until then the
    // sheets begun, as if the copies were one document, are fewer.
    if (!progress.bDuplex) {
      nSheets = nPages;
    } else if (progress.bComplete) {
      nSheets = nCopies * ((nPages / nCopies + 1) / 2);
    } else {
      nSheets = (nPages + 1) / 2;
    }
  } else {
    // Pages are sent once; pwgfilter makes the copies of each page, or of
    // each sheet in duplex.
    nSheets = (progress.bDuplex ? (nPages + 1) / 2 : nPages) * nCopies;
  }
  return nSheets < INT_MAX ? static_cast<int>(nSheets) : INT_MAX;
}

int CupsdCount(int nSheets, bool bCupsdHalves) {
  if (!bCupsdHalves) return nSheets;
  return nSheets < INT_MAX / 2 ? nSheets * 2 : INT_MAX;
}
