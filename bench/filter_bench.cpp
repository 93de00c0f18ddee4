// Micro-benchmarks of the filter's hot paths on A4 pages at 300 dpi:
// EncodeLine, RgbToGray, IsBlankPage and WritePageBody, in MB/s of input.
//
// WritePageBody writes the printer data to standard output, so file
// descriptor 1 is pointed at /dev/null while the benchmarks run and the
// results are printed through a copy of the original descriptor.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ext/stdio_filebuf.h>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "job_driver.h"
#include "line_encoder.h"
#include "page_body.h"
#include "page_header.h"
#include "page_patterns.h"

namespace {

constexpr int kWidth = 2480;
constexpr int kHeight = 3508;
constexpr size_t kStride = static_cast<size_t>(kWidth) * 3;
constexpr size_t kPageBytes = kStride * kHeight;

// One generated page per kind, made on first use and kept for the run.
const std::vector<unsigned char>& Page(PageKind eKind) {
  static std::map<PageKind, std::vector<unsigned char>> mapPages;
  auto it = mapPages.find(eKind);
  if (it == mapPages.end()) {
    std::vector<unsigned char> aPixels(kPageBytes);
    FillPage(eKind, 0, kWidth, kHeight, aPixels.data());
    it = mapPages.emplace(eKind, std::move(aPixels)).first;
  }
  return it->second;
}

// The page converted to grey, one byte per pixel.
std::vector<unsigned char> GrayPage(PageKind eKind) {
  const std::vector<unsigned char>& aRgb = Page(eKind);
  std::vector<unsigned char> aGray(static_cast<size_t>(kWidth) * kHeight);
  for (int y = 0; y < kHeight; ++y)
    RgbToGray(aGray.data() + static_cast<size_t>(y) * kWidth, aRgb.data() + kStride * y, kWidth);
  return aGray;
}

// A job record for an A4 page in the given colour mode, printed upright.
JobSettings MakeJob(bool bColour) {
  JobSettings stJob;
  std::memset(&stJob, 0, sizeof(stJob));
  PrintSettings& s = stJob.stSettings;
  s.nPaperSize = 9;
  s.nPaperWidth = 595;
  s.nPaperHeight = 842;
  s.nPixelWidth = kWidth;
  s.nPixelHeight = kHeight;
  s.nBytesPerLine = static_cast<int64_t>(kStride);
  s.nColorMode = bColour ? 1 : 0;
  return stJob;
}

// Points the band buffer at a page for the duration of one benchmark.
class BandBufferScope {
 public:
  explicit BandBufferScope(const std::vector<unsigned char>& aPage) {
    pBandBuffer = const_cast<unsigned char*>(aPage.data());
    nBandBufferSize = static_cast<int64_t>(aPage.size());
  }
  ~BandBufferScope() {
    pBandBuffer = nullptr;
    nBandBufferSize = 0;
  }
  BandBufferScope(const BandBufferScope&) = delete;
  BandBufferScope& operator=(const BandBufferScope&) = delete;
};

void BenchEncodeLine(benchmark::State& state, PageKind eKind, bool bGray) {
  const std::vector<unsigned char> aPage = bGray ? GrayPage(eKind) : Page(eKind);
  const uint32_t nBytesPerPixel = bGray ? 1 : 3;
  const size_t nLineBytes = static_cast<size_t>(kWidth) * nBytesPerPixel;
  LineEncoder stEncoder{static_cast<uint32_t>(nLineBytes), 1, nBytesPerPixel, nullptr, 0};
  for (auto _ : state) {
    int64_t nTotal = 0;
    for (int y = 0; y < kHeight; ++y)
      nTotal += EncodeLine(&stEncoder, aPage.data() + nLineBytes * y);
    benchmark::DoNotOptimize(nTotal);
  }
  FreeLineEncoder(&stEncoder);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(aPage.size()));
}

