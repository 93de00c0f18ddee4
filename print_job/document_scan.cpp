// The document scan: image dictionaries, stream objects and the page tree's
// page count found by keyword in the mapped file, nothing decompressed, and
// the data of streams skipped where their length is given.
#include "document_scan.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <limits>

#include "descriptor.h"

namespace {

// How far before and after a key its object's dictionary is looked for;
// the dictionaries sought are short.
constexpr size_t kDictionaryReach = 4096;
// Where the "%PDF-" header may begin.
constexpr size_t kHeaderReach = 1024;
constexpr std::string_view kStreamKeyword = "stream";
// The largest width, height, length or page count taken as given.
constexpr int64_t kLargestNumber = 1000000000;

// The first occurrence of word in bytes at or after nFrom, or npos: memmem,
// which looks through megabytes of image data much faster than a search
// character by character.
size_t Find(std::string_view bytes, std::string_view word, size_t nFrom) {
  if (nFrom >= bytes.size()) return std::string_view::npos;
  const void* pFound = memmem(bytes.data() + nFrom, bytes.size() - nFrom, word.data(), word.size());
  return pFound == nullptr ? std::string_view::npos
                           : static_cast<size_t>(static_cast<const char*>(pFound) - bytes.data());
}

bool IsWhite(char c) {
  return c == '\0' || c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ';
}

// A character of a name or number, not whitespace or a delimiter.
bool IsRegular(char c) {
  return !IsWhite(c) && std::string_view("()<>[]{}/%").find(c) == std::string_view::npos;
}

size_t SkipWhite(std::string_view bytes, size_t nAt) {
  while (nAt < bytes.size() && IsWhite(bytes[nAt])) ++nAt;
  return nAt;
}

// True when the name (such as "/Image") stands whole at nAt.
bool NameAt(std::string_view bytes, size_t nAt, std::string_view name) {
  if (bytes.compare(nAt, name.size(), name) != 0) return false;
  const size_t nEnd = nAt + name.size();
  return nEnd == bytes.size() || !IsRegular(bytes[nEnd]);
}

// The unsigned integer at *pnAt (advanced past it); -1 when there is none
// or it is larger than kLargestNumber.
int64_t IntegerAt(std::string_view bytes, size_t* pnAt) {
  int64_t nValue = 0;
  const size_t nStart = *pnAt;
  for (; *pnAt < bytes.size() && bytes[*pnAt] >= '0' && bytes[*pnAt] <= '9'; ++*pnAt) {
    nValue = nValue * 10 + (bytes[*pnAt] - '0');
    if (nValue > kLargestNumber) return -1;
  }
  return *pnAt == nStart ? -1 : nValue;
}

// The direct integer value of the key in a dictionary's text; -1 when the
// key is missing or its value is something else (an indirect reference
// "12 0 R", say).
int64_t IntegerOf(std::string_view dictionary, std::string_view key) {
  for (size_t nAt = dictionary.find(key); nAt != std::string_view::npos;
       nAt = dictionary.find(key, nAt + 1)) {
    if (!NameAt(dictionary, nAt, key)) continue;
    size_t nPos = SkipWhite(dictionary, nAt + key.size());
    const int64_t nValue = IntegerAt(dictionary, &nPos);
    if (nValue < 0 || nPos == dictionary.size() || IsRegular(dictionary[nPos])) return -1;
    // "N G R" is a reference to object N.
    size_t nNext = SkipWhite(dictionary, nPos);
    if (IntegerAt(dictionary, &nNext) >= 0) {
      nNext = SkipWhite(dictionary, nNext);
      if (NameAt(dictionary, nNext, "R")) return -1;
    }
    return nValue;
  }
  return -1;
}

// The text of the object around nAt: from the "obj" keyword before it to
// the "stream" or "endobj" keyword after it, each looked for within
// kDictionaryReach.
std::string_view ObjectAround(std::string_view bytes, size_t nAt) {
  const size_t nFrom = nAt > kDictionaryReach ? nAt - kDictionaryReach : 0;
  const size_t nObj = bytes.substr(nFrom, nAt - nFrom).rfind("obj");
  const size_t nBegin = nObj == std::string_view::npos ? nFrom : nFrom + nObj;
  const std::string_view after = bytes.substr(nAt, kDictionaryReach);
  const size_t nEnd = std::min(after.find("stream"), after.find("endobj"));
  return bytes.substr(nBegin, nAt - nBegin + std::min(nEnd, after.size()));
}

// The name value of a key occurrence at nAt ("/Subtype /Image"): true when
// the key stands whole there and its value is the name.
bool KeyHasName(std::string_view bytes, size_t nAt, std::string_view key, std::string_view name) {
  return NameAt(bytes, nAt, key) && NameAt(bytes, SkipWhite(bytes, nAt + key.size()), name);
}

int64_t SaturatedAdd(int64_t nSum, int64_t nAdded) {
  return nSum > std::numeric_limits<int64_t>::max() - nAdded ? std::numeric_limits<int64_t>::max()
                                                             : nSum + nAdded;
}

// The text of a stream's dictionary: from the "obj" keyword before the
// "stream" keyword at nStream to it, looked for within kDictionaryReach and
// not before nNotBefore (the end of the stream before).
std::string_view DictionaryBefore(std::string_view bytes, size_t nNotBefore, size_t nStream) {
  const size_t nFrom =
      std::max(nNotBefore, nStream > kDictionaryReach ? nStream - kDictionaryReach : 0);
  const size_t nObj = bytes.substr(nFrom, nStream - nFrom).rfind("obj");
  const size_t nBegin = nObj == std::string_view::npos ? nFrom : nFrom + nObj;
  return bytes.substr(nBegin, nStream - nBegin);
}

// Adds an image's samples when the dictionary is an image's.
void TakeImage(std::string_view dictionary, DocumentScan* pScan) {
  constexpr std::string_view kSubtype = "/Subtype";
  bool bImage = false;
  for (size_t nAt = dictionary.find(kSubtype); nAt != std::string_view::npos && !bImage;
       nAt = dictionary.find(kSubtype, nAt + 1)) {
    bImage = KeyHasName(dictionary, nAt, kSubtype, "/Image");
  }
  if (!bImage) return;
  ++pScan->nImages;
  const int64_t nWidth = IntegerOf(dictionary, "/Width");
  const int64_t nHeight = IntegerOf(dictionary, "/Height");
  // Both at most kLargestNumber: the product fits.
  if (nWidth > 0 && nHeight > 0) {
    pScan->nImageSamples = SaturatedAdd(pScan->nImageSamples, nWidth * nHeight);
  }
}

// The largest /Count of a /Type /Pages dictionary between nFrom and nTo:
// the root's, which counts every page.
void TakePageCounts(std::string_view bytes, size_t nFrom, size_t nTo, DocumentScan* pScan) {
  constexpr std::string_view kType = "/Type";
  const std::string_view part = bytes.substr(0, nTo);
  for (size_t nAt = Find(part, kType, nFrom); nAt != std::string_view::npos;
       nAt = Find(part, kType, nAt + 1)) {
    if (!KeyHasName(bytes, nAt, kType, "/Pages")) continue;
    pScan->nPages = std::max(pScan->nPages, IntegerOf(ObjectAround(bytes, nAt), "/Count"));
  }
}

// Takes the stream object whose "stream" keyword is at nStream, the stream
// before having ended at nNotBefore: counts it, and its image. Returns
// where its data ends as far as a direct /Length tells, so that the walk
// does not look through the data.
size_t TakeStream(std::string_view bytes, size_t nNotBefore, size_t nStream, DocumentScan* pScan) {
  ++pScan->nStreams;
  const std::string_view dictionary = DictionaryBefore(bytes, nNotBefore, nStream);
  TakeImage(dictionary, pScan);
  const size_t nData = nStream + kStreamKeyword.size();
  const int64_t nLength = IntegerOf(dictionary, "/Length");
  if (nLength <= 0) return nData;
  return nData + std::min(static_cast<size_t>(nLength), bytes.size() - nData);
}

// Walks the file from stream keyword to stream keyword: page-tree
// dictionaries are looked for between streams, image dictionaries before
// them; the data of a stream with a direct length is skipped.
void Walk(std::string_view bytes, DocumentScan* pScan) {
  constexpr std::string_view kEnd = "end";
  for (size_t nPos = 0; nPos < bytes.size();) {
    const size_t nStream = Find(bytes, kStreamKeyword, nPos);
    TakePageCounts(bytes, nPos, std::min(nStream, bytes.size()), pScan);
    if (nStream == std::string_view::npos) return;
    if (nStream >= kEnd.size() && bytes.compare(nStream - kEnd.size(), kEnd.size(), kEnd) == 0) {
      nPos = nStream + kStreamKeyword.size();  // "endstream"
    } else {
      nPos = TakeStream(bytes, nPos, nStream, pScan);
    }
  }
}

// A read-only mapping of a file's first bytes, unmapped with its owner.
class MappedFile {
 public:
  MappedFile(int nFd, size_t nLength) : m_nLength(nLength) {
    void* pData = nLength > 0 ? mmap(nullptr, nLength, PROT_READ, MAP_PRIVATE, nFd, 0) : MAP_FAILED;
    if (pData != MAP_FAILED) m_pData = static_cast<const char*>(pData);
  }
  ~MappedFile() {
    if (m_pData != nullptr) munmap(const_cast<char*>(m_pData), m_nLength);
  }
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  // The mapped bytes; empty when the file could not be mapped.
  std::string_view Bytes() const {
    return m_pData != nullptr ? std::string_view(m_pData, m_nLength) : std::string_view();
  }

