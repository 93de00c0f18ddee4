// What the job side needs to know of a job before its pages are rendered:
// the page image size of its paper and whether it prints both sides.
#pragma once

#include <string>

#include "model_offer.h"

struct JobGeometry {
  int nWidth = 0;  // page image in pixels, as pwgfilter expects each page
  int nHeight = 0;
  bool bDuplex = false;  // VXDuplex other than "None"
};

// Reads the job's settings file (strRcPath, written by the settings tool)
// with a settings table of its own and looks its PageSize up in the model's
// paper catalogue (offer.papers), which holds the numbers pwgfilter prints
// with. False with the reason in *pstrError when the file cannot be read or
// the paper size has no usable page image size.
bool ReadJobGeometry(const std::string& strRcPath, const ModelOffer& offer, JobGeometry* pGeometry,
                     std::string* pstrError);
