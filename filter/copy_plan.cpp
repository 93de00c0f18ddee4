// The copy plan: copies, spool, sheets and the source of every page body.
#include "copy_plan.h"

CopyPlan PlanCopies(const PrintSettings& stSettings) {
  const bool bUncollated = stSettings.nCollate == 0 && stSettings.nCopies > 1;
  if (!bUncollated) return {1, false, false, 1};
  const bool bPerSheet = IsDuplex(stSettings);
  return {stSettings.nCopies, true, bPerSheet, bPerSheet ? kMaxKeptBodies : 1};
}

BodySource BodySourceOf(const CopyPlan& stPlan, int64_t nPageNumber, int nCopyIndex) {
  const int nFirstCopy = stPlan.bPerSheet && nPageNumber == 0 ? 1 : 0;
  return stPlan.bSpool && nCopyIndex > nFirstCopy ? BodySource::kReplay : BodySource::kNew;
}

namespace {

// A sheet with a front only gets a white back before each further copy.
bool HasWhiteBack(const CopyPlan& stPlan, int nSides) {
  return stPlan.bPerSheet && nSides == 1;
}

bool IsValidShape(const CopyPlan& stPlan, int nSides) {
  return nSides == 1 || (nSides == 2 && stPlan.bPerSheet);
}

}  // namespace

int OutputCount(const CopyPlan& stPlan, int nSides) {
  if (!IsValidShape(stPlan, nSides)) return 0;
  const int nPerCopy = nSides + (HasWhiteBack(stPlan, nSides) ? 1 : 0);
  return nSides + (stPlan.nCopies - 1) * nPerCopy;
}

CopyOutput OutputAt(const CopyPlan& stPlan, int nSides, int nIndex) {
  if (nIndex < nSides) return {0, nIndex, BodySource::kNew};
  const bool bWhiteBack = HasWhiteBack(stPlan, nSides);
  const int nPerCopy = nSides + (bWhiteBack ? 1 : 0);
  const int nCopy = 1 + (nIndex - nSides) / nPerCopy;
  const int nSlot = (nIndex - nSides) % nPerCopy;
  if (bWhiteBack && nSlot == 0) {
    return {nCopy, kWhiteBackSide, BodySourceOf(stPlan, 0, nCopy)};
  }
  // Any input page (numbered from 1) has the same source.
  return {nCopy, bWhiteBack ? nSlot - 1 : nSlot, BodySourceOf(stPlan, 1, nCopy)};
}

bool RollsBackSide(bool bBlank, bool bSpooled) {
  return bBlank || !bSpooled;
}
