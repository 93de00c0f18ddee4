// Parts of the server's workarounds that have logic of their own: what a
// local socket path may be taken over, and the DNS-SD TXT key PAPPL adds
// whatever the server offers.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "descriptor.h"
#include "test_page.h"
#include "local_socket.h"
#include "pappl_workarounds.h"
#include "process_runner.h"
#include "temp_dir.h"

extern "C" {
struct AvahiStringList;
AvahiStringList* avahi_string_list_add_printf(AvahiStringList* l, const char* format, ...);
}

namespace {

using pwgtest::TempDir;

// A socket at the path, listening when bListen, else bound only (what a
// killed server leaves).
Descriptor SocketAt(const std::string& strPath, bool bListen) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", strPath.c_str());
  Descriptor fd(socket(AF_UNIX, SOCK_STREAM, 0));
  EXPECT_EQ(bind(fd.Get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  if (bListen) {
    EXPECT_EQ(listen(fd.Get(), 1), 0);
  }
  return fd;
}

TEST(LocalSocket, OnlyAStaleSocketIsTakenOver) {
  TempDir dir;
  const std::string strLive = dir.File("live.sock");
  const std::string strStale = dir.File("stale.sock");
  const std::string strFile = dir.File("file.sock");
  const Descriptor live = SocketAt(strLive, true);
  SocketAt(strStale, false);
  std::ofstream(strFile) << "keep";
  std::string strWhy;
  EXPECT_EQ(ClaimLocalSocket(dir.File("none.sock"), &strWhy), SocketClaim::kFree);
  EXPECT_EQ(ClaimLocalSocket(strStale, &strWhy), SocketClaim::kFree);
  EXPECT_NE(access(strStale.c_str(), F_OK), 0) << "the stale socket is removed";
  EXPECT_EQ(ClaimLocalSocket(strLive, &strWhy), SocketClaim::kLive);
  EXPECT_EQ(strWhy, "another server is running on the local socket " + strLive);
  EXPECT_EQ(access(strLive.c_str(), F_OK), 0);
  EXPECT_EQ(ClaimLocalSocket(strFile, &strWhy), SocketClaim::kNotASocket);
  EXPECT_EQ(access(strFile.c_str(), F_OK), 0);
}

TEST(LocalSocket, NamedAfterUserAndPort) {
  EXPECT_EQ(LocalSocketPath(1000, 8631),
            std::string(papplGetTempDir()) + "/vxprinter1000-8631.sock");
  const char* pszSnap = std::getenv("SNAP_COMMON");
  EXPECT_EQ(LocalSocketPath(0, 9100),
            std::string(pszSnap != nullptr ? pszSnap : "/run") + "/vxprinter-9100.sock");
}

// The TXT record's "TLS=1.2" is left out when the server offers no TLS;
// every other key, and that one with TLS on, goes through.
TEST(DnssdText, TlsKeyOnlyWithTls) {
  using ToString = char* (*)(AvahiStringList*);
  using Free = void (*)(AvahiStringList*);
  const auto toString =
      reinterpret_cast<ToString>(dlsym(RTLD_DEFAULT, "avahi_string_list_to_string"));
  const auto freeList = reinterpret_cast<Free>(dlsym(RTLD_DEFAULT, "avahi_string_list_free"));
  const auto freeText = reinterpret_cast<void (*)(void*)>(dlsym(RTLD_DEFAULT, "avahi_free"));
  ASSERT_NE(toString, nullptr) << "libavahi-common is not loaded";
  for (bool bTlsOff : {true, false}) {
    ConfigureWorkarounds(bTlsOff);
    AvahiStringList* list = avahi_string_list_add_printf(nullptr, "rp=%s", "ipp/print/office");
    list = avahi_string_list_add_printf(list, "TLS=1.2");
    char* pszText = toString(list);
    EXPECT_STREQ(pszText,
                 bTlsOff ? "\"rp=ipp/print/office\"" : "\"rp=ipp/print/office\" \"TLS=1.2\"");
    freeText(pszText);
    freeList(list);
  }
}

// The test page is a PDF ghostscript reads without a complaint, with the
// printer's facts in its text (a parenthesis escaped, a control character
// made harmless).
TEST(TestPage, GhostscriptReadsIt) {
  TempDir dir;
  const std::string strPdf = dir.File("page.pdf");
  const TestPageFacts facts{"office (2nd)", "Kelvane VX100\n", "iso_a4_210x297mm", 21000, 29700,
                            318, 318, "2026-01-02 03:04:05 UTC"};
  std::ofstream(strPdf) << TestPagePdf(facts);
  pwgtest::RunRequest run;
  run.sExecPath = GHOSTSCRIPT_PATH;
  run.vArgs = {
      "gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=txtwrite", "-sOutputFile=-", strPdf};
  run.nTimeoutMs = 60000;
  const pwgtest::RunResult result = pwgtest::RunProgram(run);
  EXPECT_EQ(result.Status(), 0) << result.sErr;
  EXPECT_EQ(result.sErr, "");
  for (const char* pszText :
       {"vxprinter test page", "Printer: office (2nd)", "Model: Kelvane VX100?",
        "Media: iso_a4_210x297mm", "Printed: 2026-01-02 03:04:05 UTC"}) {
    EXPECT_NE(result.sOut.find(pszText), std::string::npos) << pszText << "\n" << result.sOut;
  }
}

}  // namespace
