// Helpers of the CUPS tests: readable scratch directories, running programs,
// reading a printed job back (PJL text, then the pages through libcups) and
// ghostscript's own rendering of a document for comparison.
#pragma once

#include <cups/raster.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "file_io.h"
#include "process_runner.h"
#include "temp_dir.h"

using pwgtest::ListTree;
using pwgtest::ReadFile;
using pwgtest::RunResult;
using pwgtest::WriteFile;

// cupsd runs filters and backends as an unprivileged user: the scratch
// directories of these tests are readable by all.
using pwgtest::SharedTempDir;

// Runs strPath with argv (argv[0] included) and the filter's environment
// plus `added` ("NAME=value"); standard input from strStdin (a path, or
// /dev/null when empty).
RunResult RunWithEnvironment(const std::string& strPath, const std::vector<std::string>& argv,
                             const std::vector<std::string>& added,
                             const std::string& strStdin = "");

// The same run, described for the shared runner (to change before running).
pwgtest::RunRequest ProgramRun(const std::string& strPath, const std::vector<std::string>& argv,
                               const std::vector<std::string>& added,
                               const std::string& strStdin = "");

// A page as the printer gets it: header and decoded pixel lines.
struct PrintedPage {
  cups_page_header2_t header;
  std::vector<uint8_t> pixels;
};

// A job file taken apart.
struct PrintedJob {
  std::vector<std::string> pjl;    // header lines between the UEL and "RaS2"
  std::vector<PrintedPage> pages;  // read with libcups (not for cancelled jobs)
  std::string strJobEnd;           // from the UEL of the job end to the end
  bool bCancelled = false;         // 5768 zero bytes stand before the job end
};

// Splits a job file: UEL, PJL lines, "RaS2", pages, [cancel bytes,] job end.
::testing::AssertionResult ReadPrintedJob(const std::string& strBytes, PrintedJob* pJob);

// True when the PJL header holds exactly this line.
bool HasPjlLine(const PrintedJob& job, const std::string& strLine);

// The pixels of a binary PPM file (P6, maxval 255, comment lines allowed in
// the header) of nWidth x nHeight pixels; empty when the file is not one.
std::vector<uint8_t> ReadPpm(const std::string& strPath, int nWidth, int nHeight);

// ghostscript's rendering of a document: RGB pages of nWidth x nHeight pixels
// at 300 dpi.
std::vector<std::vector<uint8_t>> RenderReference(const std::string& strDocument, int nWidth,
                                                  int nHeight);

// A reference page as the printer should get it: grey (the filter's
// conversion) and/or turned by 180 degrees.
std::vector<uint8_t> ExpectedPixels(const std::vector<uint8_t>& rgb, int nWidth, bool bGrey,
                                    bool bTurned);

// Compares a printed page with the expected pixels; names the first
// difference.
::testing::AssertionResult SamePixels(const std::vector<uint8_t>& printed,
                                      const std::vector<uint8_t>& expected);

// Writes a PDF of nPages A4 pages with ghostscript: each page shows its
// number, a coloured block in its top left corner and a grey band, so that
// order, colour and turning are visible in the pixels.
void MakeTestPdf(const std::string& strPath, int nPages);

// The same on another ghostscript paper size ("letter"), with the pages
// numbered in blankPages (1-based) left white.
void MakeTestPdf(const std::string& strPath, int nPages, const std::string& strPaper,
                 const std::vector<int>& blankPages);

// ghostscript's rendering (as RenderReference) of what CUPS' pdftopdf makes
// of the document for the queue's PPD and the job's options, as the
// scheduler runs it before the filter of the queue; strFinalContentType is
// the format the queue's chain ends in (the filter's own by default,
// "application/pdf" for a queue that sends PDF on).
std::vector<std::vector<uint8_t>> RenderPreparedReference(
    const std::string& strDocument, const std::string& strPpd, const std::string& strOptions,
    int nWidth, int nHeight,
    const std::string& strFinalContentType = "application/vnd.cups-vx-pwg");

// Checks the printed pages against ghostscript's pages: page k of the job is
// reference page order[k] (1-based; 0 for a white page), grey or colour,
// and turned when bTurnEven and k is odd (the 2nd, 4th, ... page written).
void ExpectPages(const PrintedJob& job, const std::vector<std::vector<uint8_t>>& reference,
                 const std::vector<int>& order, int nWidth, int nHeight, bool bGrey,
                 bool bTurnEven);
