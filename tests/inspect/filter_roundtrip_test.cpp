// Round trips: pages through the real pwgfilter, its job through pwginspect,
// and the PNG pages compared with the input pixels or their transform
// (grey conversion, turn by 180 degrees).
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "descriptor.h"
#include "test_support.h"
#include "write_all.h"

namespace {

struct Paper {
  const char* pszName;  // PageSize value
  uint32_t nWidth;      // pixels at 300 dpi, from the sample model's paper file
  uint32_t nHeight;
};
constexpr Paper kVx3x5{"Vx3x5", 900, 1500};
constexpr Paper kEnvChou3{"EnvChou3", 1417, 2776};

// A page with smooth areas, hard edges and noise, so that every kind of run occurs.
std::vector<uint8_t> MakePage(const Paper& paper, unsigned nSeed) {
  std::vector<uint8_t> pixels(static_cast<size_t>(paper.nWidth) * paper.nHeight * 3);
  uint32_t nNoise = nSeed * 2654435761u;
  for (uint32_t y = 0; y < paper.nHeight; ++y) {
    for (uint32_t x = 0; x < paper.nWidth; ++x) {
      uint8_t* p = &pixels[(static_cast<size_t>(y) * paper.nWidth + x) * 3];
      nNoise = nNoise * 1664525u + 1013904223u;
      if (y < paper.nHeight / 3) {  // white with a black frame
        uint8_t nValue = (x < 20 || y < 20) ? 0 : 255;
        p[0] = p[1] = p[2] = nValue;
      } else if (y < 2 * paper.nHeight / 3) {  // gradients
        p[0] = static_cast<uint8_t>(x + nSeed);
        p[1] = static_cast<uint8_t>(y);
        p[2] = static_cast<uint8_t>((x + y) / 4);
      } else {  // noise
        p[0] = static_cast<uint8_t>(nNoise >> 24);
        p[1] = static_cast<uint8_t>(nNoise >> 16);
        p[2] = static_cast<uint8_t>(nNoise >> 8);
      }
    }
  }
  return pixels;
}

std::string Ppm(const Paper& paper, const std::vector<uint8_t>& pixels) {
  return "P6\n" + std::to_string(paper.nWidth) + " " + std::to_string(paper.nHeight) + "\n255\n" +
         std::string(pixels.begin(), pixels.end());
}

// The filter's grey: 0.11 B + 0.59 G, plus 0.3 R, in double, truncated.
std::vector<uint8_t> ToGrey(const std::vector<uint8_t>& rgb) {
  std::vector<uint8_t> grey(rgb.size() / 3);
  for (size_t i = 0; i < grey.size(); ++i) {
    double dSum = 0.11 * rgb[3 * i + 2] + 0.59 * rgb[3 * i + 1];
    dSum += 0.3 * rgb[3 * i];
    grey[i] = static_cast<uint8_t>(dSum);
  }
  return grey;
}

std::vector<uint8_t> Turn180(const std::vector<uint8_t>& pixels, size_t nPixelBytes) {
  std::vector<uint8_t> turned(pixels.size());
  size_t nPixels = pixels.size() / nPixelBytes;
  for (size_t i = 0; i < nPixels; ++i) {
    std::copy_n(&pixels[i * nPixelBytes], nPixelBytes, &turned[(nPixels - 1 - i) * nPixelBytes]);
  }
  return turned;
}

class FilterRoundTrip : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* pszName : {"TITLE", "OWNER", "PASSWORD", "TMPDIR"}) unsetenv(pszName);
  }

  // The sample model's settings file with some values replaced.
  std::string Settings(const std::map<std::string, std::string>& values) {
    std::istringstream in(ReadFile(PWG_SAMPLE_INF_DIR "/vxVX100rc"));
    std::string text;
    for (std::string line; std::getline(in, line);) {
      auto nEquals = line.find('=');
      auto it = nEquals == std::string::npos ? values.end() : values.find(line.substr(0, nEquals));
      text += (it == values.end() ? line : it->first + "=" + it->second) + "\n";
    }
    WriteFile(m_dir.File("vxVX100rc"), text);
    return m_dir.File("vxVX100rc");
  }

  std::vector<std::string> FilterArgs(const std::string& rcPath) {
    return {PWGFILTER_PATH, "-pi", PWG_SAMPLE_INF_DIR "/paperinfij2", "-rc", rcPath};
  }

  // Runs the filter on pages, then pwginspect --png on its job.
  RunResult FilterAndInspect(const std::string& rcPath, const std::string& pages) {
    WriteFile(m_dir.File("pages.ppm"), pages);
    RunResult filter = RunCommandLine(FilterArgs(rcPath), m_dir.File("pages.ppm"));
    EXPECT_EQ(filter.Status(), 0) << filter.sErr;
    WriteFile(m_dir.File("job.pjl"), filter.sOut);
    return Inspect();
  }

  RunResult Inspect() {
    return RunCommandLine({PWGINSPECT_PATH, "--png", m_dir.File("png"), m_dir.File("job.pjl")});
  }

  PngImage Page(int nNumber) {
    PngImage image;
    char szName[32];
    std::snprintf(szName, sizeof szName, "png/page-%03d.png", nNumber);
    EXPECT_TRUE(ReadPng(m_dir.File(szName), &image)) << szName;
    return image;
  }

  TempDir m_dir;
};

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// One job through the filter and pwginspect: the settings, the input pages
// (one per seed), how each page must come back, and lines the report must
// hold.
struct RoundTripCase {
  const char* pszName;
  Paper paper;
  std::map<std::string, std::string> settings;
  std::vector<unsigned> vSeeds;
  bool bGrey;                             // every page comes back grey
  std::vector<bool> vTurned;              // per page: comes back turned by 180 degrees
  std::vector<std::string> vReportLines;  // parts of pwginspect's report
};

