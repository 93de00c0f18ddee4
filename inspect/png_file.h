// One PNG image written row by row through libpng.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// An 8-bit grey or RGB PNG file being written. The file is closed when the
// object goes away; an unfinished file is left incomplete on disk.
class PngFile {
 public:
  PngFile() = default;
  ~PngFile();
  PngFile(const PngFile&) = delete;
  PngFile& operator=(const PngFile&) = delete;

  // Creates (or truncates) pszPath for an image of nWidth x nHeight pixels,
  // 3 bytes per pixel when bColour, else 1. False with *pError on failure.
  bool Open(const char* pszPath, uint32_t nWidth, uint32_t nHeight, bool bColour,
            std::string* pError);

  // Writes the next row (nWidth pixels). False with *pError on failure.
  bool WriteRow(const uint8_t* pRow, std::string* pError);

  // Ends the image and closes the file. False with *pError on failure.
  bool Finish(std::string* pError);

 private:
  static void OnError(void* pPng, const char* pszMessage);
  bool StartImage(uint32_t nWidth, uint32_t nHeight, bool bColour);
  bool PutRow(const uint8_t* pRow);
  bool EndImage();
  void Release();

  FILE* m_pFile = nullptr;
  void* m_pPng = nullptr;   // png_structp
  void* m_pInfo = nullptr;  // png_infop
  std::string m_strPath;
  char m_szError[256] = "";
};
