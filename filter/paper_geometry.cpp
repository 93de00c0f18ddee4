// The paper information files of a model: "paperinfij2" (page image size in
// pixels) and, in the same directory, "ImagingArea" (printable area) and
// "PaperDimension" (paper size in points).
#include <array>
#include <cstdio>
#include <cstring>
#include <string>

#include "file_handle.h"
#include "job_settings.h"
#include "paper_file_reader.h"

namespace {

using paper_files::FindGeometryLine;
using paper_files::kEntryWordSize;
using paper_files::kImagingAreaName;
using paper_files::kPaperDimensionName;
using paper_files::kPaperInfoName;
using paper_files::NamesPaper;

int16_t Difference16(int32_t nMinuend, int32_t nSubtrahend) {
  return static_cast<int16_t>(static_cast<int16_t>(nMinuend) - static_cast<int16_t>(nSubtrahend));
}

}  // namespace

int ReadPaperInfo(const char* pszPath, PrintSettings* pSettings) {
  const char* pszName = GetSettingValue("PageSize");
  if (pszName == nullptr) pszName = "";
  if (pszPath == nullptr) return PrintErrorMessage(1, nullptr);

  FileHandle pFile(std::fopen(pszPath, "r"));
  if (!pFile) return PrintErrorMessage(1, pszPath);

  // A file that opens but cannot be read (a directory, an I/O error) is
  // reported like one that cannot be opened, not as a malformed one.
  auto Malformed = [&]() {
    return std::ferror(pFile.get()) ? PrintErrorMessage(1, pszPath) : PrintErrorMessage(6, pszName);
  };
  if (!paper_files::SkipPaperInfoHeader(pFile.get())) return Malformed();

  char szWord[kEntryWordSize];
  while (!std::feof(pFile.get())) {
    int32_t nWidth = 0;
    int32_t nHeight = 0;
    if (paper_files::ScanPaperInfoEntry(pFile.get(), szWord, kEntryWordSize, &nWidth, &nHeight) <
        3) {
      return Malformed();
    }
    if (NamesPaper(szWord, pszName)) {
      const auto nWidth16 = static_cast<int16_t>(nWidth);
      const auto nHeight16 = static_cast<int16_t>(nHeight);
      // A page without pixels cannot be printed: such an entry is as
      // malformed as one without numbers, and is refused before any output.
      if (nWidth16 <= 0 || nHeight16 <= 0) return PrintErrorMessage(6, pszName);
      pSettings->nPixelWidth = nWidth16;
      pSettings->nPixelHeight = nHeight16;
      return 0;
    }
  }
  return PrintErrorMessage(7, pszName);
}

int ReadPaperGeometry(const char* pszPath, PrintSettings* pSettings, const RcInfo* pRcInfo) {
  const char* pszName = GetCurrentItemValue("PageSize", pRcInfo);
  if (pszName == nullptr) pszName = "";
  if (pszPath == nullptr) return PrintErrorMessage(1, nullptr);

  // The other two files stand where the path names "paperinfij2", with the
  // same prefix ("/x/my_paperinfij2.txt" gives "/x/my_ImagingArea"). A path
  // without that name gives no place to look: reported as unopenable.
  const std::string strPath(pszPath);
  const size_t nCut = strPath.find(kPaperInfoName);
  if (nCut == std::string::npos) return PrintErrorMessage(1, pszPath);
  const std::string strImagingArea = strPath.substr(0, nCut) + kImagingAreaName;
  const std::string strPaperDimension = strPath.substr(0, nCut) + kPaperDimensionName;

  std::array<int32_t, 4> anArea = {0, 0, 0, 0};
  int nResult = 7;
  {
    FileHandle pFile(std::fopen(strImagingArea.c_str(), "r"));
    if (!pFile) return PrintErrorMessage(1, strImagingArea.c_str());
    const int nFields = FindGeometryLine(pFile.get(), pszName, anArea.data(), 4);
    // A file that opens but cannot be read (a directory, an I/O error) is not
    // a file without the entry: it is reported like one that cannot be opened.
    if (nFields < 0 && std::ferror(pFile.get())) {
      return PrintErrorMessage(1, strImagingArea.c_str());
    }
    if (nFields >= 0 && nFields < 5) return 13;
    if (nFields == 5) {
      pSettings->nAreaLeft = static_cast<int16_t>(anArea[0]);
      nResult = 0;
    }
  }

  FileHandle pFile(std::fopen(strPaperDimension.c_str(), "r"));
  if (!pFile) return PrintErrorMessage(1, strPaperDimension.c_str());
  std::array<int32_t, 2> anSize = {0, 0};
  const int nFields = FindGeometryLine(pFile.get(), pszName, anSize.data(), 2);
  if (nFields < 0 && std::ferror(pFile.get())) {
    return PrintErrorMessage(1, strPaperDimension.c_str());
  }
  if (nFields < 0) return nResult == 7 ? PrintErrorMessage(7, pszName) : nResult;
  if (nFields < 3) return PrintErrorMessage(14, pszName);

  pSettings->nPaperWidth = static_cast<int16_t>(anSize[0]);
  pSettings->nPaperHeight = static_cast<int16_t>(anSize[1]);
  pSettings->nAreaWidth = Difference16(anSize[0], anArea[0]);
  pSettings->nAreaTop = Difference16(anSize[1], anArea[3]);
  pSettings->nAreaHeight = Difference16(anSize[1], anArea[1]);
  return 0;
}