const RoundTripCase kRoundTrips[] = {
    {"colour page",
     kVx3x5,
     {{"PageSize", "Vx3x5"}},
     {1},
     false,
     {false},
     {"      paper    0105      Vx3x5\n", "      colour   0002      FullColor or Auto\n",
      "Page 1: 900 x 1500 px, sRGB, 24 bits/pixel, 300 x 300 dpi, paper ",
      "Cancelled: no\nTotal: 1 page, 4050000 bytes of pixels in "}},
    {"mono pages",
     kVx3x5,
     {{"PageSize", "Vx3x5"}, {"VXMonoColor", "Mono"}},
     {2, 3},
     true,
     {false, false},
     {"  @PJL SET RENDERMODE=GRAYSCALE\n", "      colour   0001      Mono\n",
      "Page 2: 900 x 1500 px, sGray, 8 bits/pixel,",
      "Total: 2 pages, 2700000 bytes of pixels in "}},
    {"long-edge duplex turns the back sides",
     kVx3x5,
     {{"PageSize", "Vx3x5"}, {"VXDuplex", "DuplexNoTumble"}},
     {4, 5, 6},
     false,
     {false, true, false},
     {"      duplex   0100      DuplexNoTumble\n",
      "Page 2: 900 x 1500 px, sRGB, 24 bits/pixel, 300 x 300 dpi"}},
    {"short-edge duplex turns nothing",
     kVx3x5,
     {{"PageSize", "Vx3x5"}, {"VXDuplex", "DuplexTumble"}},
     {7, 7},
     false,
     {false, false},
     {"      duplex   0102      DuplexTumble\n"}},
    {"EnvChou3 pages are all turned",
     kEnvChou3,
     {{"PageSize", "EnvChou3"}, {"MediaType", "Env"}, {"VXMonoColor", "Mono"}},
     {8},
     true,
     {true},
     {"      media    00000006  Env\n", "      paper    0049      EnvChou3\n",
      "Page 1: 1417 x 2776 px, sGray, 8 bits/pixel,", ", turned 180\n"}},
};

