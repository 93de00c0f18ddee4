// The command line against running servers: each server its own local
// socket, "-u" reaching the one named, printers made at run time usable by
// "default" and "delete", a prompt shutdown, servers that cannot listen or
// are given unknown options ending with a message, and "devices" without
// avahi-daemon.
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>

#include "app_server.h"
#include "descriptor.h"
#include "loopback_port.h"

namespace {

constexpr char kLsan[] = "LSAN_OPTIONS=print_suppressions=0:suppressions=" LSAN_SUPPRESSIONS;

// Runs vxprinter with the arguments, with the scratch directory as its
// SNAP_COMMON and TMPDIR (where the default server's socket would be).
RunResult Vxprinter(const SharedTempDir& dir, const std::vector<std::string>& args) {
  std::vector<std::string> argv = {"vxprinter"};
  argv.insert(argv.end(), args.begin(), args.end());
  return RunWithEnvironment(
      VXPRINTER_PATH, argv,
      {kLsan, "SNAP_COMMON=" + dir.Path().string(), "TMPDIR=" + dir.Path().string()});
}

// "vxprinter server" with its files in dir and the options; the run.
RunResult RunServer(const SharedTempDir& dir, int nPort, const std::vector<std::string>& extra) {
  std::vector<std::string> args = {"server",
                                   "-o",
                                   "server-port=" + std::to_string(nPort),
                                   "-o",
                                   "listen-hostname=127.0.0.1",
                                   "-o",
                                   "spool-directory=" + dir.File("spool"),
                                   "-o",
                                   "state-file=" + dir.File("state"),
                                   "-o",
                                   "log-file=" + dir.File("log")};
  for (const std::string& strOption : extra) args.insert(args.end(), {"-o", strOption});
  return Vxprinter(dir, args);
}

// A socket bound at the path with nobody listening: what a server killed
// with SIGKILL leaves behind.
bool LeaveStaleSocket(const std::string& strPath) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", strPath.c_str());
  Descriptor fd(socket(AF_UNIX, SOCK_STREAM, 0));
  return fd.Valid() && bind(fd.Get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
}

bool Holds(const std::string& strText, const std::string& strPart) {
  return strText.find(strPart) != std::string::npos;
}

// Two servers in one socket directory (as two root servers share /run):
// each has its own socket, "-u" in each form reaches the server it names,
// a third server never takes a live socket, and a stale one is replaced.
TEST(CommandLine, EachServerKeepsItsOwnSocket) {
  SharedTempDir shared;
  AppServer first;
  AppServer second;
  std::string strWhy;
  first.ShareSocketDirectory(shared.Path().string());
  second.ShareSocketDirectory(shared.Path().string());
  ASSERT_TRUE(first.Start(&strWhy)) << strWhy;
  ASSERT_TRUE(second.Start(&strWhy)) << strWhy;
  ASSERT_NE(first.SocketPath(), second.SocketPath());
  ASSERT_TRUE(first.AddPrinter("one", "vx100", "file://" + first.Dir().Path().string()));
  ASSERT_TRUE(second.AddPrinter("two", "vx100", "file://" + second.Dir().Path().string()));
  const std::string strSecondUri = "ipp://127.0.0.1:" + std::to_string(second.Port());
  const struct {
    std::string strTarget;
    const char* pszListed;
  } cases[] = {{first.SocketPath(), "one\n"},
               {second.SocketPath(), "two\n"},
               {strSecondUri, "two\n"},
               {strSecondUri + "/ipp/system", "two\n"}};
  for (const auto& c : cases) {
    const RunResult printers = Vxprinter(shared, {"printers", "-u", c.strTarget});
    EXPECT_EQ(printers.Status(), 0) << c.strTarget << ": " << printers.sErr;
    EXPECT_EQ(printers.sOut, c.pszListed) << c.strTarget;
  }
  // A printer URI names the printer as "-d" would.
  const RunResult options = Vxprinter(shared, {"status", "-u", strSecondUri + "/ipp/print/two"});
  EXPECT_EQ(options.Status(), 0) << options.sErr;

  SharedTempDir third;
  const RunResult taken =
      RunServer(third, pwgtest::FreeLoopbackPort(), {"local-socket=" + first.SocketPath()});
  EXPECT_NE(taken.Status(), 0);
  EXPECT_TRUE(
      Holds(taken.sErr, "another server is running on the local socket " + first.SocketPath()))
      << taken.sErr;
  const RunResult still = Vxprinter(shared, {"printers", "-u", first.SocketPath()});
  EXPECT_EQ(still.sOut, "one\n") << still.sErr;

  // A stale socket (nobody listening) is removed and the server starts.
  second.Stop();
  ASSERT_TRUE(LeaveStaleSocket(second.SocketPath()));
  ASSERT_TRUE(second.Start(&strWhy)) << strWhy;
  EXPECT_EQ(Vxprinter(shared, {"printers", "-u", second.SocketPath()}).sOut, "two\n");
}

// "-u" that names nothing usable is an error with a message, before any
// server is started on the user's behalf.
TEST(CommandLine, BadServerNamesAreRefused) {
  SharedTempDir dir;
  const struct {
    std::string strTarget;
    const char* pszMessage;
  } cases[] = {
      {dir.File("none.sock"), "no server answers at "},
      {"ipp://127.0.0.1:" + std::to_string(pwgtest::FreeLoopbackPort()), "no server answers at "},
      {"http://127.0.0.1:631/", "is neither a local socket nor an ipp: or ipps: URI"},
      {"relative.sock", "is neither a local socket nor an ipp: or ipps: URI"},
      {"ipp://127.0.0.1:631/admin", "names neither a server nor a printer"},
  };
  for (const auto& c : cases) {
    const RunResult run = Vxprinter(dir, {"printers", "-u", c.strTarget});
    EXPECT_EQ(run.Status(), 1) << c.strTarget;
    EXPECT_TRUE(Holds(run.sErr, c.pszMessage)) << c.strTarget << ": " << run.sErr;
  }
}

// "modify" with a device or driver (which PAPPL 1.3.1 drops while
// answering success) is refused with a message instead.
TEST(CommandLine, ModifyRefusesWhatItCannotChange) {
  SharedTempDir dir;
  const struct {
    std::vector<std::string> args;
    const char* pszMessage;
  } cases[] = {
      {{"modify", "-d", "office", "-v", "socket://192.0.2.1"},
       "modify cannot change a printer's device: delete the printer and add it again with the "
       "new -v DEVICE-URI"},
      {{"modify", "-m", "vx100", "-d", "office"},
       "modify cannot change a printer's driver: delete the printer and add it again with the "
       "new -m DRIVER"},
  };
  for (const auto& c : cases) {
    const RunResult run = Vxprinter(dir, c.args);
    EXPECT_EQ(run.Status(), 1) << c.pszMessage;
    EXPECT_EQ(run.sErr, std::string("vxprinter: ") + c.pszMessage + "\n");
  }
}

// A printer added while the server runs can be made the default and
// deleted at once (PAPPL 1.3.1 reported its printer-id as 0 until a
// restart); a shutdown ends the server within seconds, with status 0 and
// its socket removed.
TEST(CommandLine, RuntimePrintersAndAPromptShutdown) {
  AppServer server;
  std::string strWhy;
  ASSERT_TRUE(server.Start(&strWhy)) << strWhy;
  const std::string strDir = "file://" + server.Dir().Path().string();
  ASSERT_TRUE(server.AddPrinter("first", "vx100", strDir));
  ASSERT_TRUE(server.AddPrinter("second", "vx100", strDir));
  // The drivers give icons, a test page and status updates: PAPPL warns
  // of none of them missing.
  EXPECT_EQ(server.Log().find("Driver does not"), std::string::npos) << server.Log();
  RunResult run = server.Command("default", {"-d", "second"});
  EXPECT_EQ(run.Status(), 0) << run.sErr;
  EXPECT_EQ(server.Command("default", {}).sOut, "second\n");
  run = server.Command("delete", {"-d", "first"});
  EXPECT_EQ(run.Status(), 0) << run.sErr;
  EXPECT_EQ(server.Command("printers", {}).sOut, "second\n");
  ipp_t* attrs = server.PrinterAttributes("second");
  EXPECT_EQ(ippGetInteger(ippFindAttribute(attrs, "printer-id", IPP_TAG_INTEGER), 0), 2);
  ippDelete(attrs);

  const auto tStart = std::chrono::steady_clock::now();
  run = server.Command("shutdown", {});
  EXPECT_EQ(run.Status(), 0) << run.sErr;
  EXPECT_EQ(server.WaitForExit(60), 0) << server.Log();
  // PAPPL alone took up to 30 s; a loaded sanitizer build needs far less
  // than 15.
  EXPECT_LT(std::chrono::steady_clock::now() - tStart, std::chrono::seconds(15));
  EXPECT_FALSE(std::filesystem::exists(server.SocketPath()));
}

// A server that cannot listen on its port, or is given an option it does
// not know, ends at once with status 1 and says why.
TEST(CommandLine, ServersThatCannotRunSayWhy) {
  const int nPort = pwgtest::FreeLoopbackPort();
  Descriptor busy(socket(AF_INET, SOCK_STREAM, 0));
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(nPort));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(busy.Get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(listen(busy.Get(), 1), 0);
  const struct {
    int nPort;
    std::vector<std::string> extra;
    std::string strMessage;
  } cases[] = {
      {nPort,
       {},
       "cannot listen on port " + std::to_string(nPort) + ": 127.0.0.1:" + std::to_string(nPort) +
           ": Address already in use"},
      {pwgtest::FreeLoopbackPort(), {"nonsense=1"}, "unknown server option \"nonsense\""},
  };
  for (const auto& c : cases) {
    SharedTempDir dir;
    const RunResult run = RunServer(dir, c.nPort, c.extra);
    EXPECT_FALSE(run.bTimedOut);
    EXPECT_EQ(run.Status(), 1) << run.sErr;
    EXPECT_TRUE(Holds(run.sErr, c.strMessage)) << run.sErr;
    EXPECT_FALSE(
        std::filesystem::exists(dir.File("vxprinter-" + std::to_string(c.nPort) + ".sock")));
  }
}

// Listing devices works without avahi-daemon (libavahi aborted the
// program) and says what it left out.
TEST(CommandLine, DevicesWithoutAvahi) {
  SharedTempDir dir;
  const RunResult run = Vxprinter(dir, {"devices"});
  EXPECT_EQ(run.Status(), 0) << run.sErr;
  EXPECT_FALSE(pwgtest::HasSanitizerReport(run.sErr)) << run.sErr;
  const bool bAvahi = access("/run/avahi-daemon/socket", F_OK) == 0;
  if (!bAvahi) {
    // PAPPL writes the device list's messages to standard output.
    EXPECT_TRUE(Holds(run.sOut, "DNS-SD printers are not listed: avahi-daemon is not running."))
        << run.sOut;
  }
}

}  // namespace
