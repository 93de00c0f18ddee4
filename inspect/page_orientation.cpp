// The filter turns a page when the printer feeds it the other way round: the
// back sides of long-edge duplex jobs (the second, fourth, ... page written)
// and the two envelopes that enter flap first. The page stream itself carries
// no orientation, so the job setting log is the only witness.
#include "page_orientation.h"

bool IsPageTurned(const JobSettingLog& log, int nPageNumber) {
  if (!log.bWellFormed) return false;
  return log.bTurnedPaper || (log.bLongEdgeDuplex && nPageNumber % 2 == 0);
}
