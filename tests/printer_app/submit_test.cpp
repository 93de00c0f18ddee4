// "vxprinter submit" as a user runs it: the job id on standard output and
// status 0 for a job that was made and not ended badly; for a raster stream
// that printed and was aborted, a message and status 1, and no id.
#include <sys/stat.h>

#include <map>
#include <regex>

#include "app_server.h"
#include "ghostscript.h"

namespace {

struct SubmitCase {
  const char* pszName;
  const char* pszPrinter;
  std::string strFile;
  int nStatus;
  const char* pszOut;  // regex for standard output
  const char* pszErr;  // regex searched in standard error
};

TEST(Submit, ReportsTheJobsEnd) {
  AppServer server;
  std::string strPdf;
  ASSERT_TRUE(server.StartWithPdf(1, &strPdf));
  ASSERT_NE(server.AddFilePrinter("test"), "");
  // The printer takes 300 dpi raster only: the 150 dpi stream is aborted
  // once PAPPL reads its first page.
  std::map<int, std::string> rasters;
  for (int nDpi : {150, 300}) {
    rasters[nDpi] = server.Dir().File("doc" + std::to_string(nDpi) + ".pwg");
    RunResult render = pwgtest::RunProgram(pwgtest::GhostscriptRun(
        GHOSTSCRIPT_PATH,
        {"-sDEVICE=pwgraster", "-r" + std::to_string(nDpi), "-sPAPERSIZE=a4", "-dcupsColorSpace=19",
         "-dcupsBitsPerColor=8", "-sOutputFile=" + rasters[nDpi], strPdf}));
    ASSERT_EQ(render.Status(), 0) << render.sErr;
  }
  const SubmitCase cases[] = {
      {"raster stream printed", "test", rasters[300], 0, "test-\\d+\n", "^$"},
      {"raster stream aborted", "test", rasters[150], 1, "",
       "Job test-\\d+ of '.*doc150\\.pwg' was aborted: \\S"},
      {"PDF document spooled", "test", strPdf, 0, "test-\\d+\n", "^$"},
      {"no such printer", "none", strPdf, 1, "", "Unable to print '.*doc\\.pdf'"},
  };
  for (const SubmitCase& c : cases) {
    const RunResult run = server.Submit({"-d", c.pszPrinter, c.strFile});
    EXPECT_EQ(run.Status(), c.nStatus) << c.pszName << "\n" << run.sErr;
    EXPECT_TRUE(std::regex_match(run.sOut, std::regex(c.pszOut))) << c.pszName << ": " << run.sOut;
    EXPECT_TRUE(std::regex_search(run.sErr, std::regex(c.pszErr))) << c.pszName << ": " << run.sErr;
  }
}

}  // namespace
