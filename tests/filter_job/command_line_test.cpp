// Black-box tests of pwgfilter's command line and of the settings and paper
// file errors: exit status, the exact text on standard error, and nothing on
// standard output.
#include <gtest/gtest.h>

#include "expected_job.h"
#include "filter_runner.h"
#include "program_messages.h"

using pwgtest::CannotOpenMessage;

namespace filter_test {
namespace {

using pwgtest::BadPaperInfoMessage;
using pwgtest::kReadyMessage;

// One run of the command line: a name for the trace, the arguments with placeholders, the exit
// status expected and the exact text expected on standard error.
struct CommandLineCase {
  const char* pszName;
  // Arguments; "@PI", "@RC", "@IN" stand for the paper info path, the
  // settings path and an existing input file.
  std::vector<std::string> vArgs;
  // Exit status the run must report; for any nonzero status the test also requires empty standard
  // output.
  int nStatus;
  std::string strErr;  // "@IN" stands for the input path
};

// Replaces each of the three placeholders in turn, searching again from the start after every
// replacement so that each occurrence goes. For example, the argument "@IN" becomes the full path
// of in.ppm in the temporary directory, and "Error: b :invalid option !!\n" comes back unchanged.
std::string Expand(std::string strText, const ModelFiles& model, const std::string& strInput) {
  for (const auto& [strKey, strValue] :
       {std::pair<std::string, std::string>{"@PI", model.PaperInfoPath()},
        {"@RC", model.RcPath()},
        {"@IN", strInput}}) {
    for (size_t nPos; (nPos = strText.find(strKey)) != std::string::npos;) {
      strText.replace(nPos, strKey.size(), strValue);
    }
  }
  return strText;
}

// Runs the filter once per case, with the arguments and the expected message both expanded against
// the same model and input file, then compares status and standard error exactly.
TEST(CommandLine, StatusAndMessageOfEveryForm) {
  const std::string kInvalid = "Error: invalid option !!\n";
  const std::vector<CommandLineCase> vCases = {
      {"no arguments", {}, 2, kInvalid},
      {"settings path only", {"-rc", "@RC"}, 2, kInvalid},
      {"paper info path only", {"-pi", "@PI", "@IN"}, 2, kInvalid},
      {"-rc last takes no value", {"-pi", "@PI", "-rc"}, 2, kInvalid},
      {"second input file",
       {"-pi", "@PI", "-rc", "@RC", "@IN", "b"},
       2,
       "Error: b :invalid option !!\n"},
      {"input file missing",
       {"-pi", "@PI", "-rc", "@RC", "/nonexistent/in.ppm"},
       1,
       CannotOpenMessage("/nonexistent/in.ppm")},
      {"dash argument is a file name",
       {"-pi", "@PI", "-rc", "@RC", "-x"},
       1,
       CannotOpenMessage("-x")},
      {"-pi takes -rc as its value", {"-pi", "-rc", "@IN"}, 2, kInvalid},
      {"options after the input file", {"@IN", "-rc", "@RC", "-pi", "@PI"}, 0, kReadyMessage},
      {"later option replaces earlier",
       {"-pi", "/nonexistent", "-rc", "@RC", "-pi", "@PI", "@IN"},
       0,
       kReadyMessage},
  };
  // The 2 x 2 model and the one input page are made once and shared by every case. Each case only
  // reads them.
  ModelFiles model(2, 2);
  TempDir dir;
  const std::string strInput = dir.File("in.ppm");
  WriteFile(strInput, PpmPage(PatternImage(2, 2, 1)));

  for (const CommandLineCase& stCase : vCases) {
    SCOPED_TRACE(stCase.pszName);
    FilterRunOptions stOptions;
    for (const std::string& strArg : stCase.vArgs) {
      stOptions.vArgs.push_back(Expand(strArg, model, strInput));
    }
    // With the working directory set to the temporary directory, relative names such as "-x" and
    // "b" are looked up there. No file "-x" exists for these cases, so that case expects a
    // cannot-open error with status 1.
    stOptions.strWorkDir = dir.Path().string();
    const RunResult stResult = RunFilter(stOptions);
    EXPECT_EQ(stResult.Status(), stCase.nStatus);
    EXPECT_EQ(stResult.sErr, Expand(stCase.strErr, model, strInput));
    // Successful runs are checked here only for status and the ready message; their job output is
    // compared in other tests.
    if (stCase.nStatus != 0) {
      EXPECT_EQ(stResult.sOut, "");
    }
  }
}

// Counterpart to the "-x" case above: once a file of that name exists in the working directory, it
// is read as the input and printed as an ordinary one-page job.
TEST(CommandLine, InputFileNamedLikeAnOptionIsRead) {
  ModelFiles model(2, 2);
  TempDir dir;
  const Image stPage = PatternImage(2, 2, 3);
  WriteFile(dir.File("-x"), PpmPage(stPage));
  FilterRunOptions stOptions{model.Args()};
  stOptions.vArgs.push_back("-x");
  stOptions.strWorkDir = dir.Path().string();
  const RunResult stResult = RunFilter(stOptions);
  EXPECT_EQ(stResult.Status(), 0);
  EXPECT_EQ(stResult.sOut, DefaultJobHeader() + PwgPage(stPage) + JobEnd());
}

struct FileErrorCase {
  const char* pszName;
  const char* pszFile;     // file of the model to replace ("" = none)
  std::string strContent;  // its new content; "-" removes the file
  int nStatus;
  std::string strErr;  // "@DIR" stands for the model directory
};

// Each case builds a fresh model, so the file one case removes or rewrites cannot affect the next.
TEST(SettingsAndPaperFiles, ErrorCodesAndMessages) {
  const std::vector<FileErrorCase> vCases = {
      {"settings file missing", "vxTESTrc", "-", 1, CannotOpenMessage("@DIR/vxTESTrc")},
      {"settings file without header", "vxTESTrc", "PageSize=A4\n", 5,
       "Error: invalid printer name at rc-file !!\n"},
      {"paperinfij2 missing", "paperinfij2", "-", 1, CannotOpenMessage("@DIR/paperinfij2")},
      {"paperinfij2 empty", "paperinfij2", "", 6, BadPaperInfoMessage("A4")},
      {"paperinfij2 with three header words", "paperinfij2", "PaperInfo Version 2\n", 6,
       BadPaperInfoMessage("A4")},
      {"paperinfij2 header only", "paperinfij2", "PaperInfo Version 2 300dpi\n", 7,
       "Error: A4: paper info not found in paperinf !!\n"},
      {"blank before the colon", "paperinfij2", "PaperInfo Version 2 300dpi\nA4 : 2 2\n", 6,
       BadPaperInfoMessage("A4")},
      {"malformed entry before the match", "paperinfij2",
       "PaperInfo Version 2 300dpi\nA3: 2\nA4: 2 2\n", 6, BadPaperInfoMessage("A4")},
      {"entry of another size only", "paperinfij2", "PaperInfo Version 2 300dpi\nA4_B: 2 2\n", 7,
       "Error: A4: paper info not found in paperinf !!\n"},
      {"ImagingArea missing", "ImagingArea", "-", 1, CannotOpenMessage("@DIR/ImagingArea")},
      {"PaperDimension missing", "PaperDimension", "-", 1,
       CannotOpenMessage("@DIR/PaperDimension")},
      {"ImagingArea line short", "ImagingArea", "A4:\t9\t9\t586\n", 13, ""},
      {"PaperDimension line short", "PaperDimension", "A4:\t595\n", 14, ""},
      {"no geometry entry at all", "PaperDimension", "A3:\t842\t1191\n", -7, ""},
  };
  for (const FileErrorCase& stCase : vCases) {
    SCOPED_TRACE(stCase.pszName);
    ModelFiles model(2, 2);
    const std::string strPath = model.Dir() + "/" + stCase.pszFile;
    // A content of "-" deletes the file, which yields status 1 with a cannot-open message naming
    // its full path; any other content, including "", overwrites it.
    if (stCase.strContent == "-") {
      std::filesystem::remove(strPath);
    } else {
      WriteFile(strPath, stCase.strContent);
    }
    int nStatus = stCase.nStatus;
    std::string strErr = stCase.strErr;
    // Status -7 marks the one case that needs a second file changed. The table gives
    // PaperDimension an A3 entry only, and here ImagingArea is also limited to A3, so neither
    // geometry file names A4. The expected result becomes status 7 with the not-found message.
    if (nStatus == -7) {  // neither geometry file names the paper
      WriteFile(model.Dir() + "/ImagingArea", "A3:\t9\t9\t833\t1182\n");
      nStatus = 7;
      strErr = "Error: A4: paper info not found in paperinf !!\n";
    }
    // Every case feeds one 2 x 2 page, so any failure comes from the damaged model file and not
    // from the input.
    FilterRunOptions stOptions{model.Args(), PpmPage(PatternImage(2, 2, 1))};
    const RunResult stResult = RunFilter(stOptions);
    EXPECT_EQ(stResult.Status(), nStatus);
    // "@DIR" is four characters long. It is expanded only here, because the model directory
    // differs for each case.
    for (size_t nPos; (nPos = strErr.find("@DIR")) != std::string::npos;) {
      strErr.replace(nPos, 4, model.Dir());
    }
    EXPECT_EQ(stResult.sErr, strErr);
    EXPECT_EQ(stResult.sOut, "");
  }
}

// Identical content under the name paper-info.txt is refused with status 1 and a cannot-open
// message on that path, so the run depends on the file name and not only on the path given to -pi.
TEST(SettingsAndPaperFiles, PaperInfoPathWithoutItsFileNameIsRefused) {
  ModelFiles model(2, 2);
  const std::string strPath = model.Dir() + "/paper-info.txt";
  std::filesystem::copy_file(model.PaperInfoPath(), strPath);
  FilterRunOptions stOptions{{"-pi", strPath, "-rc", model.RcPath()},
                             PpmPage(PatternImage(2, 2, 1))};
  const RunResult stResult = RunFilter(stOptions);
  EXPECT_EQ(stResult.Status(), 1);
  EXPECT_EQ(stResult.sErr, CannotOpenMessage(strPath));
  EXPECT_EQ(stResult.sOut, "");
}

// With the paper info renamed to my_paperinfij2.txt, the geometry files are expected under the
// same "my_" prefix. With all three renamed, the job prints normally.
TEST(SettingsAndPaperFiles, GeometryFilesBesideAPrefixedPaperInfoName) {
  ModelFiles model(2, 2);
  const std::string strPath = model.Dir() + "/my_paperinfij2.txt";
  std::filesystem::rename(model.PaperInfoPath(), strPath);
  std::filesystem::rename(model.Dir() + "/ImagingArea", model.Dir() + "/my_ImagingArea");
  std::filesystem::rename(model.Dir() + "/PaperDimension", model.Dir() + "/my_PaperDimension");
  const Image stPage = PatternImage(2, 2, 1);
  FilterRunOptions stOptions{{"-pi", strPath, "-rc", model.RcPath()}, PpmPage(stPage)};
  const RunResult stResult = RunFilter(stOptions);
  EXPECT_EQ(stResult.Status(), 0);
  EXPECT_EQ(stResult.sOut, DefaultJobHeader() + PwgPage(stPage) + JobEnd());
}

}  // namespace
}  // namespace filter_test
