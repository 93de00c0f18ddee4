// app_print_job: one timed job for bench/compare-vxprinter.
//
//   app_print_job PRINTER-URI FILE JOB-NAME [name=value ...]
//
// Sends FILE to the printer in a Print-Job request (application/pdf, user
// "bench", the name=value pairs as job attributes) and waits until the job
// has ended, asking for its state every 20 ms, for 10 minutes at most.
// Prints "<job-id> <job-state>"; exit status 0 when the job completed, 1
// otherwise.
#include <cups/cups.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(20);
constexpr auto kJobLimit = std::chrono::minutes(10);
// Connection timeout in milliseconds for httpConnect2, which is also asked to block (the 1 before
// it).
constexpr int kConnectMillis = 5000;

struct HttpCloser {
  void operator()(http_t* pHttp) const { httpClose(pHttp); }
};
struct IppDeleter {
  void operator()(ipp_t* pIpp) const { ippDelete(pIpp); }
};
using HttpPtr = std::unique_ptr<http_t, HttpCloser>;
using IppPtr = std::unique_ptr<ipp_t, IppDeleter>;

// A request for the printer, with its URI and the bench's user.
ipp_t* NewRequest(ipp_op_t op, const char* pszUri) {
  ipp_t* pRequest = ippNewRequest(op);
  ippAddString(pRequest, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, pszUri);
  ippAddString(pRequest, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, "bench");
  return pRequest;
}

int JobState(http_t* pHttp, const char* pszUri, const char* pszResource, int nJob) {
  ipp_t* pRequest = NewRequest(IPP_OP_GET_JOB_ATTRIBUTES, pszUri);
  ippAddInteger(pRequest, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", nJob);
  // cupsDoRequest frees the request itself, so only the response goes into an IppPtr.
  IppPtr response(cupsDoRequest(pHttp, pRequest, pszResource));
  // Any status above the successful-ok range counts as a failure and gives -1, the value main
  // checks for.
  if (!response || ippGetStatusCode(response.get()) > IPP_STATUS_OK_EVENTS_COMPLETE) return -1;
  return ippGetInteger(ippFindAttribute(response.get(), "job-state", IPP_TAG_ENUM), 0);
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: app_print_job PRINTER-URI FILE JOB-NAME [name=value ...]\n");
    return 2;
  }
  const char* pszUri = argv[1];
  char acScheme[32], acUser[256], acHost[256], acResource[1024];
  int nPort = 0;
  // The scheme, user and host are only split off here; the resource path is the target of every
  // request on this connection.
  if (httpSeparateURI(HTTP_URI_CODING_ALL, pszUri, acScheme, sizeof acScheme, acUser, sizeof acUser,
                      acHost, sizeof acHost, &nPort, acResource,
                      sizeof acResource) < HTTP_URI_STATUS_OK) {
    std::fprintf(stderr, "app_print_job: bad URI %s\n", pszUri);
    return 2;
  }
  // TLS is used only when the URI asks for it; connect waits up to kConnectMillis.
  HttpPtr http(httpConnect2(acHost, nPort, nullptr, AF_UNSPEC, HTTP_ENCRYPTION_IF_REQUESTED, 1,
                            kConnectMillis, nullptr));
  if (!http) {
    std::fprintf(stderr, "app_print_job: cannot connect to %s\n", pszUri);
    return 1;
  }
  ipp_t* pRequest = NewRequest(IPP_OP_PRINT_JOB, pszUri);
  ippAddString(pRequest, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, argv[3]);
  ippAddString(pRequest, IPP_TAG_OPERATION, IPP_TAG_MIMETYPE, "document-format", nullptr,
               "application/pdf");
  cups_option_t* pOptions = nullptr;
  int nOptions = 0;
  // One argument may carry several name=value pairs; cupsParseOptions appends them to one growing
  // array.
  for (int i = 4; i < argc; ++i) nOptions = cupsParseOptions(argv[i], nOptions, &pOptions);
  // The pairs are encoded as job attributes, not operation attributes.
  cupsEncodeOptions2(pRequest, nOptions, pOptions, IPP_TAG_JOB);
  cupsFreeOptions(nOptions, pOptions);
  // The file is sent after the request, which cupsDoFileRequest also frees.
  IppPtr response(cupsDoFileRequest(http.get(), pRequest, acResource, argv[2]));
  const int nJob = ippGetInteger(ippFindAttribute(response.get(), "job-id", IPP_TAG_INTEGER), 0);
  // A job id of 0 is taken as the failure of Print-Job.
  if (nJob == 0) {
    std::fprintf(stderr, "app_print_job: Print-Job failed: %s\n", cupsLastErrorString());
    return 1;
  }
  // The steady clock keeps wall-clock changes from moving the ten-minute limit.
  const auto deadline = std::chrono::steady_clock::now() + kJobLimit;
  int nState = 0;
  while (std::chrono::steady_clock::now() < deadline) {
    nState = JobState(http.get(), pszUri, acResource, nJob);
    if (nState < 0) {
      std::fprintf(stderr, "app_print_job: Get-Job-Attributes failed: %s\n", cupsLastErrorString());
      return 1;
    }
    // Canceled (7), aborted (8) and completed (9) are the ending states; stopped (6) keeps the
    // loop polling.
    if (nState >= IPP_JSTATE_CANCELED) break;
    std::this_thread::sleep_for(kPollInterval);
  }
  // When the deadline passes first, this prints the last polled state, for example 5 (processing),
  // and the exit status is 1.
  std::printf("%d %d\n", nJob, nState);
  return nState == IPP_JSTATE_COMPLETED ? 0 : 1;
}
