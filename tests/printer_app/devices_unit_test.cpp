// The parts of vxprinter's devices and restarts with logic of their own:
// where a file: device may write, the state file's job lines, the plan of
// a start after a crash, the job-id mark, the device options.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>

#include "crash_recovery.h"
#include "file_device.h"
#include "file_device_path.h"
#include "file_io.h"
#include "job_id_mark.h"
#include "server_options.h"
#include "state_file.h"
#include "temp_dir.h"

namespace {

// True when strText holds strPart; the text in the failure otherwise.
::testing::AssertionResult Holds(const std::string& strText, const std::string& strPart) {
  // The failure message quotes both strings, so a failed check shows the whole refusal reason and
  // not just "false"; an empty strPart is found at position 0 and always succeeds.
  if (strText.find(strPart) != std::string::npos) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "\"" << strText << "\" lacks \"" << strPart << "\"";
}

// Wraps each component in angle brackets so a component list compares as one string: {"a", "b"}
// becomes "<a><b>", and an empty list becomes "", which keeps it apart from one empty component
// ("<>").
std::string Joined(const std::vector<std::string>& parts) {
  std::string strText;
  for (const std::string& strPart : parts) strText += "<" + strPart + ">";
  return strText;
}

// A path and its expected outcome. A null pszBelow marks a refusal, and pszWhy is then matched as
// a substring of the reason, so a short fragment such as "outside" is enough. In the tree test,
// pszBelow instead names the directory, relative to the scratch directory, that should be opened.
struct PathCase {
  const char* pszPath;
  const char* pszBelow;  // the components below, or nullptr for a refusal
  const char* pszWhy;    // part of the refusal
};

// The lexical check, against the file device directory /srv/out.
TEST(FileDevicePath, InsideTheDirectoryOnly) {
  // Repeated and trailing slashes are dropped ("/srv//out///a/" gives "<a>"), and the directory
  // itself gives no components. "/srv/outside" is refused although it begins with "/srv/out", so
  // the comparison must be by whole components and not by string prefix. "." and ".." are refused,
  // not resolved.
  const PathCase cases[] = {
      {"/srv/out", "", nullptr},
      {"/srv/out/", "", nullptr},
      {"/srv//out///a/", "<a>", nullptr},
      {"/srv/out/a/b", "<a><b>", nullptr},
      {"/srv/outside", nullptr, "outside the file device directory /srv/out"},
      {"/srv", nullptr, "outside"},
      {"/etc/cron.d", nullptr, "outside"},
      {"/srv/out/../etc", nullptr, "holds a \"..\" component"},
      {"/srv/out/a/..", nullptr, "holds a \"..\" component"},
      {"/srv/out/./a", nullptr, "holds a \".\" component"},
      {"srv/out/a", nullptr, "is not an absolute path"},
      {"", nullptr, "is not an absolute path"},
  };
  for (const PathCase& c : cases) {
    std::vector<std::string> below;
    std::string strWhy;
    // The directory is given with a trailing slash while some cases lack one, so acceptance must
    // not depend on the slash.
    const bool bInside = SplitFileDevicePath("/srv/out/", c.pszPath, &below, &strWhy);
    if (c.pszBelow != nullptr) {
      EXPECT_TRUE(bInside) << c.pszPath << ": " << strWhy;
      EXPECT_EQ(Joined(below), c.pszBelow) << c.pszPath;
    } else {
      EXPECT_FALSE(bInside) << c.pszPath;
      // Only a fragment of the reason is checked, so the reason may carry more text, such as the
      // path itself.
      EXPECT_TRUE(Holds(strWhy, c.pszWhy)) << c.pszPath;
    }
  }
}

// A scratch file device directory "allowed" with a directory, a file, a
// symbolic link to a directory outside and a directory "outside".
class FileDeviceTree : public ::testing::Test {
 protected:
  // The list order matters: mkdir makes no parents, so each directory comes after its parent.
  void SetUp() override {
    m_strAllowed = m_dir.File("allowed");
    for (const char* pszDir : {"allowed", "allowed/sub", "allowed/sub/inner", "outside"}) {
      ASSERT_EQ(mkdir(m_dir.File(pszDir).c_str(), 0700), 0) << pszDir;
    }
    // An empty regular file, there to show that a path naming something other than a directory is
    // refused.
    pwgtest::WriteFile(m_dir.File("allowed/file"), "");
    // The link leads out of the allowed directory to a real directory, so following it would
    // escape; the cases below expect it refused.
    ASSERT_EQ(symlink(m_dir.File("outside").c_str(), m_dir.File("allowed/link").c_str()), 0);
  }