 private:
  const char* m_pData = nullptr;
  size_t m_nLength;
};

}  // namespace

DocumentScan ScanDocumentBytes(std::string_view bytes) {
  DocumentScan scan;
  scan.nScannedBytes = static_cast<int64_t>(bytes.size());
  scan.nFileBytes = scan.nScannedBytes;
  scan.bPdf = bytes.substr(0, kHeaderReach).find("%PDF-") != std::string_view::npos;
  if (!scan.bPdf) return scan;
  Walk(bytes, &scan);
  return scan;
}

DocumentScan ScanDocument(const std::string& strPath) {
  const Descriptor file(open(strPath.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat stInfo;
  if (!file.Valid() || fstat(file.Get(), &stInfo) != 0 || !S_ISREG(stInfo.st_mode)) return {};
  const int64_t nSize = stInfo.st_size;
  const MappedFile mapped(file.Get(), static_cast<size_t>(std::min(nSize, kDocumentScanLimit)));
  if (mapped.Bytes().empty()) return {};
  DocumentScan scan = ScanDocumentBytes(mapped.Bytes());
  scan.nFileBytes = nSize;
  return scan;
}

int64_t ImageSamplesPerPage(const DocumentScan& scan) {
  if (scan.nImageSamples == 0) return 0;
  if (scan.nPages > 0) {
    const double dWhole = static_cast<double>(scan.nImageSamples) *
                          static_cast<double>(std::max(scan.nFileBytes, scan.nScannedBytes)) /
                          static_cast<double>(std::max<int64_t>(1, scan.nScannedBytes));
    return static_cast<int64_t>(std::min(dWhole / static_cast<double>(scan.nPages), 1e18));
  }
  return scan.nImageSamples / std::max<int64_t>(1, scan.nStreams - scan.nImages);
}
