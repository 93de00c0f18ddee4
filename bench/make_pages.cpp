// bench_pages: writes a job of synthetic PPM pages ("P6", back to back) to
// standard output.
//
//   bench_pages KIND PAGES [WIDTH HEIGHT]
//
// KIND is text, photo, noise or white; the default size is A4 at 300 dpi.
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "page_patterns.h"

namespace {

constexpr int kA4Width = 2480;
constexpr int kA4Height = 3508;
constexpr int kMaxSide = 20000;

int Usage() {
  std::fprintf(stderr, "usage: bench_pages text|photo|noise|white PAGES [WIDTH HEIGHT]\n");
  return 2;
}

// Parses a positive decimal number of at most nMax; 0 when it is not one.
int ParseCount(const char* pszText, int nMax) {
  char* pszEnd = nullptr;
  const long n = std::strtol(pszText, &pszEnd, 10);
  return (*pszText != '\0' && *pszEnd == '\0' && n > 0 && n <= nMax) ? static_cast<int>(n) : 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 5) return Usage();
  PageKind eKind;
  if (!ParsePageKind(argv[1], &eKind)) return Usage();
  const int nPages = ParseCount(argv[2], 10000);
  const int nWidth = argc == 5 ? ParseCount(argv[3], kMaxSide) : kA4Width;
  const int nHeight = argc == 5 ? ParseCount(argv[4], kMaxSide) : kA4Height;
  if (nPages == 0 || nWidth == 0 || nHeight == 0) return Usage();

  const size_t nBytes = static_cast<size_t>(nWidth) * nHeight * 3;
  std::unique_ptr<unsigned char[]> pPixels(new (std::nothrow) unsigned char[nBytes]);
  if (!pPixels) {
    std::fprintf(stderr, "bench_pages: out of memory\n");
    return 1;
  }
  for (int nPage = 0; nPage < nPages; ++nPage) {
    FillPage(eKind, nPage, nWidth, nHeight, pPixels.get());
    if (std::printf("P6\n%d %d\n255\n", nWidth, nHeight) < 0 ||
        std::fwrite(pPixels.get(), 1, nBytes, stdout) != nBytes) {
      std::perror("bench_pages: write");
      return 1;
    }
  }
  if (std::fflush(stdout) != 0) {
    std::perror("bench_pages: write");
    return 1;
  }
  return 0;
}
