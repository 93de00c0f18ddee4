// What one printer model offers, read from its own files: the items of each
// list setting that its function list enables, the copies range, the
// defaults of its settings file and its paper catalogue.
#pragma once

#include <string>
#include <vector>

#include "paper_catalog.h"
#include "vxfiletool.h"

// The enabled items of one list setting, in the order of the settings
// table, and the settings file's choice (the first enabled item when the
// file names none of them).
struct ListOffer {
  std::vector<std::string> items;
  std::string strDefault;

  bool Offers(const std::string& strItem) const;
};

struct ModelOffer {
  std::string strModel;   // as in the folder name, e.g. "VX100"
  std::string strInfDir;  // "<printers dir><model>/inf/"
  ListOffer pageSizes;    // PageSize
  ListOffer mediaTypes;   // MediaType
  ListOffer inputSlots;   // InputSlot
  ListOffer resolutions;  // VXResolution
  ListOffer duplex;       // VXDuplex
  ListOffer colorModes;   // VXMonoColor
  ListOffer collate;      // Collate
  ListOffer skipBlank;    // VXSkipBlank
  int nCopiesMin = 1;     // Copies range of the function list
  int nCopiesMax = 1;
  int nDpi = 0;         // page image resolution of paperinfij2 ("300dpi")
  PaperCatalog papers;  // the paper files
};

// The list settings an offer holds, in the order of the settings table.
constexpr int kOfferedListParams[] = {
    kParamMediaType, kParamPageSize,  kParamInputSlot, kParamResolution,
    kParamCollate,   kParamMonoColor, kParamDuplex,    kParamSkipBlank,
};

// The offer's list of parameter nParam (one of kOfferedListParams), or
// nullptr for any other parameter.
const ListOffer* ListOfferOf(const ModelOffer& offer, int nParam);
ListOffer* ListOfferOf(ModelOffer* pOffer, int nParam);

// Reads the model strModel below strPrintersDir (ending in '/'): its
// function list "vx<model>func" (with the settings tool's reader), its
// settings file "vx<model>rc" and its paper files. Uses a settings table of
// its own, so concurrent reads of different models do not meet. False with
// the reason in *pstrError when a file is missing or unreadable, or when the
// model offers no paper size.
bool ReadModelOffer(const std::string& strPrintersDir, const std::string& strModel,
                    ModelOffer* pOffer, std::string* pstrError);

// As ReadModelOffer, for a model whose files are in strInfDir (ending in
// '/') instead of below a printers directory.
bool ReadModelOfferFrom(const std::string& strInfDir, const std::string& strModel,
                        ModelOffer* pOffer, std::string* pstrError);

// The model folders below strPrintersDir that hold a function list, sorted
// by name; only names usable in paths (letters, digits, '-', '_', at most 31).
std::vector<std::string> ListModels(const std::string& strPrintersDir);
