// A real page: ghostscript renders PostScript text and shapes into PPM, the
// filter encodes it, and pwginspect's PNG must hold ghostscript's pixels.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "ghostscript.h"
#include "test_support.h"

namespace {

constexpr char kPostScript[] =
    "%!PS\n"
    "<< /PageSize [216 360] >> setpagedevice\n"
    "/Helvetica findfont 14 scalefont setfont\n"
    "20 320 moveto (Print queue check) show\n"
    "1 0 0 setrgbcolor 20 200 100 80 rectfill\n"
    "0 0.6 1 setrgbcolor 108 160 60 0 360 arc fill\n"
    "0 setgray 2 setlinewidth 10 10 moveto 206 350 lineto stroke\n"
    "showpage\n";

TEST(GhostscriptPage, PngPageHoldsTheRenderedPixels) {
  for (const char* pszName : {"TITLE", "OWNER", "PASSWORD", "TMPDIR"}) unsetenv(pszName);
  TempDir dir;
  // 3 x 5 inches at 300 dpi: the Vx3x5 paper of the sample model (900 x 1500).
  WriteFile(dir.File("page.ps"), kPostScript);
  RunResult gs = pwgtest::RunProgram(pwgtest::GhostscriptRun(
      GHOSTSCRIPT_PATH, {"-sDEVICE=ppmraw", "-r300", "-g900x1500",
                         "-sOutputFile=" + dir.File("page.ppm"), dir.File("page.ps")}));
  ASSERT_EQ(gs.Status(), 0) << gs.sErr;
  std::string ppm = ReadFile(dir.File("page.ppm"));
  // The pixels are the last bytes of the file, after a header with a comment.
  constexpr size_t kPixelBytes = 900 * 1500 * 3;
  ASSERT_TRUE(ppm.starts_with("P6\n") && ppm.size() > kPixelBytes);
  std::string pixels = ppm.substr(ppm.size() - kPixelBytes);
  ASSERT_NE(pixels.find_first_not_of('\xFF'), std::string::npos) << "ghostscript drew nothing";

  std::string rc = ReadFile(PWG_SAMPLE_INF_DIR "/vxVX100rc");
  rc.replace(rc.find("PageSize=A4"), 11, "PageSize=Vx3x5");
  WriteFile(dir.File("vxVX100rc"), rc);
  RunResult filter = RunCommandLine({PWGFILTER_PATH, "-pi", PWG_SAMPLE_INF_DIR "/paperinfij2",
                                     "-rc", dir.File("vxVX100rc"), dir.File("page.ppm")});
  ASSERT_EQ(filter.Status(), 0) << filter.sErr;
  WriteFile(dir.File("job.pjl"), filter.sOut);

  RunResult result =
      RunCommandLine({PWGINSPECT_PATH, "--png", dir.File("png"), dir.File("job.pjl")});
  ASSERT_EQ(result.Status(), 0) << result.sErr;
  EXPECT_NE(result.sOut.find("Total: 1 page, 4050000 bytes of pixels"), std::string::npos);
  PngImage image;
  ASSERT_TRUE(ReadPng(dir.File("png/page-001.png"), &image));
  EXPECT_EQ(image.nChannels, 3);
  EXPECT_TRUE(std::string(image.pixels.begin(), image.pixels.end()) == pixels);
}

}  // namespace
