// One reader of raw PPM pages ("P6", maxval 255, as ghostscript's ppmraw
// device writes them) for every test that reads rendered pages back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pwgtest {

struct PpmImage {
  int nWidth = 0;
  int nHeight = 0;
  std::vector<uint8_t> vPixels;  // RGB, line by line
};

// Splits concatenated raw PPM pages; '#' comments may stand in their
// headers. Stops at the first page that is not one (another magic number or
// maxval, a size that is not positive) or is cut short: the pages before it.
std::vector<PpmImage> ParsePpmPages(const std::string& sData);

// Reads a file holding one raw PPM page (what follows it is ignored); false
// when it cannot be read or holds none.
bool ReadPpmFile(const std::string& sPath, PpmImage* pImage);

}  // namespace pwgtest
