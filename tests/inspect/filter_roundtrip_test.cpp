// Round trips: pages through the real pwgfilter, its job through pwginspect,
// and the PNG pages compared with the input pixels or their transform
// (grey conversion, turn by 180 degrees).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "test_support.h"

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
    std::istringstream in(ReadFile(VX100_INF_DIR "/vxVX100rc"));
    std::string text;
    for (std::string line; std::getline(in, line);) {
      auto nEquals = line.find('=');
      auto it = nEquals == std::string::npos ? values.end() : values.find(line.substr(0, nEquals));
      text += (it == values.end() ? line : it->first + "=" + it->second) + "\n";
    }
    WriteFile(dir_.File("vxVX100rc"), text);
    return dir_.File("vxVX100rc");
  }

  std::vector<std::string> FilterArgs(const std::string& rcPath) {
    return {PWGFILTER_PATH, "-pi", VX100_INF_DIR "/paperinfij2", "-rc", rcPath};
  }

  // Runs the filter on pages, then pwginspect --png on its job.
  RunResult FilterAndInspect(const std::string& rcPath, const std::string& pages) {
    WriteFile(dir_.File("pages.ppm"), pages);
    RunResult filter = RunProgram(FilterArgs(rcPath), dir_.File("pages.ppm"));
    EXPECT_EQ(filter.Status(), 0) << filter.sErr;
    WriteFile(dir_.File("job.pjl"), filter.sOut);
    return Inspect();
  }

  RunResult Inspect() {
    return RunProgram({PWGINSPECT_PATH, "--png", dir_.File("png"), dir_.File("job.pjl")});
  }

  PngImage Page(int nNumber) {
    PngImage image;
    char szName[32];
    std::snprintf(szName, sizeof szName, "png/page-%03d.png", nNumber);
    EXPECT_TRUE(ReadPng(dir_.File(szName), &image)) << szName;
    return image;
  }

  TempDir dir_;
};

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST_F(FilterRoundTrip, ColourPageComesBackAsSent) {
  std::vector<uint8_t> page = MakePage(kVx3x5, 1);
  RunResult result = FilterAndInspect(Settings({{"PageSize", "Vx3x5"}}), Ppm(kVx3x5, page));
  ASSERT_EQ(result.Status(), 0) << result.sErr;
  EXPECT_TRUE(Has(result.sOut, "      paper    0105      Vx3x5\n")) << result.sOut;
  EXPECT_TRUE(Has(result.sOut, "      colour   0002      FullColor or Auto\n"));
  EXPECT_TRUE(
      Has(result.sOut, "Page 1: 900 x 1500 px, sRGB, 24 bits/pixel, 300 x 300 dpi, paper "));
  EXPECT_TRUE(Has(result.sOut, "Cancelled: no\nTotal: 1 page, 4050000 bytes of pixels in "));
  EXPECT_FALSE(Has(result.sOut, "turned"));
  PngImage image = Page(1);
  EXPECT_EQ(image.nWidth, kVx3x5.nWidth);
  EXPECT_EQ(image.nHeight, kVx3x5.nHeight);
  EXPECT_EQ(image.nChannels, 3);
  EXPECT_TRUE(image.pixels == page);
}

TEST_F(FilterRoundTrip, MonoPagesComeBackGrey) {
  std::vector<uint8_t> page1 = MakePage(kVx3x5, 2);
  std::vector<uint8_t> page2 = MakePage(kVx3x5, 3);
  RunResult result = FilterAndInspect(Settings({{"PageSize", "Vx3x5"}, {"VXMonoColor", "Mono"}}),
                                      Ppm(kVx3x5, page1) + Ppm(kVx3x5, page2));
  ASSERT_EQ(result.Status(), 0) << result.sErr;
  EXPECT_TRUE(Has(result.sOut, "  @PJL SET RENDERMODE=GRAYSCALE\n")) << result.sOut;
  EXPECT_TRUE(Has(result.sOut, "      colour   0001      Mono\n"));
  EXPECT_TRUE(Has(result.sOut, "Page 2: 900 x 1500 px, sGray, 8 bits/pixel,"));
  EXPECT_TRUE(Has(result.sOut, "Total: 2 pages, 2700000 bytes of pixels in "));
  PngImage image = Page(1);
  EXPECT_EQ(image.nChannels, 1);
  EXPECT_TRUE(image.pixels == ToGrey(page1));
  EXPECT_TRUE(Page(2).pixels == ToGrey(page2));
}

