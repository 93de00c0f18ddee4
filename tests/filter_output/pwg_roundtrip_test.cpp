// Round trip through an independent reader: pages written by the page header
// and page body are decoded with libcups and compared pixel by pixel with the
// input, or with its grey or turned form. Pages come from a generator (runs,
// literals, repeated lines) and from ghostscript rendering real PostScript.
#include <cups/raster.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>

#include "file_io.h"
#include "ghostscript.h"
#include "line_encoder.h"
#include "output_fixture.h"
#include "page_body.h"
#include "page_header.h"
#include "pjl_framing.h"
#include "ppm_reader.h"
#include "process_runner.h"
#include "stdout_capture.h"
#include "temp_dir.h"

namespace {

struct Page {
  int nWidth = 0;
  int nHeight = 0;
  Bytes pixels;  // RGB, line by line
};

// Noise lines, 300 identical lines mixing runs and literals, and a ramp.
Page MakeChart(int nWidth, unsigned nSeed) {
  Page page{nWidth, 330, {}};
  std::mt19937 random(nSeed);
  Bytes shared(3 * nWidth);
  for (int x = 0; x < nWidth; ++x) {
    const bool bRun = (x / 40) % 2 == 0;  // 40-pixel runs, then 40 pixels of noise
    for (int c = 0; c < 3; ++c) {
      shared[3 * x + c] = static_cast<unsigned char>(bRun ? 50 * c + x / 40 : random());
    }
  }
  for (int y = 0; y < page.nHeight; ++y) {
    for (int x = 0; x < nWidth; ++x) {
      for (int c = 0; c < 3; ++c) {
        unsigned char v;
        if (y < 15) {
          v = static_cast<unsigned char>(random() % 4);  // short runs and literals
        } else if (y < 315) {
          v = shared[3 * x + c];
        } else {
          v = static_cast<unsigned char>(x + y * c);
        }
        page.pixels.push_back(v);
      }
    }
  }
  return page;
}

// The line the printer is to receive: turned and/or grey.
Bytes ExpectedLine(const Page& page, int y, bool bTurned, bool bGrey) {
  const int nSource = bTurned ? page.nHeight - 1 - y : y;
  Bytes line(page.pixels.begin() + 3 * static_cast<size_t>(page.nWidth) * nSource,
             page.pixels.begin() + 3 * static_cast<size_t>(page.nWidth) * (nSource + 1));
  if (bTurned) {
    Bytes turned(line.size());
    for (int x = 0; x < page.nWidth; ++x) {
      std::copy_n(line.begin() + 3 * (page.nWidth - 1 - x), 3, turned.begin() + 3 * x);
    }
    line = turned;
  }
  if (bGrey) {
    Bytes grey(page.nWidth);
    RgbToGray(grey.data(), line.data(), static_cast<int16_t>(page.nWidth));
    line = grey;
  }
  return line;
}

struct PageJob {
  const Page* pPage;
  bool bGrey;
  bool bTurned;  // what the job's settings and page count must make of it
};

class PwgRoundTrip : public OutputTest {
 protected:
  // Writes "RaS2" and every page (long-edge duplex: even pages are turned)
  // to a file, then decodes it with libcups.
  void RoundTrip(const std::vector<PageJob>& jobs) {
    m_stJob.stSettings.nDuplex = 2;
    m_stJob.stSettings.nPaperWidth = 595;
    m_stJob.stSettings.nPaperHeight = 842;
    const std::string sStream = CaptureStdout([&] {
      WriteOutput("RaS2", 4);
      for (const PageJob& job : jobs) {
        m_stJob.stSettings.nColorMode = job.bGrey ? 0 : 1;
        m_band = job.pPage->pixels;
        m_stJob.stSettings.nPixelWidth = static_cast<int16_t>(job.pPage->nWidth);
        m_stJob.stSettings.nPixelHeight = static_cast<int16_t>(job.pPage->nHeight);
        m_stJob.stSettings.nBytesPerLine = 3 * job.pPage->nWidth;
        pBandBuffer = m_band.data();
        nBandBufferSize = static_cast<int64_t>(m_band.size());
        WritePageHeader(&m_stJob, &m_stState);
        WritePageBody(&m_stJob, &m_stState);
      }
    });
    const std::string sPath = m_dir.File("job.pwg");
    pwgtest::WriteFile(sPath, sStream);
    Decode(sPath, jobs);
  }

