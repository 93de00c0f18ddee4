// The borderless sizes of a model in vxprinter's attributes and its checks
// of job requests.
#include "media_offer.h"

#include <vector>

#include "app_context.h"
#include "standard_names.h"

namespace {

// All four must be present as integers equal to zero for a media-col to count as borderless.
constexpr const char* kMarginNames[] = {"media-bottom-margin", "media-left-margin",
                                        "media-right-margin", "media-top-margin"};
// The attributes whose collections may hold borderless entries.
constexpr const char* kMediaColLists[] = {"media-col-database", "media-col-ready"};

// True when the collection is a borderless entry of a size without a
// borderless variant on the model.
bool IsUnofferedBorderless(ipp_t* pCol, const ModelOffer& offer) {
  if (!IsBorderlessMediaCol(pCol)) return false;
  const char* pszName = MediaColSizeName(pCol);
  // A borderless entry whose size cannot be named counts as unoffered, so it is filtered from
  // responses and refused in jobs.
  return pszName == nullptr || !OffersBorderless(offer, pszName);
}

// Replaces the named collection attribute of the response by the one
// without the unoffered borderless entries.
void FilterMediaCols(ipp_t* pResponse, const char* pszName, const ModelOffer& offer) {
  ipp_attribute_t* pAttr = ippFindAttribute(pResponse, pszName, IPP_TAG_BEGIN_COLLECTION);
  if (pAttr == nullptr) return;
  std::vector<ipp_t*> kept;
  const int nCount = ippGetCount(pAttr);
  for (int i = 0; i < nCount; ++i) {
    ipp_t* pCol = ippGetCollection(pAttr, i);
    if (!IsUnofferedBorderless(pCol, offer)) kept.push_back(pCol);
  }
  // Nothing removed: the attribute is left exactly as it was.
  if (static_cast<int>(kept.size()) == nCount) return;
  // Every entry removed: the whole attribute goes, instead of being replaced by an empty list.
  if (kept.empty()) {
    ippDeleteAttribute(pResponse, pAttr);
    return;
  }
  // The kept collections are copied into the new attribute before the old
  // one (which owns them) is deleted.
  const ipp_tag_t group = ippGetGroupTag(pAttr);
  ipp_attribute_t* pNew =
      ippAddCollections(pResponse, group, pszName, static_cast<int>(kept.size()),
                        const_cast<const ipp_t**>(kept.data()));
  // If the new attribute cannot be added, the old one is kept, so the response keeps the full list
  // rather than losing it.
  if (pNew != nullptr) ippDeleteAttribute(pResponse, pAttr);
}

// The model of the client's printer, nullptr when there is none.
const ModelOffer* OfferOfClient(pappl_client_t* client) {
  pappl_printer_t* pPrinter = papplClientGetPrinter(client);
  // A request with no printer (a system request) has no model, and the callers then skip their
  // checks.
  if (pPrinter == nullptr) return nullptr;
  pappl_pr_driver_data_t data;
  papplPrinterGetDriverData(pPrinter, &data);
  // A null extension means the printer's driver is not one of the model drivers.
  const ModelDriver* pDriver = static_cast<const ModelDriver*>(data.extension);
  return pDriver != nullptr ? &pDriver->offer : nullptr;
}

}  // namespace

bool OffersBorderless(const ModelOffer& offer, const char* pszPwg) {
  const PageSizeName* pName = pszPwg != nullptr ? FindPageSizeByPwg(pszPwg, true) : nullptr;
  return pName != nullptr && offer.pageSizes.Offers(pName->pszItem);
}

bool IsBorderlessMediaCol(ipp_t* pCol) {
  for (const char* pszMargin : kMarginNames) {
    ipp_attribute_t* pMargin = ippFindAttribute(pCol, pszMargin, IPP_TAG_INTEGER);
    // A missing margin, or one with a non-integer value, makes the collection count as bordered.
    if (pMargin == nullptr || ippGetInteger(pMargin, 0) != 0) return false;
  }
  return true;
}

const char* MediaColSizeName(ipp_t* pCol) {
  // IPP_TAG_ZERO matches any value tag, so a name sent as keyword or as name is found alike.
  const char* pszName =
      ippGetString(ippFindAttribute(pCol, "media-size-name", IPP_TAG_ZERO), 0, nullptr);
  if (pszName != nullptr) return pszName;
  ipp_t* pSize =
      ippGetCollection(ippFindAttribute(pCol, "media-size", IPP_TAG_BEGIN_COLLECTION), 0);
  ipp_attribute_t* pX = ippFindAttribute(pSize, "x-dimension", IPP_TAG_INTEGER);
  ipp_attribute_t* pY = ippFindAttribute(pSize, "y-dimension", IPP_TAG_INTEGER);
  if (pX == nullptr || pY == nullptr) return nullptr;
  // The dimensions are in hundredths of a millimetre, so 21000 by 29700 gives the PWG name of A4.
  pwg_media_t* pMedia = pwgMediaForSize(ippGetInteger(pX, 0), ippGetInteger(pY, 0));
  return pMedia != nullptr ? pMedia->pwg : nullptr;
}

void RemoveUnofferedBorderless(ipp_t* pResponse, const ModelOffer& offer) {
  for (const char* pszName : kMediaColLists) FilterMediaCols(pResponse, pszName, offer);
}

bool CheckRequestedMedia(pappl_client_t* client, const ModelOffer& offer) {
  ipp_attribute_t* pMediaCol =
      ippFindAttribute(papplClientGetRequest(client), "media-col", IPP_TAG_BEGIN_COLLECTION);
  // Only the first value of media-col is checked, and a request without media-col passes.
  if (pMediaCol == nullptr || !IsUnofferedBorderless(ippGetCollection(pMediaCol, 0), offer)) {
    return true;
  }
  const char* pszName = MediaColSizeName(ippGetCollection(pMediaCol, 0));
  ipp_t* pResponse = papplClientRespondIPP(
      client, IPP_STATUS_ERROR_ATTRIBUTES_OR_VALUES,
      "This printer has no borderless %s: ask for it with margins", pszName ? pszName : "size");
  if (pResponse != nullptr) {
    // The refused media-col is copied into the unsupported-attributes group, so the client sees
    // which value it must change.
    ipp_attribute_t* pCopy = ippCopyAttribute(pResponse, pMediaCol, 0);
    if (pCopy != nullptr) ippSetGroupTag(pResponse, &pCopy, IPP_TAG_UNSUPPORTED_GROUP);
  }
  papplLogClient(client, PAPPL_LOGLEVEL_ERROR, "No borderless %s on this printer",
                 pszName ? pszName : "size");
  return false;
}

bool CheckJobMedia(pappl_client_t* client) {
  const ModelOffer* pOffer = OfferOfClient(client);
  return pOffer == nullptr || CheckRequestedMedia(client, *pOffer);
}

void ReviewMediaAttributes(pappl_client_t* client) {
  ipp_t* pRequest = papplClientGetRequest(client);
  ipp_t* pResponse = papplClientGetResponse(client);
  // Only Get-Printer-Attributes responses are filtered; responses to every other operation are
  // left as they are.
  if (pRequest == nullptr || pResponse == nullptr ||
      ippGetOperation(pRequest) != IPP_OP_GET_PRINTER_ATTRIBUTES) {
    return;
  }
  const ModelOffer* pOffer = OfferOfClient(client);
  if (pOffer != nullptr) RemoveUnofferedBorderless(pResponse, *pOffer);
}
