// pwgfilter: raw PPM pages in, a PJL-framed PWG Raster job out.
//   pwgfilter -pi <paperinfij2 path> -rc <settings file> [input file]
#include <cstdio>

#include "job_driver.h"

namespace {

// Closes a named input file when the program leaves main.
struct InputFileGuard {
  JobSettings* pJob;
  ~InputFileGuard() {
    if (pJob->pInputFile != nullptr && pJob->pInputFile != stdin) std::fclose(pJob->pInputFile);
  }
};

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stderr, nullptr, _IONBF, 0);
  JobSettings stJob = {};
  InputFileGuard stGuard{&stJob};

  int nResult = ParseArguments(argc, argv, &stJob);
  if (nResult != 0) return nResult;
  nResult = LoadJobSettings(&stJob);
  if (nResult != 0) return nResult;
  return RunJob(&stJob);
}