void BenchRgbToGray(benchmark::State& state, PageKind eKind) {
  const std::vector<unsigned char>& aPage = Page(eKind);
  std::vector<unsigned char> aGray(kWidth);
  for (auto _ : state) {
    for (int y = 0; y < kHeight; ++y) {
      RgbToGray(aGray.data(), aPage.data() + kStride * y, kWidth);
      benchmark::DoNotOptimize(aGray.data());
    }
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(kPageBytes));
}

// A white page is scanned to its end; a text page stops near its top, so
// only the time per call means something there.
void BenchIsBlankPage(benchmark::State& state, PageKind eKind) {
  SetListParam(kParamSkipBlank, "ON", GetProgramRcInfo(), 0);
  const std::vector<unsigned char>& aPage = Page(eKind);
  BandBufferScope stBand(aPage);
  JobSettings stJob = MakeJob(true);
  PageWork stWork{0};
  PageState stState{kHeight, &stWork, 0};
  for (auto _ : state) benchmark::DoNotOptimize(IsBlankPage(&stJob, &stState));
  if (eKind == PageKind::kWhite)
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(kPageBytes));
}

void BenchWritePageBody(benchmark::State& state, PageKind eKind, bool bColour) {
  const std::vector<unsigned char>& aPage = Page(eKind);
  BandBufferScope stBand(aPage);
  JobSettings stJob = MakeJob(bColour);
  PageWork stWork{1};
  PageState stState{kHeight, &stWork, 0};
  for (auto _ : state) {
    benchmark::DoNotOptimize(WritePageBody(&stJob, &stState));
    std::fflush(stdout);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(kPageBytes));
}

void RegisterAll() {
  struct Kind {
    const char* pszName;
    PageKind eKind;
  };
  constexpr Kind kKinds[] = {
      {"text", PageKind::kText}, {"photo", PageKind::kPhoto}, {"noise", PageKind::kNoise}};
  for (const Kind& k : kKinds) {
    benchmark::RegisterBenchmark((std::string("EncodeLine/colour/") + k.pszName).c_str(),
                                 BenchEncodeLine, k.eKind, false);
    benchmark::RegisterBenchmark((std::string("EncodeLine/grey/") + k.pszName).c_str(),
                                 BenchEncodeLine, k.eKind, true);
  }
  benchmark::RegisterBenchmark("RgbToGray/photo", BenchRgbToGray, PageKind::kPhoto);
  benchmark::RegisterBenchmark("IsBlankPage/white", BenchIsBlankPage, PageKind::kWhite);
  benchmark::RegisterBenchmark("IsBlankPage/text", BenchIsBlankPage, PageKind::kText);
  for (const Kind& k : kKinds) {
    benchmark::RegisterBenchmark((std::string("WritePageBody/colour/") + k.pszName).c_str(),
                                 BenchWritePageBody, k.eKind, true);
    benchmark::RegisterBenchmark((std::string("WritePageBody/grey/") + k.pszName).c_str(),
                                 BenchWritePageBody, k.eKind, false);
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::fflush(stdout);
  const int nResultsFd = dup(STDOUT_FILENO);
  const int nNullFd = open("/dev/null", O_WRONLY);
  if (nResultsFd < 0 || nNullFd < 0 || dup2(nNullFd, STDOUT_FILENO) < 0) {
    std::perror("pwgfilter_bench: redirecting standard output");
    return 1;
  }
  close(nNullFd);
  __gnu_cxx::stdio_filebuf<char> stResultsBuf(nResultsFd, std::ios::out);
  std::ostream stResults(&stResultsBuf);

  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RegisterAll();
  // Colours only for a terminal, as the library's own reporter does.
  benchmark::ConsoleReporter stReporter(isatty(nResultsFd)
                                            ? benchmark::ConsoleReporter::OO_Defaults
                                            : benchmark::ConsoleReporter::OO_Tabular);
  stReporter.SetOutputStream(&stResults);
  stReporter.SetErrorStream(&std::cerr);
  benchmark::RunSpecifiedBenchmarks(&stReporter);
  benchmark::Shutdown();
  return 0;
}