TEST_F(FilterRoundTrip, LongEdgeDuplexTurnsTheBackSides) {
  std::vector<std::vector<uint8_t>> pages;
  std::string input;
  for (unsigned nSeed = 4; nSeed < 7; ++nSeed) {
    pages.push_back(MakePage(kVx3x5, nSeed));
    input += Ppm(kVx3x5, pages.back());
  }
  RunResult result =
      FilterAndInspect(Settings({{"PageSize", "Vx3x5"}, {"VXDuplex", "DuplexNoTumble"}}), input);
  ASSERT_EQ(result.Status(), 0) << result.sErr;
  EXPECT_TRUE(Has(result.sOut, "      duplex   0100      DuplexNoTumble\n")) << result.sOut;
  std::istringstream lines(result.sOut);
  int nTurned = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("Page ")) nTurned += line.ends_with(", turned 180") ? 1 : 0;
  }
  EXPECT_EQ(nTurned, 1);
  EXPECT_TRUE(Has(result.sOut, "Page 2: 900 x 1500 px, sRGB, 24 bits/pixel, 300 x 300 dpi"));
  EXPECT_TRUE(Page(1).pixels == pages[0]);
  EXPECT_TRUE(Page(2).pixels == Turn180(pages[1], 3));
  EXPECT_TRUE(Page(3).pixels == pages[2]);
}

TEST_F(FilterRoundTrip, ShortEdgeDuplexTurnsNothing) {
  std::vector<uint8_t> page = MakePage(kVx3x5, 7);
  RunResult result =
      FilterAndInspect(Settings({{"PageSize", "Vx3x5"}, {"VXDuplex", "DuplexTumble"}}),
                       Ppm(kVx3x5, page) + Ppm(kVx3x5, page));
  ASSERT_EQ(result.Status(), 0) << result.sErr;
  EXPECT_TRUE(Has(result.sOut, "      duplex   0102      DuplexTumble\n")) << result.sOut;
  EXPECT_FALSE(Has(result.sOut, "turned"));
  EXPECT_TRUE(Page(2).pixels == page);
}

TEST_F(FilterRoundTrip, EnvChou3PagesAreAllTurned) {
  std::vector<uint8_t> page = MakePage(kEnvChou3, 8);
  RunResult result = FilterAndInspect(
      Settings({{"PageSize", "EnvChou3"}, {"MediaType", "Env"}, {"VXMonoColor", "Mono"}}),
      Ppm(kEnvChou3, page));
  ASSERT_EQ(result.Status(), 0) << result.sErr;
  EXPECT_TRUE(Has(result.sOut, "      media    00000006  Env\n")) << result.sOut;
  EXPECT_TRUE(Has(result.sOut, "      paper    0049      EnvChou3\n"));
  EXPECT_TRUE(Has(result.sOut, "Page 1: 1417 x 2776 px, sGray, 8 bits/pixel,"));
  EXPECT_TRUE(Has(result.sOut, ", turned 180\n"));
  EXPECT_TRUE(Page(1).pixels == Turn180(ToGrey(page), 1));
}

// Writes all of bytes to nFd; false when the reader went away.
bool WriteAll(int nFd, const std::string& bytes) {
  for (size_t nDone = 0; nDone < bytes.size();) {
    ssize_t nWritten = write(nFd, bytes.data() + nDone, bytes.size() - nDone);
    if (nWritten < 0 && errno == EINTR) continue;
    if (nWritten <= 0) return false;
    nDone += static_cast<size_t>(nWritten);
  }
  return true;
}

TEST_F(FilterRoundTrip, ATerminatedFilterLeavesACancelledJob) {
  std::vector<uint8_t> page1 = MakePage(kVx3x5, 9);
  std::string page2 = Ppm(kVx3x5, MakePage(kVx3x5, 10));
  std::vector<std::string> argv = FilterArgs(Settings({{"PageSize", "Vx3x5"}}));
  int anPipe[2];
  ASSERT_EQ(pipe2(anPipe, O_CLOEXEC), 0);
  pwgtest::RunRequest request;
  request.sExecPath = argv.at(0);
  request.vArgs = argv;
  request.eInput = pwgtest::InputMode::kDescriptor;
  request.nInputFd = anPipe[0];
  request.eOutput = pwgtest::OutputMode::kFile;
  request.sOutputPath = dir_.File("job.pjl");
  pwgtest::RunningProgram filter(request);
  close(anPipe[0]);
  ASSERT_GT(filter.Pid(), 0);
  signal(SIGPIPE, SIG_IGN);
  // Page 1 whole and half of page 2: once these writes return, the pipe holds
  // at most its capacity, so the filter is reading page 2's pixels.
  bool bWritten = WriteAll(anPipe[1], Ppm(kVx3x5, page1) + page2.substr(0, page2.size() / 2));
  kill(filter.Pid(), SIGTERM);
  const RunResult filtered = filter.Finish();
  close(anPipe[1]);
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
