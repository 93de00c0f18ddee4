// The submit sub-command: Print-Job of each file, its job's end checked.
#include "submit_command.h"

#include <dlfcn.h>
#include <pappl/pappl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

extern "C" {
// Private to PAPPL 1.3.1 (mainloop-private.h) but exported by libpappl.so.1.
int _papplMainloopSubmitJob(const char* base_name, int num_options, cups_option_t* options,
                            int num_files, char** files);
void _papplMainloopAddOptions(ipp_t* request, int num_options, cups_option_t* options,
                              ipp_t* supported);
void _papplMainloopAddPrinterURI(ipp_t* request, const char* printer_name, char* resource,
                                 size_t rsize);
http_t* _papplMainloopConnect(const char* base_name, bool auto_start);
http_t* _papplMainloopConnectURI(const char* base_name, const char* printer_uri, char* resource,
                                 size_t rsize);
char* _papplMainloopGetDefaultPrinter(http_t* http, char* buffer, size_t bufsize);
}

namespace {

constexpr char kSubmitName[] = "_papplMainloopSubmitJob";

struct HttpClose {
  void operator()(http_t* http) const { httpClose(http); }
};
struct IppDelete {
  void operator()(ipp_t* ipp) const { ippDelete(ipp); }
};
using HttpPtr = std::unique_ptr<http_t, HttpClose>;
using IppPtr = std::unique_ptr<ipp_t, IppDelete>;

// Where the jobs go: a printer of the local server by name, or a printer
// URI ("printer-uri" option).
struct Destination {
  HttpPtr http;
  const char* pszUri = nullptr;   // the printer URI, or nullptr
  const char* pszName = nullptr;  // the printer's name, or nullptr
  char szResource[1024] = "";
  char szDefault[256] = "";
};

// A temporary copy of the standard input, removed when it goes.
class StdinCopy {
 public:
  ~StdinCopy() {
    if (m_szName[0] != '\0') unlink(m_szName);
  }
  // False after a message on standard error.
  bool Make(const char* pszBase) {
    const int fd = cupsTempFd(m_szName, sizeof(m_szName));
    if (fd < 0) {
      std::fprintf(stderr, "%s: Unable to create temporary file: %s\n", pszBase, strerror(errno));
      return false;
    }
    size_t nTotal = 0;
    char buffer[65536];
    ssize_t nRead = 0;
    bool bWritten = true;
    while (bWritten && (nRead = read(0, buffer, sizeof(buffer))) > 0) {
      bWritten = write(fd, buffer, static_cast<size_t>(nRead)) == nRead;
      nTotal += static_cast<size_t>(nRead);
    }
    close(fd);
    if (!bWritten || nRead < 0) {
      std::fprintf(stderr, "%s: Unable to write to temporary file: %s\n", pszBase, strerror(errno));
      return false;
    }
    if (nTotal == 0) {
      std::fprintf(stderr, "%s: Empty print file received on the standard input.\n", pszBase);
      return false;
    }
    return true;
  }
  const char* Name() const { return m_szName; }

 private:
  char m_szName[1024] = "";
};

// Connects to the printer URI, or to the local server (started when it
// does not run) and its named or default printer. False after a message.
bool Connect(const char* pszBase, int nOptions, cups_option_t* pOptions, Destination* pDest) {
  pDest->pszUri = cupsGetOption("printer-uri", nOptions, pOptions);
  if (pDest->pszUri != nullptr) {
    pDest->http.reset(_papplMainloopConnectURI(pszBase, pDest->pszUri, pDest->szResource,
                                               sizeof(pDest->szResource)));
    return pDest->http != nullptr;
  }
  pDest->http.reset(_papplMainloopConnect(pszBase, true));
  if (pDest->http == nullptr) return false;
  pDest->pszName = cupsGetOption("printer-name", nOptions, pOptions);
  if (pDest->pszName == nullptr) {
    pDest->pszName = _papplMainloopGetDefaultPrinter(pDest->http.get(), pDest->szDefault,
                                                     sizeof(pDest->szDefault));
  }
  if (pDest->pszName == nullptr) {
    std::fprintf(stderr, "%s: No default printer available.\n", pszBase);
    return false;
  }
  return true;
}

// A new request for the destination's printer, with its resource path.
ipp_t* NewRequest(ipp_op_t op, Destination& dest) {
  ipp_t* request = ippNewRequest(op);
  if (dest.pszUri != nullptr) {
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, dest.pszUri);
  } else {
    _papplMainloopAddPrinterURI(request, dest.pszName, dest.szResource, sizeof(dest.szResource));
  }
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
               cupsUser());
  return request;
}