// How many report lines of pages say that the page was turned.
int TurnedPageLines(const std::string& report) {
  std::istringstream lines(report);
  int nTurned = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("Page ") && line.ends_with(", turned 180")) ++nTurned;
  }
  return nTurned;
}

TEST_F(FilterRoundTrip, PagesComeBackAsTheSettingsSay) {
  for (const RoundTripCase& test : kRoundTrips) {
    SCOPED_TRACE(test.pszName);
    std::vector<std::vector<uint8_t>> pages;
    std::string input;
    for (unsigned nSeed : test.vSeeds) {
      pages.push_back(MakePage(test.paper, nSeed));
      input += Ppm(test.paper, pages.back());
    }
    RunResult result = FilterAndInspect(Settings(test.settings), input);
    ASSERT_EQ(result.Status(), 0) << result.sErr;
    for (const std::string& line : test.vReportLines) {
      EXPECT_TRUE(Has(result.sOut, line)) << line << "\nin\n" << result.sOut;
    }
    EXPECT_EQ(TurnedPageLines(result.sOut),
              std::count(test.vTurned.begin(), test.vTurned.end(), true));
    for (size_t i = 0; i < pages.size(); ++i) {
      SCOPED_TRACE("page " + std::to_string(i + 1));
      PngImage image = Page(static_cast<int>(i + 1));
      EXPECT_EQ(image.nWidth, test.paper.nWidth);
      EXPECT_EQ(image.nHeight, test.paper.nHeight);
      EXPECT_EQ(image.nChannels, test.bGrey ? 1 : 3);
      std::vector<uint8_t> expected = test.bGrey ? ToGrey(pages[i]) : pages[i];
      if (test.vTurned[i]) expected = Turn180(expected, test.bGrey ? 1 : 3);
      EXPECT_TRUE(image.pixels == expected);
    }
  }
}

TEST_F(FilterRoundTrip, ATerminatedFilterLeavesACancelledJob) {
  std::vector<uint8_t> page1 = MakePage(kVx3x5, 9);
  std::string page2 = Ppm(kVx3x5, MakePage(kVx3x5, 10));
  std::vector<std::string> argv = FilterArgs(Settings({{"PageSize", "Vx3x5"}}));
  Descriptor pipeRead;
  Descriptor pipeWrite;
  ASSERT_TRUE(MakePipe(&pipeRead, &pipeWrite));
  pwgtest::RunRequest request;
  request.sExecPath = argv.at(0);
  request.vArgs = argv;
  request.eInput = pwgtest::InputMode::kDescriptor;
  request.nInputFd = pipeRead.Get();
  request.eOutput = pwgtest::OutputMode::kFile;
  request.sOutputPath = m_dir.File("job.pjl");
  pwgtest::RunningProgram filter(request);
  pipeRead.Close();
  ASSERT_GT(filter.Pid(), 0);
  signal(SIGPIPE, SIG_IGN);
  // Page 1 whole and half of page 2: once these writes return, the pipe holds
  // at most its capacity, so the filter is reading page 2's pixels.
  const std::string strInput = Ppm(kVx3x5, page1) + page2.substr(0, page2.size() / 2);
  const bool bWritten = WriteAll(pipeWrite.Get(), strInput.data(), strInput.size());
  kill(filter.Pid(), SIGTERM);
  const RunResult filtered = filter.Finish();
  pipeWrite.Close();
  ASSERT_TRUE(bWritten);
  ASSERT_TRUE(filtered.bExited);
  EXPECT_EQ(filtered.nExitStatus, 0);

  RunResult result = Inspect();
  ASSERT_EQ(result.Status(), 0) << result.sErr;
  EXPECT_TRUE(Has(result.sOut, "Cancelled: yes, 5768 zero bytes from byte ")) << result.sOut;
  EXPECT_TRUE(Has(result.sOut, "Total: 1 page, 4050000 bytes of pixels in "));
  EXPECT_TRUE(Page(1).pixels == page1);
}

}  // namespace
