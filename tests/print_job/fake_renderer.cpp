// A stand-in for ghostscript in the rendering flow's tests. It takes the
// renderer's command line (-g<width>x<height>, -sPageList=odd|even,
// -f<document>) and writes PPM pages to standard output; every byte of page
// k is k, so the order of the pages can be read back. The document is a
// small text file of lines:
//   pages N     the document has N pages
//   fail K S    the renderer that owns page K writes its pages before K,
//               then exits with status S (the other renderer does not fail)
//   hang K      every renderer stops before its first page from K on and
//               waits until it is ended
//   size WxH    the pages are W x H pixels whatever -g says
// Each renderer appends its process id to <document>.pids.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "write_all.h"

namespace {

struct Document {
  int nPages = 0;
  int nFailPage = 0;
  int nFailStatus = 0;
  int nHangPage = 0;
  int nWidth = 0;
  int nHeight = 0;
};

Document ReadDocument(const std::string& strPath) {
  Document doc;
  std::ifstream in(strPath);
  for (std::string strLine; std::getline(in, strLine);) {
    std::istringstream words(strLine);
    std::string strKey;
    words >> strKey;
    if (strKey == "pages") words >> doc.nPages;
    if (strKey == "fail") words >> doc.nFailPage >> doc.nFailStatus;
    if (strKey == "hang") words >> doc.nHangPage;
    if (strKey == "size") {
      char cTimes = 0;
      words >> doc.nWidth >> cTimes >> doc.nHeight;
    }
  }
  return doc;
}

}  // namespace

int main(int argc, char** argv) {
  int nWidth = 0;
  int nHeight = 0;
  std::string strList;
  std::string strDocument;
  for (int i = 1; i < argc; ++i) {
    const std::string strArg = argv[i];
    if (strArg.rfind("-g", 0) == 0) std::sscanf(argv[i], "-g%dx%d", &nWidth, &nHeight);
    if (strArg.rfind("-sPageList=", 0) == 0) strList = strArg.substr(11);
    if (strArg.rfind("-f", 0) == 0) strDocument = strArg.substr(2);
  }
  const Document doc = ReadDocument(strDocument);
  std::ofstream(strDocument + ".pids", std::ios::app) << getpid() << "\n";
  if (doc.nWidth > 0) {
    nWidth = doc.nWidth;
    nHeight = doc.nHeight;
  }
  const int nStep = strList.empty() ? 1 : 2;
  const int nFirst = strList == "even" ? 2 : 1;
  for (int nPage = nFirst; nPage <= doc.nPages; nPage += nStep) {
    if (doc.nFailPage > 0 && nPage >= doc.nFailPage && (nPage - doc.nFailPage) % nStep == 0) {
      return doc.nFailStatus;
    }
    if (doc.nHangPage > 0 && nPage >= doc.nHangPage) {
      alarm(60);  // ends a renderer nobody ended, should a test lose it
      for (;;) pause();
    }
    const std::string strHeader = "P6\n# fake renderer\n" + std::to_string(nWidth) + " " +
                                  std::to_string(nHeight) + "\n255\n";
    const std::string strBody(static_cast<size_t>(nWidth) * nHeight * 3, static_cast<char>(nPage));
    const std::string strPage = strHeader + strBody;
    if (!WriteAll(1, strPage.data(), strPage.size())) return 1;
  }
  return 0;
}
