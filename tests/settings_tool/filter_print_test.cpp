// The filter prints with a settings file that paramset wrote: the job's PJL
// header carries the options given to the tool.
#include <gtest/gtest.h>

#include <string>

#include "program_messages.h"
#include "tool_sandbox.h"

using pwgtest::kReadyMessage;

namespace {

// A raw PPM page of the A6 pixel size (300 dpi), mid grey.
std::string A6Page() {
  constexpr int kWidth = 1240;
  constexpr int kHeight = 1748;
  return "P6\n" + std::to_string(kWidth) + " " + std::to_string(kHeight) + "\n255\n" +
         std::string(static_cast<size_t>(kWidth) * kHeight * 3, '\x80');
}

// The PJL job header: everything before the raster stream starts.
std::string PjlHeaderOf(const std::string& strJob) {
  return strJob.substr(0, strJob.find("RaS2"));
}

TEST(FilterPrintTest, PrintsWithTheRewrittenSettings) {
  ToolSandbox sandbox;
  const std::string strInf = sandbox.AddSampleModel();
  WriteFile(strInf + "/paperinfij2", SampleFile("paperinfij2"));
  WriteFile(strInf + "/ImagingArea", SampleFile("ImagingArea"));
  WriteFile(strInf + "/PaperDimension", SampleFile("PaperDimension"));
  WriteFile(sandbox.Dir() + "/page.ppm", A6Page());
  sandbox.Link("VX100", PARAMSET_TEST_PROGRAM);

  const RunResult stTool =
      sandbox.Run("VX100", {"-corm", "Mono", "-pt", "A6", "-reso", "Fine", "-duplex",
                            "DuplexNoTumble", "-md", "Glossy", "-inslot", "Manual"});
  ASSERT_EQ(stTool.Status(), 0) << stTool.sErr;

  const RunResult stFilter = RunTool(
      PWGFILTER_PROGRAM,
      {"pwgfilter", "-pi", strInf + "/paperinfij2", "-rc", strInf + "/vxVX100rc", "page.ppm"},
      sandbox.Dir());
  EXPECT_EQ(stFilter.Status(), 0) << stFilter.sErr;
  EXPECT_EQ(stFilter.sErr, kReadyMessage);
  const std::string strHeader = PjlHeaderOf(stFilter.sOut);
  for (const char* pszLine :
       {"\n@PJL SET PAPER=A6\n", "\n@PJL SET BORDERLESS=OFF\n", "\n@PJL SET RENDERMODE=GRAYSCALE\n",
        "\n@PJL SET PRINTQUALITY=HIGH\n", "\n@PJL SET DUPLEX=ON\n", "\n@PJL SET MEDIATYPE=GLOSSY\n",
        "\n@PJL SET MANUALFEED=ON\n", "\n@PJL ENTER LANGUAGE=PWGRASTER\n"}) {
    EXPECT_NE(strHeader.find(pszLine), std::string::npos) << pszLine;
  }
  EXPECT_EQ(strHeader.find("SOURCETRAY"), std::string::npos);
}

}  // namespace