// Prints the job's id when the answer shows it made; reports an ended
// job's failure instead. The command's status for the file.
int ReportJob(const char* pszBase, const Destination& dest, const char* pszFile, ipp_t* response) {
  ipp_attribute_t* id = ippFindAttribute(response, "job-id", IPP_TAG_INTEGER);
  if (id == nullptr) {
    std::fprintf(stderr, "%s: Unable to print '%s': %s\n", pszBase, pszFile, cupsLastErrorString());
    return 1;
  }
  const int nJob = ippGetInteger(id, 0);
  const std::string strJob = dest.pszName != nullptr
                                 ? std::string(dest.pszName) + "-" + std::to_string(nJob)
                                 : std::to_string(nJob);
  const int nState = ippGetInteger(ippFindAttribute(response, "job-state", IPP_TAG_ENUM), 0);
  if (nState == IPP_JSTATE_CANCELED || nState == IPP_JSTATE_ABORTED) {
    const char* pszMessage =
        ippGetString(ippFindAttribute(response, "job-state-message", IPP_TAG_TEXT), 0, nullptr);
    std::fprintf(stderr, "%s: Job %s of '%s' was %s: %s\n", pszBase, strJob.c_str(), pszFile,
                 nState == IPP_JSTATE_CANCELED ? "canceled" : "aborted",
                 pszMessage != nullptr ? pszMessage : "no reason given");
    return 1;
  }
  std::printf("%s\n", strJob.c_str());
  return 0;
}

// Print-Job of one file with the command's options.
int SubmitFile(const char* pszBase, int nOptions, cups_option_t* pOptions, Destination& dest,
               const char* pszFile, const char* pszDocumentName) {
  IppPtr supported(cupsDoRequest(dest.http.get(), NewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES, dest),
                                 dest.szResource));
  ipp_t* request = NewRequest(IPP_OP_PRINT_JOB, dest);
  const char* pszJobName = cupsGetOption("job-name", nOptions, pOptions);
  const char* pszFormat = cupsGetOption("document-format", nOptions, pOptions);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr,
               pszJobName != nullptr ? pszJobName : pszDocumentName);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "document-name", nullptr, pszDocumentName);
  if (pszFormat != nullptr) {
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_MIMETYPE, "document-format", nullptr,
                 pszFormat);
  }
  _papplMainloopAddOptions(request, nOptions, pOptions, supported.get());
  IppPtr response(cupsDoFileRequest(dest.http.get(), request, dest.szResource, pszFile));
  return ReportJob(pszBase, dest, pszFile, response.get());
}

}  // namespace

extern "C" int _papplMainloopSubmitJob(const char* base_name, int num_options,
                                       cups_option_t* options, int num_files, char** files) {
  char* pszStdin = const_cast<char*>("-");
  // No file and input that is not a terminal: the standard input is printed.
  if (num_files == 0 && !isatty(0)) {
    files = &pszStdin;
    num_files = 1;
  }
  if (num_files == 0) {
    std::fprintf(stderr, "%s: No files to print.\n", base_name);
    return 1;
  }
  Destination dest;
  if (!Connect(base_name, num_options, options, &dest)) return 1;
  for (int i = 0; i < num_files; ++i) {
    StdinCopy copy;
    const char* pszFile = files[i];
    const char* pszName =
        std::strrchr(pszFile, '/') != nullptr ? std::strrchr(pszFile, '/') + 1 : pszFile;
    if (std::strcmp(files[i], "-") == 0) {
      if (!copy.Make(base_name)) return 1;
      pszFile = copy.Name();
      pszName = "(stdin)";
    }
    if (SubmitFile(base_name, num_options, options, dest, pszFile, pszName) != 0) return 1;
  }
  return 0;
}

bool SubmitCommandActive(std::string* pstrWhy) {
  if (dlsym(RTLD_DEFAULT, kSubmitName) != reinterpret_cast<void*>(&_papplMainloopSubmitJob)) {
    *pstrWhy = std::string(kSubmitName) + " is not vxprinter's submit (is it exported?)";
    return false;
  }
  return true;
}
