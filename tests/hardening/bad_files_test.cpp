// Hostile files: every file that the two programs read by name replaced by a
// directory, a file that opens but cannot be read, a dangling link, an empty
// file, binary noise, or lines of 100 000 characters; and page sizes that are
// negative, zero, 32767 or beyond 16 bits. Each case states how its run must
// end: its status, its first message and the job it prints (or no output),
// never a crash, a sanitizer report, a hang or a giant allocation.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "model_files.h"
#include "program_messages.h"
#include "pwg_stream.h"

using pwgtest::BadPaperInfoMessage;
using pwgtest::CannotOpenMessage;

namespace hardening {
namespace {

constexpr int kWidth = 8;
constexpr int kHeight = 6;
constexpr size_t kLongLine = 100000;
// Allocations beyond this fail in the children (ASan returns null), so a
// program that tries a giant one shows it instead of swapping the machine.
constexpr char kAllocationCap[] = "allocator_may_return_null=1:max_allocation_size_mb=1024";

enum class Program { kFilter, kTool };

struct Role {
  const char* pszFile;  // name in the model directory
  Program eProgram;
};

constexpr Role kRoles[] = {
    {"vxVX100rc", Program::kFilter},   {"paperinfij2", Program::kFilter},
    {"ImagingArea", Program::kFilter}, {"PaperDimension", Program::kFilter},
    {"vxVX100rc", Program::kTool},     {"vxVX100func", Program::kTool},
};

std::string BinaryNoise() {
  std::mt19937 stRandom(77);
  std::string s(4096, '\0');
  for (char& c : s) c = static_cast<char>(stRandom());
  return s;
}

// A long line that the reader of this file might take for a real entry.
std::string LongEntryLine(const std::string& sFile) {
  if (sFile == "vxVX100rc") return "PageSize=" + std::string(kLongLine, 'A') + "\n";
  if (sFile == "vxVX100func") return "MediaType={" + std::string(kLongLine, 'P') + "}\n";
  if (sFile == "paperinfij2") return "A4:" + std::string(kLongLine, 'x') + " 8 6\n";
  return "A4:" + std::string(kLongLine, 'x') + "\t1\t2\t3\t4\n";
}

// Replaces the file at sPath according to sKind; sOriginal is its normal text.
void MakeBad(const std::string& sPath, const std::string& sKind, const std::string& sOriginal,
             const std::string& sFile) {
  std::filesystem::remove(sPath);
  if (sKind == "directory") {
    std::filesystem::create_directory(sPath);
  } else if (sKind == "unreadable") {
    // Opens for reading, but every read fails with EIO, even for root.
    std::filesystem::create_symlink("/proc/self/mem", sPath);
  } else if (sKind == "dangling link") {
    std::filesystem::create_symlink(sPath + ".nowhere", sPath);
  } else if (sKind == "empty") {
    WriteFile(sPath, "");
  } else if (sKind == "binary") {
    WriteFile(sPath, BinaryNoise());
  } else if (sKind == "one line of 100000 chars") {
    WriteFile(sPath, std::string(kLongLine, 'A'));
  } else if (sKind == "100000-char entry line") {
    size_t nFirst = sOriginal.find('\n') + 1;
    WriteFile(sPath, sOriginal.substr(0, nFirst) + LongEntryLine(sFile) + sOriginal.substr(nFirst));
  } else if (sKind == "100000-char header") {
    WriteFile(sPath, "[" + std::string(kLongLine, 'N') + "]\n" + sOriginal);
  }
}

constexpr const char* kKinds[] = {"directory",
                                  "unreadable",
                                  "dangling link",
                                  "empty",
                                  "binary",
                                  "one line of 100000 chars",
                                  "100000-char entry line",
                                  "100000-char header"};

// What a run must end with: its exit status, the first line of its standard
// error ("<path>" stands for the bad file's path, "<ready>" for the ready
// line) and, for the filter, the pages of its job (-1: no printer output).
struct Outcome {
  int nStatus;
  const char* pszFirstError;
  int nPages;
};

constexpr char kReadyLine[] = "<ready>";
constexpr char kCannotOpen[] = "Error: <path> :cannot open file !!";
constexpr char kBadPrinterName[] = "Error: invalid printer name at rc-file !!";
constexpr char kBadPaperInfo[] = "Error: A4 :invalid format found in paperinf !!";
constexpr char kCopiesOutOfRange[] = "Error: -copies 2 :out of setting range !!";
constexpr Outcome kOpenFails = {1, kCannotOpen, -1};
constexpr Outcome kFilterPrints = {0, kReadyLine, 1};
constexpr Outcome kToolRewrites = {0, "", -1};

struct BadFileCase {
  Program eProgram;
  const char* pszFile;
  const char* pszKind;
  Outcome stOutcome;
};

// Every file read by name, in every bad form. A file that opens but cannot
// be read counts as one that cannot be opened; a settings file without a
// usable header is a wrong file (code 5); a geometry file without the page
// size leaves the paper size to the other one; a function list that enables
// nothing refuses the copies.
const BadFileCase kBadFileCases[] = {
    {Program::kFilter, "vxVX100rc", "directory", kOpenFails},
    {Program::kFilter, "vxVX100rc", "unreadable", kOpenFails},
    {Program::kFilter, "vxVX100rc", "dangling link", kOpenFails},
    // No header and no setting: the defaults stand, and their page size
    // (A3) has no entry in the model's pixel sizes.
    {Program::kFilter,
     "vxVX100rc",
     "empty",
     {7, "Error: A3: paper info not found in paperinf !!", -1}},
    {Program::kFilter, "vxVX100rc", "binary", {5, kBadPrinterName, -1}},
    {Program::kFilter, "vxVX100rc", "one line of 100000 chars", {5, kBadPrinterName, -1}},
    {Program::kFilter, "vxVX100rc", "100000-char entry line", kFilterPrints},
    {Program::kFilter, "vxVX100rc", "100000-char header", {5, kBadPrinterName, -1}},
    {Program::kFilter, "paperinfij2", "directory", kOpenFails},
    {Program::kFilter, "paperinfij2", "unreadable", kOpenFails},
    {Program::kFilter, "paperinfij2", "dangling link", kOpenFails},
    {Program::kFilter, "paperinfij2", "empty", {6, kBadPaperInfo, -1}},
    {Program::kFilter, "paperinfij2", "binary", {6, kBadPaperInfo, -1}},
    {Program::kFilter, "paperinfij2", "one line of 100000 chars", {6, kBadPaperInfo, -1}},
    {Program::kFilter, "paperinfij2", "100000-char entry line", kFilterPrints},
    {Program::kFilter, "paperinfij2", "100000-char header", {6, kBadPaperInfo, -1}},
    {Program::kFilter, "ImagingArea", "directory", kOpenFails},
    {Program::kFilter, "ImagingArea", "unreadable", kOpenFails},
    {Program::kFilter, "ImagingArea", "dangling link", kOpenFails},
    {Program::kFilter, "ImagingArea", "empty", kFilterPrints},
    {Program::kFilter, "ImagingArea", "binary", kFilterPrints},
    {Program::kFilter, "ImagingArea", "one line of 100000 chars", kFilterPrints},
    {Program::kFilter, "ImagingArea", "100000-char entry line", {13, "", -1}},
    {Program::kFilter, "ImagingArea", "100000-char header", kFilterPrints},
    {Program::kFilter, "PaperDimension", "directory", kOpenFails},
    {Program::kFilter, "PaperDimension", "unreadable", kOpenFails},
    {Program::kFilter, "PaperDimension", "dangling link", kOpenFails},
    {Program::kFilter, "PaperDimension", "empty", kFilterPrints},
    {Program::kFilter, "PaperDimension", "binary", kFilterPrints},
    {Program::kFilter, "PaperDimension", "one line of 100000 chars", kFilterPrints},
    {Program::kFilter, "PaperDimension", "100000-char entry line", {14, "", -1}},
    {Program::kFilter, "PaperDimension", "100000-char header", kFilterPrints},
    {Program::kTool, "vxVX100rc", "directory", kOpenFails},
    {Program::kTool, "vxVX100rc", "unreadable", kOpenFails},
    {Program::kTool, "vxVX100rc", "dangling link", kOpenFails},
    {Program::kTool, "vxVX100rc", "empty", kToolRewrites},
    {Program::kTool, "vxVX100rc", "binary", {5, kBadPrinterName, -1}},
    {Program::kTool, "vxVX100rc", "one line of 100000 chars", {5, kBadPrinterName, -1}},
    {Program::kTool, "vxVX100rc", "100000-char entry line", kToolRewrites},
    {Program::kTool, "vxVX100rc", "100000-char header", {5, kBadPrinterName, -1}},
    {Program::kTool, "vxVX100func", "directory", kOpenFails},
    {Program::kTool, "vxVX100func", "unreadable", kOpenFails},
    {Program::kTool, "vxVX100func", "dangling link", kOpenFails},
    {Program::kTool, "vxVX100func", "empty", {12, kCopiesOutOfRange, -1}},
    {Program::kTool, "vxVX100func", "binary", {12, kCopiesOutOfRange, -1}},
    {Program::kTool, "vxVX100func", "one line of 100000 chars", {12, kCopiesOutOfRange, -1}},
    {Program::kTool, "vxVX100func", "100000-char entry line", kToolRewrites},
    {Program::kTool, "vxVX100func", "100000-char header", kToolRewrites},
};

// The first line of the run's standard error, with the bad file's path and
// the ready line put back into their placeholders.
std::string FirstErrorLine(const RunResult& stRun, const std::string& sPath) {
  std::string sLine = stRun.sErr.substr(0, stRun.sErr.find('\n'));
  if (sLine == "INFO: The printer is ready to print.") return kReadyLine;
  const size_t nPath = sLine.find(sPath);
  if (nPath != std::string::npos) sLine.replace(nPath, sPath.size(), "<path>");
  return sLine;
}

// Checks a run against its expected outcome: status, first message, and a
// job of whole pages of nWidth x nHeight (or no printer output at all).
void ExpectOutcome(const RunResult& stRun, const Outcome& stOutcome, const std::string& sPath,
                   int nWidth, int nHeight) {
  EXPECT_FALSE(stRun.bTimedOut);
  EXPECT_FALSE(HasSanitizerReport(stRun.sErr)) << stRun.sErr.substr(0, 4000);
  EXPECT_EQ(DescribeEnd(stRun), "exit " + std::to_string(stOutcome.nStatus));
  EXPECT_EQ(FirstErrorLine(stRun, sPath), stOutcome.pszFirstError);
  if (stOutcome.nPages < 0) {
    EXPECT_EQ(stRun.sOut.find("\x1b%-12345X"), std::string::npos)
        << "printer output from a run that failed";
    return;
  }
  DecodedJob stJob = DecodeJob(stRun.sOut);
  EXPECT_EQ(stJob.sError, "");
  EXPECT_EQ(stJob.sTrailer, kJobEnd);
  EXPECT_EQ(stJob.vPages.size(), static_cast<size_t>(stOutcome.nPages));
  for (const DecodedPage& stPage : stJob.vPages) {
    EXPECT_EQ(stPage.nWidth, static_cast<uint32_t>(nWidth));
    EXPECT_EQ(stPage.nHeight, static_cast<uint32_t>(nHeight));
  }
}

RunResult RunFor(Program eProgram, const TempDir& stRoot, const std::string& sModel,
                 const std::string& sInput) {
  RunRequest stRequest;
  if (eProgram == Program::kFilter) {
    stRequest = FilterRun(sModel, sInput, stRoot.Path());
  } else {
    stRequest.sExecPath = kParamsetProgram;
    stRequest.vArgs = {"paramset_VX100", "-copies", "2"};
    stRequest.sWorkDir = stRoot.Path();
  }
  const char* pszAsan = std::getenv("ASAN_OPTIONS");
  stRequest.vEnvSet.push_back(
      {"ASAN_OPTIONS", (pszAsan != nullptr && *pszAsan != '\0' ? std::string(pszAsan) + ":" : "") +
                           kAllocationCap});
  stRequest.nTimeoutMs = 60000;
  return RunProgram(stRequest);
}

TEST(BadFiles, EveryReadFileInEveryBadForm) {
  for (const BadFileCase& stCase : kBadFileCases) {
    const char* pszProgram = stCase.eProgram == Program::kFilter ? "pwgfilter" : "paramset";
    SCOPED_TRACE(std::string(pszProgram) + " " + stCase.pszFile + " " + stCase.pszKind);
    TempDir stRoot;
    std::string sModel = MakeModel(stRoot, "", kWidth, kHeight);
    std::string sPath = sModel + "/" + stCase.pszFile;
    std::string sOriginal;
    ReadFile(sPath, &sOriginal);
    MakeBad(sPath, stCase.pszKind, sOriginal, stCase.pszFile);
    RunResult stRun = RunFor(stCase.eProgram, stRoot, sModel, SeededPpmPage(kWidth, kHeight, 1));
    // The settings tool names its files from its own directory.
    const std::string sNamedPath =
        stCase.eProgram == Program::kTool ? std::string("./VX100/inf/") + stCase.pszFile : sPath;
    ExpectOutcome(stRun, stCase.stOutcome, sNamedPath, kWidth, kHeight);
  }
}

// A geometry file that opens but cannot be read is an error of its own, not a
// file without the page size (which would print with a paper of 0 x 0 points).
TEST(BadFiles, UnreadableGeometryFileIsReported) {
  for (const char* pszFile : {"ImagingArea", "PaperDimension"}) {
    for (const char* pszKind : {"directory", "unreadable"}) {
      SCOPED_TRACE(std::string(pszFile) + " " + pszKind);
      TempDir stRoot;
      std::string sModel = MakeModel(stRoot, "", kWidth, kHeight);
      std::string sPath = sModel + "/" + pszFile;
      MakeBad(sPath, pszKind, "", pszFile);
      RunResult stRun = RunFor(Program::kFilter, stRoot, sModel, SeededPpmPage(kWidth, kHeight, 1));
      EXPECT_EQ(DescribeEnd(stRun), "exit 1");
      EXPECT_EQ(stRun.sErr, CannotOpenMessage(sPath));
      EXPECT_TRUE(stRun.sOut.empty());
    }
  }
}

struct PaperSize {
  const char* pszInfo;       // the A4 entry of "paperinfij2" after "A4: "
  const char* pszDimension;  // the A4 entry of "PaperDimension" after "A4:\t"
  const char* pszImaging;    // the A4 entry of "ImagingArea" after "A4:\t"
  Outcome stOutcome;         // for a job, 2 pages: the input page and its uncollated copy
};

constexpr Outcome kRefusedSize = {6, kBadPaperInfo, -1};
constexpr Outcome kTwoPages = {0, kReadyLine, 2};
// The 8 x 6 input on a paper of another pixel size is fitted to it.
constexpr char kFittedToWide[] =
    "WARNING: Pages of 8 x 6 pixels do not fit the paper's 32767 x 1 pixels; they are cut at the "
    "right and bottom and completed with white";
constexpr char kFittedToTall[] =
    "WARNING: Pages of 8 x 6 pixels do not fit the paper's 1 x 32767 pixels; they are cut at the "
    "right and bottom and completed with white";

// Pixel sizes without pixels (also after the cut to 16 bits) are refused;
// any paper size in points prints.
constexpr PaperSize kSizes[] = {
    {"-5 6", "595\t842", "9\t9\t586\t833", kRefusedSize},
    {"8 -6", "595\t842", "9\t9\t586\t833", kRefusedSize},
    {"0 6", "595\t842", "9\t9\t586\t833", kRefusedSize},
    {"8 0", "595\t842", "9\t9\t586\t833", kRefusedSize},
    {"0 0", "595\t842", "9\t9\t586\t833", kRefusedSize},
    {"-32768 -32768", "595\t842", "9\t9\t586\t833", kRefusedSize},
    {"32767 1", "595\t842", "9\t9\t586\t833", {0, kFittedToWide, 2}},
    {"1 32767", "595\t842", "9\t9\t586\t833", {0, kFittedToTall, 2}},
    {"99999 6", "595\t842", "9\t9\t586\t833", kRefusedSize},
    {"65544 6", "595\t842", "9\t9\t586\t833", kTwoPages},
    {"8 6", "-595\t-842", "-9\t-9\t-586\t-833", kTwoPages},
    {"8 6", "0\t0", "0\t0\t0\t0", kTwoPages},
    {"8 6", "32767\t32767", "32767\t32767\t32767\t32767", kTwoPages},
    {"8 6", "99999999999\t-99999999999", "99999999999\t1\t2\t3", kTwoPages},
};

// Runs the filter with the given A4 entries and checks the outcome.
void RunPaperSize(const PaperSize& stSize) {
  std::string sCase = std::string("paperinfij2 \"") + stSize.pszInfo + "\", PaperDimension \"" +
                      stSize.pszDimension + "\", ImagingArea \"" + stSize.pszImaging + "\"";
  SCOPED_TRACE(sCase);
  TempDir stRoot;
  std::string sModel = MakeModel(stRoot, "Copies=2\nCollate=OFF\n", kWidth, kHeight);
  WriteFile(sModel + "/paperinfij2",
            std::string("PaperInfo Version 2 300dpi\nA4: ") + stSize.pszInfo + "\n");
  WriteFile(sModel + "/PaperDimension", std::string("A4:\t") + stSize.pszDimension + "\n");
  WriteFile(sModel + "/ImagingArea", std::string("A4:\t") + stSize.pszImaging + "\n");
  RunResult stRun = RunFor(Program::kFilter, stRoot, sModel, SeededPpmPage(kWidth, kHeight, 3));
  int nWidth = 0, nHeight = 0;
  std::sscanf(stSize.pszInfo, "%d %d", &nWidth, &nHeight);
  ExpectOutcome(stRun, stSize.stOutcome, sModel, static_cast<int16_t>(nWidth),
                static_cast<int16_t>(nHeight));
  EXPECT_EQ(stRun.sErr.find("Insufficient memory"), std::string::npos)
      << "a page buffer beyond 1 GiB was asked for";
  EXPECT_TRUE(ListDir(stRoot.Path()) == std::vector<std::string>{"VX100"}) << "spool left";
}

TEST(BadFiles, PaperSizesNegativeZeroAndHuge) {
  for (const PaperSize& stSize : kSizes) RunPaperSize(stSize);
}

// 32767 x 32767 pixels: 3.2 GB for one page buffer. No printer of the family
// takes such a page: it is refused as a malformed entry, before any output.
TEST(BadFiles, GiantPixelSizeIsRefused) {
  TempDir stRoot;
  std::string sModel = MakeModel(stRoot, "", 32767, 32767);
  RunResult stRun = RunFor(Program::kFilter, stRoot, sModel, SeededPpmPage(kWidth, kHeight, 3));
  EXPECT_EQ(DescribeEnd(stRun), "exit 6");
  EXPECT_EQ(stRun.sErr, BadPaperInfoMessage("A4"));
  EXPECT_TRUE(stRun.sOut.empty());
}

}  // namespace
}  // namespace hardening
