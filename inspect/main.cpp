// pwginspect: shows what a PJL + PWG Raster job holds and checks it strictly.
//
//   pwginspect [--png DIR] JOB
//
// JOB is a job file, or "-" for standard input. Exit status: 0 for a sound
// job (a cancelled job included), 1 when the job fails a check, 2 for a
// usage error or when the job or a page image cannot be read or written.
#include <cstdio>
#include <cstring>
#include <string>

#include "job_bytes.h"
#include "job_report.h"

namespace {

// Exit status 0 is a sound job; 1 a job that fails a check; 2 a usage, read or write failure.
constexpr int kExitJobFault = 1;
constexpr int kExitUsage = 2;

constexpr char kUsage[] =
    "usage: pwginspect [--png DIR] JOB\n"
    "  Prints the PJL header (with the job setting log decoded), every page and\n"
    "  the job end of a PJL + PWG Raster job, and checks the raster stream.\n"
    "  JOB is a file, or - for standard input.\n"
    "  --png DIR  also writes each page as DIR/page-001.png, page-002.png, ...\n";

struct Options {
  const char* pszPngDirectory = nullptr;
  const char* pszJob = nullptr;
};

bool ParseOptions(int argc, char** argv, Options* pOptions) {
  for (int i = 1; i < argc; ++i) {
    // --png is taken once and needs a value; a second --png, or one at the end, falls through to
    // the else branch and is a usage error.
    if (std::strcmp(argv[i], "--png") == 0 && i + 1 < argc && !pOptions->pszPngDirectory) {
      pOptions->pszPngDirectory = argv[++i];
    } else if (std::strcmp(argv[i], "-") == 0 || argv[i][0] != '-') {
      if (pOptions->pszJob) return false;
      pOptions->pszJob = argv[i];
    } else {
      return false;
    }
  }
  return pOptions->pszJob != nullptr;
}

int Fail(int nStatus, const std::string& message) {
  // Flushing the report first keeps it ahead of the error message when both reach one terminal.
  std::fflush(stdout);
  std::fprintf(stderr, "pwginspect: %s\n", message.c_str());
  return nStatus;
}

std::string JobEndFault(const JobEnd& end) {
  if (end.eState == JobEndState::kMissing) {
    return "the job has no end of job: it does not end with the PJL UEL";
  }
  return "the end of job at byte " + std::to_string(end.nOffset) +
         " is not <UEL>, an optional \"@PJL EOJ NAME=\" line and <UEL>";
}

int Inspect(const Options& options) {
  JobBytes jobBytes;
  std::string error;
  if (!jobBytes.Load(options.pszJob, &error)) return Fail(kExitUsage, error);
  std::span<const uint8_t> job = jobBytes.Bytes();
  PrintJobLine(stdout, options.pszJob, job.size());

  PjlHeader header;
  bool bHeaderOk = ParsePjlHeader(job, &header, &error);
  // The log is decoded and the header printed even when parsing failed, so the report shows what
  // was read.
  JobSettingLog log = DecodeJobSettingLog(header.logCode);
  PrintPjlHeader(stdout, header, log);
  // Without a sound header there is no raster offset to search from.
  if (!bHeaderOk) return Fail(kExitJobFault, error);
  PrintRasterStart(stdout, header);

  JobEnd end = FindJobEnd(job, header.nRasterOffset);
  // The job end is found first because the walk needs where the pages end and whether the job was
  // cancelled.
  RasterWalk walk = WalkRaster(job, header.nRasterOffset, end.nRasterEnd, end.bCancelled);
  PrintPages(stdout, walk.pages, header, log);

  if (options.pszPngDirectory) {
    std::vector<PageImage> images;
    bool bImagesOk = WritePageImages(job, walk.pages, options.pszPngDirectory, &images, &error);
    PrintImages(stdout, images);
    // Images are written before the walk's verdict, so readable pages get images even for a faulty
    // job; a write failure outranks the job fault.
    if (!bImagesOk) return Fail(kExitUsage, error);
  }
  if (!walk.bOk) return Fail(kExitJobFault, walk.error);
  // A raster fault is reported before a bad or missing end of job.
  if (end.eState != JobEndState::kFound) return Fail(kExitJobFault, JobEndFault(end));
  PrintJobEnd(stdout, end);
  PrintTotals(stdout, walk.pages, job.size());
  // The final flush catches a report that could not be written.
  return std::fflush(stdout) == 0 ? 0 : Fail(kExitUsage, "cannot write the report");
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  // Help is only given when it is the sole argument.
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (!ParseOptions(argc, argv, &options)) {
    std::fputs(kUsage, stderr);
    return kExitUsage;
  }
  return Inspect(options);
}
