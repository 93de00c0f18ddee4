// The parts of vxprinter with logic of their own: standard job options as
// settings-tool pairs, the server's command-line options, and what keeps
// secrets out of the log and the spool (who may do what: access_test.cpp).
#include <gtest/gtest.h>

#include "log_detail.h"
#include "model_offer.h"
#include "secret_attributes.h"
#include "server_options.h"
#include "standard_job_options.h"
#include "system_setup.h"

namespace {

// Checks three parts of the printer application through gtest. The first is how standard job
// options become switch-value pairs for the settings tool, measured against the VX100 offer read
// from the sample directory. The second is how server options are parsed and how the server
// subcommand and loopback names are recognised. The third is how secrets are kept out, both
// through the log level and by removing password attributes from an IPP request. PairsText
// flattens the pairs into one string so that each case can compare a whole mapping at once. Every
// pair adds its switch, a space, its value and a space, so each expected text ends in a space and
// an empty list gives an empty string.
std::string PairsText(const std::vector<SettingPair>& pairs) {
  std::string strText;
  for (const SettingPair& pair : pairs) strText += pair.strSwitch + " " + pair.strValue + " ";
  return strText;
}

// One row of the mapping table. Whether pszPairs is null decides which branch of the loop checks
// the row, and pszError is only read when pszPairs is nullptr.
struct MappingCase {
  const char* pszName;
  StandardJobOptions options;
  const char* pszPairs;  // expected pairs, or nullptr for a refusal
  const char* pszError;  // expected start of the refusal
};

// The sample model's offer: every item the cases ask for is enabled, but
// not borderless A5, and at most 999 copies.
TEST(StandardJobOptions, MapsToSettingsToolPairs) {
  using Collate = StandardJobOptions::Collate;
  // If the offer cannot be read, the test stops with the reader's message, because every expected
  // pair depends on that offer.
  ModelOffer offer;
  std::string strOfferError;
  ASSERT_TRUE(ReadModelOfferFrom(PWG_SAMPLE_INF_DIR "/", "VX100", &offer, &strOfferError))
      << strOfferError;
  // Expected texts follow the mapper's own order, not the order of the fields: in the full case
  // the media type comes first, then size, source, quality, copies, collate, colour and duplex.
  // Every success row expects a -copies pair, with 1 when none is asked. Quality 5 becomes Fine
  // and 3 becomes Draft, while 7 is refused; copies of 0 and of 1000 are refused, bounding the
  // count to 1 through 999.
  const MappingCase cases[] = {
      {"nothing asked: copies only", {}, "-copies 1 ", nullptr},
      {"everything",
       {.strMedia = "iso_a4_210x297mm",
        .strMediaSource = "tray-1",
        .strMediaType = "photographic-glossy",
        .strColorMode = "monochrome",
        .nPrintQuality = 5,
        .strSides = "two-sided-long-edge",
        .nCopies = 3,
        .eCollate = Collate::kUncollated},
       "-md Glossy -pt A4 -inslot Tray1 -reso Fine -copies 3 -collate OFF -corm Mono "
       "-duplex DuplexNoTumble ",
       nullptr},
      {"borderless",
       {.strMedia = "iso_a4_210x297mm", .bBorderless = true},
       "-pt VxA4_B -copies 1 ",
       nullptr},
      {"short edge, collated, draft, colour",
       {.strColorMode = "color",
        .nPrintQuality = 3,
        .strSides = "two-sided-short-edge",
        .nCopies = 2,
        .eCollate = Collate::kCollated},
       "-reso Draft -copies 2 -collate ON -corm FullColor -duplex DuplexTumble ",
       nullptr},
      {"unknown size", {.strMedia = "iso_a0_841x1189mm"}, nullptr, "media=iso_a0_841x1189mm"},
      {"no borderless A5",
       {.strMedia = "iso_a5_148x210mm", .bBorderless = true},
       nullptr,
       "media (borderless)=iso_a5_148x210mm is not a paper size of the VX100"},
      {"unknown type", {.strMediaType = "bogus"}, nullptr, "media-type=bogus"},
      {"unknown mode", {.strColorMode = "bi-level"}, nullptr, "print-color-mode=bi-level"},
      {"unknown sides", {.strSides = "three-sided"}, nullptr, "sides=three-sided"},
      {"bad quality", {.nPrintQuality = 7}, nullptr, "print-quality=7"},
      {"no copies", {.nCopies = 0}, nullptr, "copies=0 is not a number of copies"},
      {"too many copies",
       {.nCopies = 1000},
       nullptr,
       "copies=1000 is more than the VX100 makes of one job (1 to 999)"},
      {"automatic colour", {.strColorMode = "auto"}, "-copies 1 -corm Auto ", nullptr},
  };
  for (const MappingCase& c : cases) {
    SCOPED_TRACE(c.pszName);
    std::vector<SettingPair> pairs;
    std::string strError;
    // Each case gets a fresh pairs vector and error string, so leftovers from one row cannot
    // satisfy the next.
    const bool bOk = MapStandardJobOptions(c.options, offer, &pairs, &strError);
    if (c.pszPairs != nullptr) {
      EXPECT_TRUE(bOk) << strError;
      EXPECT_EQ(PairsText(pairs), c.pszPairs);
    } else {
      EXPECT_FALSE(bOk);
      // rfind with position 0 returns 0 only when strError begins with pszError. A refusal
      // therefore passes when its message starts with the expected text, and the message may go on
      // after it.
      EXPECT_EQ(strError.rfind(c.pszError, 0), 0u) << strError;
    }
  }
}

TEST(ServerOptions, ReadsTheProgramsAndPapplsOptions) {
  ServerOptions options;
  // listen-hostname is set before parsing and is not among the given options, so the later
  // expectation shows that parsing keeps a field no option touches.
  options.strListenHostname = "localhost";
  std::string strError;
  ASSERT_TRUE(ParseServerOptions({{"model-directory", "/m"},
                                  {"state-file", "/s/state"},
                                  {"server-port", "8631"},
                                  {"log-level", "debug"},
                                  {"auth-service", "login"},
                                  {"local-socket", "/run/x.sock"},
                                  {"private-server", "true"}},
                                 &options, &strError))
      << strError;
  // The model directory is given as /m and read back as /m/, so parsing adds a trailing slash.
  EXPECT_EQ(options.strModelDirectory, "/m/");
  EXPECT_EQ(options.strStateFile, "/s/state");
  EXPECT_EQ(options.nPort, 8631);
  EXPECT_EQ(options.strLogLevel, "debug");
  EXPECT_EQ(options.strAuthService, "login");
  EXPECT_EQ(options.strListenHostname, "localhost");
  EXPECT_EQ(options.strLocalSocket, "/run/x.sock");
  // An option the server does not know, or another switch's option, is an
  // error that names it.
  for (const char* pszUnknown : {"nonsense", "printer-name", "smi55357-device-uri"}) {
    ServerOptions other;
    // The message names the option in double quotes. strError is shared across iterations, and
    // each failing parse overwrites it.
    EXPECT_FALSE(ParseServerOptions({{pszUnknown, "1"}}, &other, &strError));
    EXPECT_EQ(strError, "unknown server option \"" + std::string(pszUnknown) + "\"");
  }
  // Each bad pair is parsed alone into a fresh ServerOptions, and only the failure is checked, not
  // its message. 65536 is one past the largest TCP port, 8x has trailing text, and x.sock is a
  // relative path, while the accepted socket above was absolute.
  for (const auto& bad :
       std::vector<std::pair<std::string, std::string>>{{"server-port", "65536"},
                                                        {"server-port", "8x"},
                                                        {"server-port", ""},
                                                        {"log-level", "loud"},
                                                        {"state-file", ""},
                                                        {"local-socket", "x.sock"}}) {
    ServerOptions other;
    EXPECT_FALSE(ParseServerOptions({bad}, &other, &strError)) << bad.first << "=" << bad.second;
  }
}

TEST(ServerOptions, FindsTheServerSubcommand) {
  // IsServerCommand takes argc and argv. The word server counts only where it is not an option's
  // value: in the second and third arrays it follows -d, while in the first the -o value is passed
  // over and server is the command.
  const char* server[] = {"vxprinter", "-o", "server-port=1", "server"};
  const char* add[] = {"vxprinter", "add", "-d", "server"};
  const char* value[] = {"vxprinter", "-d", "server", "submit"};
  EXPECT_TRUE(IsServerCommand(4, server));
  EXPECT_FALSE(IsServerCommand(4, add));
  EXPECT_FALSE(IsServerCommand(4, value));
  // Accepted names are the hostname, the IPv4 address and a bracketed IPv6 address. The wildcard
  // and a non-loopback address are refused.
  EXPECT_TRUE(IsLoopbackName("localhost"));
  EXPECT_TRUE(IsLoopbackName("127.0.0.1"));
  EXPECT_TRUE(IsLoopbackName("[::1]"));
  EXPECT_FALSE(IsLoopbackName("*"));
  EXPECT_FALSE(IsLoopbackName("192.0.2.1"));
}

// PAPPL never runs at its debug level, where it writes every request's
// attributes: "debug" is PAPPL's info level plus this program's detail lines.
TEST(LogDetail, PapplNeverLogsRequestAttributes) {
  // Each row pairs a log-level setting with the PAPPL level it becomes and with whether detail
  // lines are wanted. Only debug turns detail lines on, and an empty setting falls back to the
  // warn level.
  const struct {
    const char* pszLevel;
    pappl_loglevel_t papplLevel;
    bool bDetail;
  } cases[] = {{"fatal", PAPPL_LOGLEVEL_FATAL, false}, {"error", PAPPL_LOGLEVEL_ERROR, false},
               {"warn", PAPPL_LOGLEVEL_WARN, false},   {"info", PAPPL_LOGLEVEL_INFO, false},
               {"debug", PAPPL_LOGLEVEL_INFO, true},   {"", PAPPL_LOGLEVEL_WARN, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(PapplLogLevel(c.pszLevel), c.papplLevel) << c.pszLevel;
    EXPECT_EQ(WantsDetailLines(c.pszLevel), c.bDetail) << c.pszLevel;
  }
}

// Passwords go wherever a client put them; every other attribute stays, in
// its order.
TEST(SecretAttributes, DroppedFromEveryGroup) {
  // job-password appears twice, once in the operation group and once in the job group, next to
  // document-password. ippNewRequest itself adds the charset and natural-language attributes,
  // which is why they head the expected list.
  ipp_t* pRequest = ippNewRequest(IPP_OP_PRINT_JOB);
  ippAddOctetString(pRequest, IPP_TAG_OPERATION, "job-password", "4711", 4);
  ippAddString(pRequest, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "job-password-encryption", nullptr,
               "none");
  ippAddString(pRequest, IPP_TAG_OPERATION, IPP_TAG_TEXT, "document-password", nullptr, "pdf");
  ippAddInteger(pRequest, IPP_TAG_JOB, IPP_TAG_INTEGER, "copies", 2);
  ippAddOctetString(pRequest, IPP_TAG_JOB, "job-password", "4711", 4);
  DropSecretAttributes(pRequest);
  std::vector<std::string> names;
  for (ipp_attribute_t* attr = ippFirstAttribute(pRequest); attr != nullptr;
       attr = ippNextAttribute(pRequest)) {
    // The separators between groups have no name, so ippGetName returns nullptr for them and they
    // are skipped.
    if (ippGetName(attr) != nullptr) names.push_back(ippGetName(attr));
  }
  // job-password-encryption stays even though its name begins with job-password, which shows the
  // drop matches whole names, not prefixes.
  const std::vector<std::string> expected = {"attributes-charset", "attributes-natural-language",
                                             "job-password-encryption", "copies"};
  EXPECT_EQ(names, expected);
  ippDelete(pRequest);
  // A null request must simply be returned from; the test only needs this call not to crash.
  DropSecretAttributes(nullptr);
}

}  // namespace
