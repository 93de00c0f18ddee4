// libpng reports errors by longjmp; every libpng call sits in a small member
// function that sets the jump point and holds no object with a destructor.
#include "png_file.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstring>

namespace {

// Pages are large and the files are for looking at: the fastest deflate and
// the one cheap row filter, which on photo pages compresses as well as the
// adaptive choice in two thirds of the time.
constexpr int kCompressionLevel = 1;

}  // namespace

PngFile::~PngFile() {
  Release();
}

void PngFile::Release() {
  if (m_pPng) {
    auto pPng = static_cast<png_structp>(m_pPng);
    auto pInfo = static_cast<png_infop>(m_pInfo);
    png_destroy_write_struct(&pPng, pInfo ? &pInfo : nullptr);
  }
  m_pPng = m_pInfo = nullptr;
  if (m_pFile) std::fclose(m_pFile);
  m_pFile = nullptr;
}

void PngFile::OnError(void* pPng, const char* pszMessage) {
  auto png = static_cast<png_structp>(pPng);
  auto* pSelf = static_cast<PngFile*>(png_get_error_ptr(png));
  std::snprintf(pSelf->m_szError, sizeof pSelf->m_szError, "%s", pszMessage);
  png_longjmp(png, 1);
}

bool PngFile::Open(const char* pszPath, uint32_t nWidth, uint32_t nHeight, bool bColour,
                   std::string* pError) {
  Release();
  m_strPath = pszPath;
  m_pFile = std::fopen(pszPath, "wb");
  if (!m_pFile) {
    *pError = "cannot create " + m_strPath + ": " + std::strerror(errno);
    return false;
  }
  png_structp pPng = png_create_write_struct(
      PNG_LIBPNG_VER_STRING, this,
      [](png_structp png, png_const_charp pszMessage) { OnError(png, pszMessage); }, nullptr);
  png_infop pInfo = pPng ? png_create_info_struct(pPng) : nullptr;
  m_pPng = pPng;
  m_pInfo = pInfo;
  if (!pInfo || !StartImage(nWidth, nHeight, bColour)) {
    *pError = "cannot write " + m_strPath + ": " + (m_szError[0] ? m_szError : "out of memory");
    return false;
  }
  return true;
}

bool PngFile::StartImage(uint32_t nWidth, uint32_t nHeight, bool bColour) {
  auto pPng = static_cast<png_structp>(m_pPng);
  auto pInfo = static_cast<png_infop>(m_pInfo);
  if (setjmp(png_jmpbuf(pPng))) return false;
  png_init_io(pPng, m_pFile);
  png_set_compression_level(pPng, kCompressionLevel);
  png_set_filter(pPng, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
  png_set_IHDR(pPng, pInfo, nWidth, nHeight, 8, bColour ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_GRAY,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_pHYs(pPng, pInfo, 11811, 11811, PNG_RESOLUTION_METER);  // 300 dpi
  png_write_info(pPng, pInfo);
  return true;
}

bool PngFile::WriteRow(const uint8_t* pRow, std::string* pError) {
  if (PutRow(pRow)) return true;
  *pError = "cannot write " + m_strPath + ": " + m_szError;
  return false;
}

bool PngFile::PutRow(const uint8_t* pRow) {
  auto pPng = static_cast<png_structp>(m_pPng);
  if (setjmp(png_jmpbuf(pPng))) return false;
  png_write_row(pPng, pRow);
  return true;
}

bool PngFile::Finish(std::string* pError) {
  bool bOk = EndImage();
  if (bOk && std::fflush(m_pFile) != 0) {
    std::snprintf(m_szError, sizeof m_szError, "%s", std::strerror(errno));
    bOk = false;
  }
  int nClose = std::fclose(m_pFile);
  m_pFile = nullptr;
  if (bOk && nClose != 0) {
    std::snprintf(m_szError, sizeof m_szError, "%s", std::strerror(errno));
    bOk = false;
  }
  if (!bOk) *pError = "cannot write " + m_strPath + ": " + m_szError;
  Release();
  return bOk;
}

bool PngFile::EndImage() {
  auto pPng = static_cast<png_structp>(m_pPng);
  if (setjmp(png_jmpbuf(pPng))) return false;
  png_write_end(pPng, nullptr);
  return true;
}