  void Decode(const std::string& sPath, const std::vector<PageJob>& jobs) {
    const int nFd = open(sPath.c_str(), O_RDONLY);
    ASSERT_GE(nFd, 0);
    cups_raster_t* pRaster = cupsRasterOpen(nFd, CUPS_RASTER_READ);
    ASSERT_NE(pRaster, nullptr);
    for (size_t p = 0; p < jobs.size(); ++p) {
      ExpectPage(pRaster, jobs[p], p + 1);
      if (HasFailure()) break;
    }
    cups_page_header2_t stHeader;
    EXPECT_EQ(cupsRasterReadHeader2(pRaster, &stHeader), 0u) << "no page after the last";
    cupsRasterClose(pRaster);
    close(nFd);
  }

  void ExpectPage(cups_raster_t* pRaster, const PageJob& job, size_t nPage) {
    const Page& page = *job.pPage;
    cups_page_header2_t stHeader;
    ASSERT_EQ(cupsRasterReadHeader2(pRaster, &stHeader), 1u) << "page " << nPage;
    EXPECT_STREQ(stHeader.MediaType, "auto");
    EXPECT_EQ(stHeader.HWResolution[0], 300u);
    EXPECT_EQ(stHeader.HWResolution[1], 300u);
    EXPECT_EQ(stHeader.PageSize[0], 595u);
    EXPECT_EQ(stHeader.PageSize[1], 842u);
    EXPECT_EQ(stHeader.cupsWidth, static_cast<unsigned>(page.nWidth));
    EXPECT_EQ(stHeader.cupsHeight, static_cast<unsigned>(page.nHeight));
    EXPECT_EQ(stHeader.cupsBitsPerColor, 8u);
    EXPECT_EQ(stHeader.cupsBitsPerPixel, job.bGrey ? 8u : 24u);
    EXPECT_EQ(stHeader.cupsColorSpace, job.bGrey ? CUPS_CSPACE_SW : CUPS_CSPACE_SRGB);
    EXPECT_EQ(stHeader.cupsNumColors, job.bGrey ? 1u : 3u);
    ASSERT_EQ(stHeader.cupsBytesPerLine, static_cast<unsigned>(page.nWidth * (job.bGrey ? 1 : 3)));

    Bytes line(stHeader.cupsBytesPerLine);
    for (int y = 0; y < page.nHeight; ++y) {
      ASSERT_EQ(cupsRasterReadPixels(pRaster, line.data(), stHeader.cupsBytesPerLine),
                stHeader.cupsBytesPerLine)
          << "page " << nPage << " line " << y;
      ASSERT_EQ(line, ExpectedLine(page, y, job.bTurned, job.bGrey))
          << "page " << nPage << " line " << y;
    }
  }

  pwgtest::TempDir m_dir;
};

TEST_F(PwgRoundTrip, ChartsInColourAndGreyNormalAndTurned) {
  const Page chart1 = MakeChart(333, 1);
  const Page chart2 = MakeChart(257, 2);
  RoundTrip({{&chart1, false, false},
             {&chart2, false, true},
             {&chart1, true, false},
             {&chart2, true, true}});
}

// Real pages: ghostscript renders a PostScript page with text, lines, filled
// shapes and a gradient.
TEST_F(PwgRoundTrip, GhostscriptPages) {
  const std::string sPostScript = m_dir.File("page.ps");
  pwgtest::WriteFile(sPostScript,
                     "%!PS\n"
                     "/Helvetica findfont 36 scalefont setfont\n"
                     "72 720 moveto (Round trip 0123456789) show\n"
                     "0 1 100 { dup 100 div 0.5 1 sethsbcolor 72 add 400 5 200 rectfill } for\n"
                     "1 0 0 setrgbcolor 100 100 moveto 500 600 lineto 4 setlinewidth stroke\n"
                     "0 0 1 setrgbcolor 300 200 80 0 360 arc fill\n"
                     "0.5 setgray 200 600 150 40 rectfill\n"
                     "showpage\n");
  const std::string sPpm = m_dir.File("page.ppm");
  const pwgtest::RunResult stRun = pwgtest::RunProgram(pwgtest::GhostscriptRun(
      GS_PROGRAM,
      {"-sDEVICE=ppmraw", "-r72", "-sPAPERSIZE=a4", "-sOutputFile=" + sPpm, sPostScript}));
  ASSERT_EQ(stRun.Status(), 0) << stRun.sErr;
  pwgtest::PpmImage stImage;
  ASSERT_TRUE(pwgtest::ReadPpmFile(sPpm, &stImage));
  Page page{stImage.nWidth, stImage.nHeight, std::move(stImage.vPixels)};
  ASSERT_EQ(page.nWidth, 595);
  RoundTrip(
      {{&page, false, false}, {&page, false, true}, {&page, true, false}, {&page, true, true}});
}

}  // namespace