  pwgtest::TempDir m_dir;
  std::string m_strAllowed;
};

// The walk down from the file device directory: no symbolic link on the
// way, directories only.
TEST_F(FileDeviceTree, OpensDirectoriesWithoutLinks) {
  // "allowed/link/x" is refused at the link itself, although x does not exist, so the walk stops
  // at the first link component it meets. "allowed/missing" carries the system's error text, and
  // "outside" is refused as lying outside.
  const PathCase cases[] = {
      {"allowed", "allowed", nullptr},
      {"allowed/", "allowed", nullptr},
      {"allowed/sub/inner", "allowed/sub/inner", nullptr},
      {"allowed/link", nullptr, "allowed/link is a symbolic link"},
      {"allowed/link/x", nullptr, "allowed/link is a symbolic link"},
      {"allowed/file", nullptr, "allowed/file is not a directory"},
      {"allowed/missing", nullptr, "No such file or directory"},
      {"outside", nullptr, "outside"},
  };
  for (const PathCase& c : cases) {
    Descriptor directory;
    std::string strWhy;
    const bool bOpened =
        OpenFileDeviceDirectory(m_strAllowed, m_dir.File(c.pszPath), &directory, &strWhy);
    if (c.pszBelow == nullptr) {
      EXPECT_FALSE(bOpened) << c.pszPath;
      EXPECT_TRUE(Holds(strWhy, c.pszWhy)) << c.pszPath;
      continue;
    }
    ASSERT_TRUE(bOpened) << c.pszPath << ": " << strWhy;
    // Comparing the inode of the opened descriptor with that of the expected path proves the
    // descriptor is that very directory, not merely that some open succeeded.
    struct stat stOpened, stExpected;
    ASSERT_EQ(fstat(directory.Get(), &stOpened), 0);
    ASSERT_EQ(stat(m_dir.File(c.pszBelow).c_str(), &stExpected), 0);
    EXPECT_EQ(stOpened.st_ino, stExpected.st_ino) << c.pszPath;
  }
}

// The whole URI: no host but localhost, "?ext=" the only option, escapes
// decoded before the check, nothing when file: devices are off.
TEST_F(FileDeviceTree, ChecksWholeUris) {
  const std::string strSub = m_dir.File("allowed/sub");
  // An empty host, "localhost" and a bare "file:" with no authority are all accepted. Another host
  // gives "bad device URI". An ext value holding a slash, or any other option, is refused.
  // "%2e%2e" is decoded to ".." before the path check, so escaping cannot hide a parent component.
  const struct {
    std::string strUri;
    const char* pszWhy;  // nullptr: accepted
  } cases[] = {
      {"file://" + strSub, nullptr},
      {"file://localhost" + strSub + "?ext=pjl", nullptr},
      {"file:" + strSub, nullptr},
      {"file://printer.example" + strSub, "bad device URI"},
      {"file://" + strSub + "?ext=a/b", "the only option"},
      {"file://" + strSub + "?name=x", "the only option"},
      {"file://" + strSub + "/%2e%2e/%2e%2e/outside", "\"..\""},
      {"file://" + m_dir.File("allowed/link"), "symbolic link"},
  };
  for (const auto& c : cases) {
    std::string strWhy;
    if (c.pszWhy == nullptr) {
      // strWhy is streamed on acceptance too, so a URI that is wrongly refused shows its reason.
      EXPECT_TRUE(CheckFileDeviceUri(m_strAllowed, c.strUri, &strWhy)) << c.strUri << strWhy;
    } else {
      EXPECT_FALSE(CheckFileDeviceUri(m_strAllowed, c.strUri, &strWhy)) << c.strUri;
      EXPECT_TRUE(Holds(strWhy, c.pszWhy)) << c.strUri;
    }
  }
  std::string strWhy;
  // An empty file device directory means file: devices are off, so even a URI accepted above is
  // refused.
  EXPECT_FALSE(CheckFileDeviceUri("", "file://" + strSub, &strWhy));
  EXPECT_TRUE(Holds(strWhy, "file: devices are off"));
}

// State as PAPPL writes it: printer 1 holds job 7 in state 5 with a spool file and escaped quotes
// in its name, and job 6 in state 9. Printer 2 holds a Location line with an unmatched quote and
// job 3 in state 4. The test below reads 5 as processing and 4 as held.
constexpr char kSavedState[] =
    "DNSSDName vxprinter\n"
    "NextPrinterID 3\n"
    "<Printer did=\"\" driver=\"vx100\" id=\"1\" name=\"a\" uri=\"file:///x\">\n"
    "NextJobId 8\n"
    "Job created=\"10\" filename=\"/spool/p00001j000000007-b.pdf\" format=\"application/pdf\" "
    "id=\"7\" name=\"say \\\"hi\\\"\" state=\"5\" username=\"ann\"\n"
    "Job completed=\"9\" format=\"application/pdf\" id=\"6\" name=\"old\" state=\"9\" "
    "username=\"ann\"\n"
    "</Printer>\n"
    "<Printer did=\"\" driver=\"vx100\" id=\"2\" name=\"b\" uri=\"socket://p\">\n"
    "Location Room \"A\n"
    "Job filename=\"/spool/p00002j000000003-c.pdf\" format=\"application/pdf\" id=\"3\" "
    "name=\"c\" state=\"4\" username=\"bob\"\n"
    "</Printer>\n";

// PAPPL writes a job's name and user as they came: a line break in them
// must not start a directive of its own when the file is read back.
TEST(StateFile, JoinsJobLinesALineBreakSplit) {
  // Text with no broken Job line comes back unchanged, including the Location line whose lone
  // quote is not in a Job line.
  EXPECT_EQ(JoinBrokenJobLines(kSavedState), kSavedState);
  // Inside a quoted value of a Job line, each line break (LF, CRLF or a lone CR) becomes one
  // space, so "x\n</Printer>\nAdminGroup users\"" stays one directive. An escaped \" does not
  // close the value. Quotes on other lines are left alone, so a Location line's open quote does
  // not swallow the next Job line.
  const struct {
    const char* pszName;
    std::string strText;
    std::string strMended;
  } cases[] = {
      {"line feed",
       "<Printer id=\"1\">\nJob id=\"1\" name=\"x\n</Printer>\nAdminGroup users\" state=\"3\"\n"
       "</Printer>\n",
       "<Printer id=\"1\">\nJob id=\"1\" name=\"x </Printer> AdminGroup users\" state=\"3\"\n"
       "</Printer>\n"},
      {"carriage returns", "Job id=\"1\" name=\"x\r\nPassword y\rDNSSDName z\" state=\"3\"\n",
       "Job id=\"1\" name=\"x Password y DNSSDName z\" state=\"3\"\n"},
      {"an escaped quote before the break",
       "Job id=\"1\" name=\"a\\\"\nAdminGroup b\" user=\"c\"\n",
       "Job id=\"1\" name=\"a\\\" AdminGroup b\" user=\"c\"\n"},
      {"a quote in another line", "Location Room \"A\nJob id=\"1\"\n",
       "Location Room \"A\nJob id=\"1\"\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(JoinBrokenJobLines(c.strText), c.strMended) << c.pszName;
  }
}

TEST(StateFile, ReadsAndAbortsJobs) {
  // Jobs come back in file order, each keyed by the enclosing Printer's id and the Job's own id,
  // so job 7 under printer 1 is JobKey(1, 7).
  const std::vector<SavedJob> jobs = ReadSavedJobs(kSavedState);
  ASSERT_EQ(jobs.size(), 3u);
  EXPECT_EQ(jobs[0].key, JobKey(1, 7));
  EXPECT_EQ(jobs[0].nState, IPP_JSTATE_PROCESSING);
  EXPECT_EQ(jobs[0].strFilename, "/spool/p00001j000000007-b.pdf");
  EXPECT_EQ(jobs[1].key, JobKey(1, 6));
  EXPECT_EQ(jobs[2].key, JobKey(2, 3));
  EXPECT_EQ(jobs[2].nState, IPP_JSTATE_HELD);

  // Jobs 7 and 3 are listed and end aborted (state 8) with 1234 as their completion time; job 3
  // was held, yet it is aborted because it is listed. Job 6 is not listed and stays completed. The
  // rewritten line keeps its attributes in name order, with completed="1234" first.
  const std::string strAborted = AbortSavedJobs(kSavedState, {{1, 7}, {2, 3}}, 1234);
  const std::vector<SavedJob> after = ReadSavedJobs(strAborted);
  ASSERT_EQ(after.size(), 3u);
  EXPECT_EQ(after[0].nState, IPP_JSTATE_ABORTED);
  // The aborted job's filename attribute is dropped, so the rewritten line no longer names a spool
  // file.
  EXPECT_EQ(after[0].strFilename, "");
  EXPECT_EQ(after[1].nState, IPP_JSTATE_COMPLETED);
  EXPECT_EQ(after[2].nState, IPP_JSTATE_ABORTED);
  EXPECT_TRUE(Holds(strAborted,
                    "Job completed=\"1234\" created=\"10\" format=\"application/pdf\" "
                    "id=\"7\" name=\"say \\\"hi\\\"\" state=\"8\" username=\"ann\"\n"));
  // The other lines stay as PAPPL wrote them.
  EXPECT_TRUE(Holds(strAborted, "Location Room \"A\n"));
  EXPECT_TRUE(Holds(strAborted, "Job completed=\"9\" format=\"application/pdf\" id=\"6\""));
}

// One PlanRecovery input and the plan it should yield; nextJobIds maps a printer id to the job id
// expected next.
struct PlanCase {
  const char* pszName;
  RecoveryInput input;
  std::set<JobKey> abort;
  std::vector<JobKey> vanished;
  std::vector<std::string> removeDirectories;
  std::vector<std::string> removeSpoolFiles;
  std::map<int, int> nextJobIds;
};

TEST(CrashRecovery, PlansTheStart) {
  // Case 1: held job 4 has a job directory, so it is aborted and its directory and spool files are
  // removed; held job 5 keeps its files. Names such as "job-ids" are left alone. Printer 1's next
  // id is 5 + 1 = 6. Case 2: jobs 2 and 3 are aborted, and ended jobs keep their state while their
  // directory and spool file are still removed; the next ids are 3 + 1 = 4 and 9 + 1 = 10. Case 3:
  // p1-j12 has no saved job, so it is reported vanished. "stray" and "p1-jx-abcdef" do not parse
  // and stay. The next ids take the highest of directory, mark and spool file: 13, 41 and 21.
  const PlanCase cases[] = {
      {"a held job with a directory was printing; a held job without one waits",
       {{{{1, 4}, IPP_JSTATE_HELD, "/s/p00001j000000004-a.pdf"}, {{1, 5}, IPP_JSTATE_HELD, ""}},
        {"p1-j4-Ab12Cd"},
        {"p00001j000000004-a.pdf", "p00001j000000004-a.ipp", "p00001j000000005-b.pdf",
         "p00001j000000005-b.ipp", "job-ids", "jobs"},
        {}},
       {{1, 4}},
       {},
       {"p1-j4-Ab12Cd"},
       {"p00001j000000004-a.pdf", "p00001j000000004-a.ipp"},
       {{1, 6}}},
      {"saved as processing or stopped: aborted; ended jobs stay as they are",
       {{{{1, 2}, IPP_JSTATE_PROCESSING, ""},
         {{1, 3}, IPP_JSTATE_STOPPED, ""},
         {{1, 1}, IPP_JSTATE_COMPLETED, ""},
         {{2, 9}, IPP_JSTATE_CANCELED, ""}},
        {"p2-j9-xxxxxx"},
        {"p00001j000000001-old.ipp"},
        {}},
       {{1, 2}, {1, 3}},
       {},
       {"p2-j9-xxxxxx"},
       {"p00001j000000001-old.ipp"},
       {{1, 4}, {2, 10}}},
      {"a printing job the state file lacks; ids from files and marks",
       {{},
        {"p1-j12-q1w2e3", "stray", "p1-jx-abcdef"},
        {"p00003j000000020-lost.pdf"},
        {{1, 11}, {2, 40}}},
       {},
       {{1, 12}},
       {"p1-j12-q1w2e3"},
       {"p00003j000000020-lost.pdf"},
       {{1, 13}, {2, 41}, {3, 21}}},
  };
  for (const PlanCase& c : cases) {
    const RecoveryPlan plan = PlanRecovery(c.input);
    EXPECT_EQ(plan.abort, c.abort) << c.pszName;
    EXPECT_EQ(plan.vanished, c.vanished) << c.pszName;
    EXPECT_EQ(plan.removeDirectories, c.removeDirectories) << c.pszName;
    EXPECT_EQ(plan.removeSpoolFiles, c.removeSpoolFiles) << c.pszName;
    EXPECT_EQ(plan.nextJobIds, c.nextJobIds) << c.pszName;
  }
}

// The names the job side makes are the names the start takes apart.
TEST(CrashRecovery, ReadsItsOwnNames) {
  // Spool names carry zero-padded ids (p00002j000000017 is printer 2, job 17). Each other name is
  // refused by both parsers: no separators, a sign, the wrong letter, no suffix after the job id,
  // a plain file name, or no job number.
  JobKey key;
  ASSERT_TRUE(ParseJobDirectoryName(JobDirectoryPrefix(3, 123456) + "Zz09Aa", &key));
  EXPECT_EQ(key, JobKey(3, 123456));
  ASSERT_TRUE(ParseSpoolFileName("p00002j000000017-report.pdf", &key));
  EXPECT_EQ(key, JobKey(2, 17));
  for (const char* pszOther : {"p1j2", "p-1-j2-x", "q1-j2-x", "p1-j2", "job-ids", "p00001j-x"}) {
    EXPECT_FALSE(ParseJobDirectoryName(pszOther, &key)) << pszOther;
    EXPECT_FALSE(ParseSpoolFileName(pszOther, &key)) << pszOther;
  }
}

// The marks outlive the process: written as they are given, private, read
// back by the next one; a damaged line costs only itself.
TEST(JobIdMark, KeepsTheHighestIdGiven) {
  // The inner block ends the JobIdMark's life before its file is inspected. Note(1, 3) after
  // Note(1, 5) still returns true, but Highest stays 5: a mark only rises.
  pwgtest::TempDir dir;
  const std::string strPath = dir.File("job-ids");
  {
    JobIdMark marks(strPath);
    marks.Load();
    EXPECT_TRUE(marks.Note(1, 5));
    EXPECT_TRUE(marks.Note(1, 3));
    EXPECT_TRUE(marks.Note(2, 7));
    EXPECT_EQ(marks.Highest(1), 5);
  }
  struct stat stInfo;
  ASSERT_EQ(stat(strPath.c_str(), &stInfo), 0);
  // The marks file must be private, mode 0600.
  EXPECT_EQ(stInfo.st_mode & 0777, 0600u);
  // Appends damaged lines: a lone word, a non-numeric id, a negative printer id and a line of
  // three numbers. Load skips each one and keeps {1: 5, 2: 7}.
  pwgtest::WriteFile(strPath, pwgtest::ReadFile(strPath) + "garbage\n3 x\n-1 4\n4 9 9\n");
  JobIdMark next(strPath);
  next.Load();
  EXPECT_EQ(next.All(), (std::map<int, int>{{1, 5}, {2, 7}}));
}

TEST(ServerOptions, ReadsTheDeviceOptions) {
  ServerOptions options;
  std::string strError;
  // By default the device timeout is 300 and there is no file device directory, which the tests
  // above treat as file: devices being off.
  EXPECT_EQ(options.nDeviceTimeout, 300);
  EXPECT_EQ(options.strFileDeviceDirectory, "");
  ASSERT_TRUE(ParseServerOptions({{"device-timeout", "5"}, {"file-device-directory", "/srv/out"}},
                                 &options, &strError))
      << strError;
  EXPECT_EQ(options.nDeviceTimeout, 5);
  EXPECT_EQ(options.strFileDeviceDirectory, "/srv/out");
  for (const auto& bad :
       std::vector<std::pair<std::string, std::string>>{{"device-timeout", "0"},
                                                        {"device-timeout", "86401"},
                                                        {"device-timeout", "1s"},
                                                        {"file-device-directory", "out"},
                                                        {"file-device-directory", ""}}) {
    // A fresh ServerOptions for each bad value, so an earlier successful parse cannot mask a
    // refusal; the cases are a zero timeout, one above 86400, a unit suffix, a relative directory
    // and an empty one.
    ServerOptions other;
    EXPECT_FALSE(ParseServerOptions({bad}, &other, &strError)) << bad.first << "=" << bad.second;
  }
}

}  // namespace
