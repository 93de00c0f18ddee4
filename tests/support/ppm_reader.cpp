#include "ppm_reader.h"

#include <cctype>
#include <charconv>

#include "file_io.h"

namespace pwgtest {
namespace {

// Walks the header words of concatenated pages.
class PpmCursor {
 public:
  explicit PpmCursor(const std::string& sData) : m_sData(sData) {}

  bool AtEnd() const { return m_nPos >= m_sData.size(); }

  // The next header word, after white space and comments, and the single
  // white-space byte after it.
  std::string NextWord() {
    std::string sWord;
    while (m_nPos < m_sData.size()) {
      const char c = m_sData[m_nPos];
      if (c == '#' && sWord.empty()) {
        while (m_nPos < m_sData.size() && m_sData[m_nPos] != '\n') ++m_nPos;
      } else if (std::isspace(static_cast<unsigned char>(c))) {
        if (!sWord.empty()) break;
        ++m_nPos;
      } else {
        sWord += c;
        ++m_nPos;
      }
    }
    ++m_nPos;
    return sWord;
  }

  // The next header word as a positive number; 0 when it is not one.
  int NextNumber() {
    const std::string sWord = NextWord();
    int nValue = 0;
    auto [pEnd, ec] = std::from_chars(sWord.data(), sWord.data() + sWord.size(), nValue);
    return ec == std::errc() && pEnd == sWord.data() + sWord.size() && nValue > 0 ? nValue : 0;
  }

  // Takes nSize bytes into *pOut; false when fewer are left.
  bool Take(size_t nSize, std::vector<uint8_t>* pOut) {
    if (m_nPos > m_sData.size() || m_sData.size() - m_nPos < nSize) return false;
    pOut->assign(m_sData.begin() + static_cast<std::ptrdiff_t>(m_nPos),
                 m_sData.begin() + static_cast<std::ptrdiff_t>(m_nPos + nSize));
    m_nPos += nSize;
    return true;
  }

 private:
  const std::string& m_sData;
  size_t m_nPos = 0;
};

}  // namespace

std::vector<PpmImage> ParsePpmPages(const std::string& sData) {
  std::vector<PpmImage> vPages;
  PpmCursor stCursor(sData);
  while (!stCursor.AtEnd()) {
    if (stCursor.NextWord() != "P6") break;
    PpmImage stImage;
    stImage.nWidth = stCursor.NextNumber();
    stImage.nHeight = stCursor.NextNumber();
    if (stCursor.NextNumber() != 255 || stImage.nWidth == 0 || stImage.nHeight == 0) break;
    const size_t nSize = static_cast<size_t>(stImage.nWidth) * stImage.nHeight * 3;
    if (!stCursor.Take(nSize, &stImage.vPixels)) break;
    vPages.push_back(std::move(stImage));
  }
  return vPages;
}

bool ReadPpmFile(const std::string& sPath, PpmImage* pImage) {
  std::string sData;
  if (!ReadFile(sPath, &sData)) return false;
  std::vector<PpmImage> vPages = ParsePpmPages(sData);
  if (vPages.empty()) return false;
  *pImage = std::move(vPages.front());
  return true;
}

}  // namespace pwgtest
