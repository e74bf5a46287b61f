#include "base/Utf8.h"
#include "project/ProjectFile.h"
#include "support/DnsServers.h"
#include "support/FakeWhoisServer.h"
#include "support/HangUpListener.h"
#include "support/LoopbackSockets.h"
#include "support/ProcessRunner.h"
#include "support/SocksDaemons.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <sys/stat.h>

namespace {

using testing::HasSubstr;
using testing::MatchesRegex;
using testing::Not;
using testing::StartsWith;
using TBehaviour = TFakeWhoisServer::TBehaviour;

// quarrow-cli talks to port 43, so the fake hosts take port 43 on addresses of their own.
class CheckCommandTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QUARROW_SKIP_WITHOUT_WHOIS_PORT();
        // The child inherits these: no real user's folders are read or written.
        setenv("HOME", Dir.Path().c_str(), 1);
        setenv("XDG_CONFIG_HOME", Dir.File("config").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", Dir.Path().c_str(), 1);
    }

    std::string Config(const std::string& extra = "")
    {
        return Dir.Write("mvwhois.ini", "[TLD]\ncom=" + Registry.Address() + "\nnet=" + Registrar.Address() + "\n" +
                                            extra + "\n[" + Registry.Address() +
                                            "]\n"
                                            "not_found_strings=No match for \"%DOMAIN%\".\n"
                                            "registrar_string=Registrar:\n"
                                            "whois_server_string=Registrar WHOIS Server:\n"
                                            "expires_string=Registry Expiry Date:\n"
                                            "\n[" +
                                            Registrar.Address() +
                                            "]\n"
                                            "expires_string=Expiration Date:\n");
    }

    TProcessResult Check(std::vector<std::string> args, const std::string& input = {},
                         TStandardOutput output = TStandardOutput::File)
    {
        args.insert(args.begin(), {QUARROW_CLI_PATH, "check"});
        return RunProcess(args, {}, input, output);
    }

    TTempDir Dir;
    TFakeWhoisServer Registry{"", WhoisPortIfAllowed()};
    TFakeWhoisServer Registrar{"", WhoisPortIfAllowed()};
};

TEST_F(CheckCommandTest, OneTsvRecordPerNameInTheOrderResultsArrive)
{
    // Far longer than the other two take even on a busy machine.
    Registry.SetReply("slow.com", {TBehaviour::Answer, "No match for \"SLOW.COM\".\r\n", 2000});
    Registry.SetAnswer("taken.com", "Registrar: Example Registrar, Inc.\r\n"
                                    "Registrar WHOIS Server: whois.example.test\r\n"
                                    "Registry Expiry Date: 2030-05-12T04:00:00Z\r\n");
    // Taken by its name server, with no registrar to show.
    Registry.SetAnswer("bare.com", "Domain Name: BARE.COM\r\nRegistrar:\r\nName Server: NS1.BARE.COM\r\n");
    Dir.Write("datemask.ini", "yyyy-mm-dd\n");
    const TProcessResult result = Check({"--config", Config(), "--pause", "5", "slow.com", "taken.com", "bare.com"});
    ASSERT_EQ(result.ExitStatus, 0) << result.Err;
    // The slow host's answer comes last, and so does its record.
    EXPECT_THAT(
        SortedLines(result.Out),
        testing::ElementsAre("bare.com\tNO\t\t\t\tbare.com\n", "slow.com\tYES\t\t\t\tslow.com\n",
                             "taken.com\tNO\tExample Registrar, Inc.\twhois.example.test\t2030-05-12\ttaken.com\n"));
    EXPECT_THAT(result.Out, testing::EndsWith("\nslow.com\tYES\t\t\t\tslow.com\n"));
    // Standard error is no terminal here: no progress line, only the summary at the end.
    EXPECT_THAT(result.Err, MatchesRegex("Checked 3 names in [0-9]+\\.[0-9] s: 1 free, 2 taken, 0 errors\n"));
}

TEST_F(CheckCommandTest, NamesFromStandardInputAsCsvAndJsonWithAnswers)
{
    Registry.SetAnswer("a.com", "No match for \"a.com\".\r\n");
    Registry.SetAnswer("b.com", "Registrar: Comma, \"Quoted\" Ltd\r\n");
    const std::string config = Config();
    TProcessResult result =
        Check({"--config", config, "--pause", "1", "--format", "csv", "--answers", "-"}, "a.com\n\n  b.com \r\n");
    ASSERT_EQ(result.ExitStatus, 0) << result.Err;
    const std::string dashes(69, '-');
    const std::string header = "domain,availability,registrar,whois_server,expires,answers,ace\r\n";
    const std::string a = "a.com,YES,,,,\"No match for \"\"a.com\"\".\r\n\r\n" + dashes + "\",a.com\r\n";
    const std::string b = "b.com,NO,\"Comma, \"\"Quoted\"\" Ltd\",,,\"Registrar: Comma, \"\"Quoted\"\" Ltd\r\n\r\n" +
                          dashes + "\",b.com\r\n";
    EXPECT_THAT(result.Out, testing::AnyOf(header + a + b, header + b + a));

    result = Check({"--config", config, "--pause", "1", "--format", "json", "a.com"});
    ASSERT_EQ(result.ExitStatus, 0) << result.Err;
    EXPECT_EQ(result.Out, "[\n  {\"domain\": \"a.com\", \"availability\": \"YES\", \"registrar\": \"\", "
                          "\"whois_server\": \"\", \"expires\": \"\", \"ace\": \"a.com\"}\n]\n");
}

// Standard input may come from any system: lines end at CR LF, a lone CR or LF.
TEST_F(CheckCommandTest, RepeatedNameIsQueriedOnceAndReportedEachTime)
{
    Registry.SetAnswer("a.com", "No match for \"a.com\".\r\n");
    Registry.SetAnswer("b.com", "Registrar: B Reg\r\n");
    const TProcessResult result =
        Check({"--config", Config(), "--pause", "1", "a.com", " b.com ", "a.com", "-"}, "b.com\ra.com\r\n");
    ASSERT_EQ(result.ExitStatus, 0) << result.Err;
    // Every time a name was given, its record, all of them at once when its result comes.
    const std::string a = "a.com\tYES\t\t\t\ta.com\n";
    const std::string b = "b.com\tNO\tB Reg\t\t\tb.com\n";
    EXPECT_THAT(result.Out, testing::AnyOf(a + a + a + b + b, b + b + a + a + a));
    EXPECT_EQ(Registry.RequestCount("a.com"), 1);
    EXPECT_EQ(Registry.RequestCount("b.com"), 1);
}

TEST_F(CheckCommandTest, ReferralExpiryAsIsoDateOrRawMarkedText)
{
    const std::string refer =
        "Registrar WHOIS Server: " + Registrar.Address() + "\r\nWhois Server: " + Registrar.Address() + "\r\n";
    Registry.SetAnswer("deep.com", refer);
    Registry.SetAnswer("odd.com", refer);
    Registrar.SetAnswer("deep.com", "Expiration Date: 07-Aug-2031\r\n");
    Registrar.SetAnswer("odd.com", "Expiration Date: next spring\r\n");
    Dir.Write("datemask.ini", "; masks\nyyyy-mm-dd\ndd-zzz-yyyy\n");
    const TProcessResult result = Check({"--config", Config(), "--pause", "1", "deep.com", "odd.com"});
    ASSERT_EQ(result.ExitStatus, 0) << result.Err;
    EXPECT_THAT(SortedLines(result.Out),
                testing::ElementsAre("deep.com\tNO\t\t" + Registrar.Address() + "\t2031-08-07\tdeep.com\n",
                                     "odd.com\tNO\t\t" + Registrar.Address() + "\t! next spring !\todd.com\n"));
    EXPECT_EQ(Registrar.RequestCount("deep.com"), 1);
}

TEST_F(CheckCommandTest, WithoutMasksOfItsOwnTheShippedMasksReadRegistryDateStyles)
{
    // Neither the configuration's folder nor the data folder has a datemask.ini: the masks
    // shipped beside the program read what the built-in year-month-day masks cannot.
    Registry.SetAnswer("dashed.com", "Registrar: R\r\nRegistry Expiry Date: 13-Aug-2026\r\n");
    Registry.SetAnswer("dotted.com", "Registrar: R\r\nRegistry Expiry Date: 13.08.2026\r\n");
    Registry.SetAnswer("iso.com", "Registrar: R\r\nRegistry Expiry Date: 2026-08-13T04:00:00Z\r\n");
    const TProcessResult result = Check({"--config", Config(), "--pause", "1", "dashed.com", "dotted.com", "iso.com"});
    ASSERT_EQ(result.ExitStatus, 0) << result.Err;
    EXPECT_THAT(SortedLines(result.Out), testing::ElementsAre("dashed.com\tNO\tR\t\t2026-08-13\tdashed.com\n",
                                                              "dotted.com\tNO\tR\t\t2026-08-13\tdotted.com\n",
                                                              "iso.com\tNO\tR\t\t2026-08-13\tiso.com\n"));
}

TEST_F(CheckCommandTest, FailingAndHangingHostsEndAsResultError)
{
    Registry.SetReply("hang.com", {TBehaviour::NeverClose, "partial", 0});
    Registry.SetReply("reset.com", {TBehaviour::PartThenReset, "Registrar: Half", 0});
    // 127.0.0.0/8 addresses nobody listens on refuse the connection.
    const std::string config = Config("org=127.254.254.253\n");
    const auto started = std::chrono::steady_clock::now();
    const TProcessResult result = Check(
        {"--config", config, "--pause", "1", "--timeout", "0.4", "--attempts", "2", "hang.com", "x.org", "reset.com"});
    const auto elapsed = std::chrono::steady_clock::now() - started;
    // A failed check is a result of its own, told apart from success by the exit status.
    ASSERT_EQ(result.ExitStatus, 3) << result.Err;
    // An answer cut by a reset is no answer: read whole, "Registrar: Half" would say "NO".
    EXPECT_THAT(SortedLines(result.Out), testing::ElementsAre("hang.com\tRESULT ERROR\t\t\t\thang.com\n",
                                                              "reset.com\tRESULT ERROR\t\t\t\treset.com\n",
                                                              "x.org\tRESULT ERROR\t\t\t\tx.org\n"));
    // A cut answer goes back to the host's queue; it is asked again after the host's first
    // back-off (250 ms) and given up when the next one would take it past the limit.
    EXPECT_EQ(Registry.RequestCount("reset.com"), 2);
    EXPECT_THAT(result.Err, HasSubstr(": 0 free, 0 taken, 3 errors\n"));
    // Given up when its time was up, not started again.
    EXPECT_EQ(Registry.RequestCount("hang.com"), 1);
    EXPECT_LT(elapsed, std::chrono::seconds(6));
}

TEST_F(CheckCommandTest, ANameThatRunsOutOfTimeSaysSoInItsAnswers)
{
    Registry.SetReply("hang.com", {TBehaviour::NeverClose, "partial", 0});
    Registry.SetAnswer("a.com", "No match for \"a.com\".\r\n");
    const TProcessResult result =
        Check({"--config", Config(), "--pause", "1", "--timeout", "0.25", "--answers", "hang.com", "a.com"});
    ASSERT_EQ(result.ExitStatus, 3) << result.Err;
    EXPECT_THAT(result.Out, StartsWith("a.com\tYES\t"));
    EXPECT_THAT(result.Out, testing::EndsWith("\nhang.com\tRESULT ERROR\t\t\t\tgave up after 0.25 s\thang.com\n"));
    EXPECT_EQ(Registry.RequestCount("hang.com"), 1);
}

TEST_F(CheckCommandTest, AttemptsComeFromTheConfigurationWithinOneToTen)
{
    THangUpListener proxy;
    const auto config = [&](const std::string& attempts) {
        return Config("\n[Proxy]\nUseProxy=1\nSOCKS=0\nServer=127.0.0.1\nPort=" + std::to_string(proxy.Port()) +
                      "\n[Pref]\nAttempts=" + attempts + "\nPause=1\n");
    };
    TProcessResult result = Check({"--config", config("3"), "a.com"});
    ASSERT_EQ(result.ExitStatus, 3) << result.Err;
    EXPECT_EQ(result.Out, "a.com\tRESULT ERROR\t\t\t\ta.com\n");
    EXPECT_EQ(proxy.Connections(), 3);
    result = Check({"--config", config("3"), "--attempts", "1", "a.com"});
    EXPECT_EQ(proxy.Connections(), 4);
    // A value no dialog would store is brought into the dialog's range, not obeyed.
    result = Check({"--config", config("99999999"), "a.com"});
    EXPECT_EQ(proxy.Connections(), 14);
    result = Check({"--config", config("-4"), "a.com"});
    EXPECT_EQ(proxy.Connections(), 15);
}

TEST_F(CheckCommandTest, BadUsageExitsWithTwoAndOneLine)
{
    const std::string config = Config();
    const std::vector<std::vector<std::string>> cases = {
        {"--config", config},
        {"--config", config, "--format", "xml", "a.com"},
        {"--config", config, "--threads", "x", "a.com"},
        {"--config", config, "--threads", "0", "a.com"},
        {"--config", config, "--pause", "-5", "a.com"},
        {"--config", config, "--attempts", "0", "a.com"},
        {"--config", config, "--attempts", "11", "a.com"},
        {"--config", config, "--timeout", "0", "a.com"},
        {"--config", config, "--bogus", "a.com"},
        {"--config", config, "--threads"},
        {"--config", config, "a.com", ""},
        {"--config", config, " \t"},
        {"--config", Dir.File("missing.ini"), "a.com"},
        {"--config", config, "--project", Dir.File("missing.prj.xml")},
        {"--config", config, "--project", Dir.File("x.prj.xml"), "a.com"},
        {"--config", config, "--dns-first", "--dns-server", "localhost", "a.com"},
        {"--config", config, "--dns-server", "127.0.0.1:65536", "a.com"},
        {"--config", config, "--dns-first", "--dns-timeout", "0", "a.com"},
        {"--config", config, "--dns-first", "--dns-timeout", "60.001", "a.com"},
        {"--config", config, "--dns-first", "--dns-timeout", "1e-3", "a.com"},
        {"--config", Config("\n[Pref]\nDnsFirst=1\nDnsServer=10.0.0.1:x\n"), "a.com"},
    };
    for (const auto& args : cases) {
        const TProcessResult result = Check(args);
        EXPECT_EQ(result.ExitStatus, 2) << testing::PrintToString(args);
        EXPECT_THAT(result.Err, StartsWith("quarrow-cli: check: "));
        EXPECT_EQ(result.Err.find('\n'), result.Err.size() - 1) << result.Err;
        EXPECT_EQ(result.Out, "");
    }
    EXPECT_EQ(Registry.ConnectionCount(), 0);
}

// Settings that would be dropped without a word are refused or named, and the DNS stage's
// switch reads the file's boolean words.
TEST_F(CheckCommandTest, SettingsThatWouldBeDroppedAreRefusedOrNamed)
{
    const std::string config = Config();
    for (const std::string value : {"61", "1e-3"}) {
        const TProcessResult refused = Check({"--config", config, "--dns-first", "--dns-timeout", value, "a.com"});
        EXPECT_EQ(refused.Err, "quarrow-cli: check: --dns-timeout takes a number of seconds from 0.001 to 60 in "
                               "digits (such as 2 or 0.5), not \"" +
                                   value + "\"\n");
    }
    for (const auto& [option, value] :
         std::map<std::string, std::string>{{"--dns-server", "127.0.0.1"}, {"--dns-timeout", "5"}}) {
        const TProcessResult alone = Check({"--config", config, option, value, "a.com"});
        EXPECT_EQ(alone.ExitStatus, 2);
        EXPECT_EQ(alone.Err,
                  "quarrow-cli: check: " + option + " needs --dns-first (or DnsFirst=1 in the configuration file)\n");
    }
    EXPECT_EQ(Registry.ConnectionCount(), 0);

    TUnboundServer dns;
    ASSERT_TRUE(dns.Started()) << dns.Failure();
    Registry.SetAnswer("free.com", "No match for \"FREE.COM\".\r\n");
    const std::string wordy =
        Config("\n[Pref]\nDnsFirst=true\n[ProxyPool]\nProxy1=socks5://alice:S3cr3t@127.0.0.64:1080/x\n");
    const TProcessResult named =
        Check({"--config", wordy, "--pause", "1", "--dns-server", dns.Address(), "taken.com", "free.com"});
    ASSERT_EQ(named.ExitStatus, 0) << named.Err;
    EXPECT_THAT(named.Out, HasSubstr("taken.com\tNO\t\t\t\ttaken.com\n"));
    EXPECT_THAT(named.Out, HasSubstr("free.com\tYES\t\t\t\tfree.com\n"));
    EXPECT_EQ(Registry.RequestCount("taken.com"), 0);
    EXPECT_THAT(named.Err,
                HasSubstr("quarrow-cli: check: " + wordy +
                          ": [ProxyPool] Proxy1 is left out: proxy \"socks5://alice:***@127.0.0.64:1080/x\""));
    EXPECT_THAT(named.Err, Not(HasSubstr("S3cr3t")));
}

TEST_F(CheckCommandTest, DnsFirstSettlesDelegatedNamesWithoutWhoisAndNamesTheBadServer)
{
    TUnboundServer dns;
    ASSERT_TRUE(dns.Started()) << dns.Failure();
    Registry.SetAnswer("free.com", "No match for \"FREE.COM\".\r\n");
    const std::string config = Config();
    const TProcessResult result = Check({"--config", config, "--pause", "1", "--dns-first", "--dns-server",
                                         dns.Address(), "--answers", "--format", "csv", "taken.com", "free.com"});
    ASSERT_EQ(result.ExitStatus, 0) << result.Err;
    EXPECT_THAT(result.Out, HasSubstr("taken.com,NO,,,"));
    EXPECT_THAT(result.Out, HasSubstr("ns1.taken.net"));
    EXPECT_THAT(result.Out, HasSubstr("No WHOIS query was made"));
    EXPECT_THAT(result.Out, HasSubstr("free.com,YES"));
    EXPECT_EQ(Registry.RequestCount("taken.com"), 0);
    EXPECT_EQ(Registry.RequestCount("free.com"), 1);
    const std::string ownAddress = "DNS was asked from this machine's own address, not through the proxies";
    EXPECT_THAT(result.Err, Not(HasSubstr(ownAddress)));

    // Through a proxy only WHOIS goes through it; the summary line says that DNS did not.
    TMicrosocksServer proxy;
    ASSERT_TRUE(proxy.Started()) << proxy.Failure();
    const TProcessResult proxied =
        Check({"--config", config, "--pause", "1", "--dns-first", "--dns-server", dns.Address(), "--proxy",
               "socks5://127.0.0.1:" + std::to_string(proxy.Port()), "taken.com", "free.com"});
    ASSERT_EQ(proxied.ExitStatus, 0) << proxied.Err;
    EXPECT_THAT(proxied.Err,
                MatchesRegex("Checked 2 names in [0-9.]+ s: 1 free, 1 taken, 0 errors; " + ownAddress + "\n"));
    EXPECT_EQ(Registry.RequestCount("free.com"), 2);

    // A resolver that never answers is given up once, in the summary line.
    TQuietDnsSocket quiet(TQuietDnsSocket::TMode::Silent);
    const TProcessResult silent = Check({"--config", config, "--pause", "1", "--dns-first", "--dns-server",
                                         quiet.Address(), "--dns-timeout", "0.2", "free.com"});
    ASSERT_EQ(silent.ExitStatus, 0) << silent.Err;
    EXPECT_THAT(silent.Err, HasSubstr("1 free, 0 taken, 0 errors; the DNS server answered none of the first "
                                      "queries, so the names went to WHOIS without it\n"));
    EXPECT_EQ(Registry.RequestCount("free.com"), 3);

    const TProcessResult bad = Check({"--config", config, "--dns-first", "--dns-server", "127.0.0.1:53x", "a.com"});
    EXPECT_EQ(bad.ExitStatus, 2);
    EXPECT_THAT(bad.Err, HasSubstr("DNS server \"127.0.0.1:53x\" is not an IP address"));
}

TEST_F(CheckCommandTest, ProjectRowsAreCheckedAndTheResultsSavedBack)
{
    Registry.SetAnswer("one.com", "No match for \"one.com\".\r\n");
    Registry.SetAnswer("two.com", "Registrar: Two Reg\r\n");
    TProjectData project;
    project.Tlds = {{"com", true}};
    project.Rows = {{"two.com", true, {"", "", "", "", "1", ""}},
                    {"skip.com", false, {"", "", "", "", "2", ""}},
                    {"one.com", true, {"", "", "", "", "0", "999"}}};
    project.AnswerLog = {"", "", "kept"};
    TXMLSaveLoad store;
    const std::string path = Dir.File("p.prj.xml");
    ASSERT_TRUE(SaveProject(store, path, project));

    const TProcessResult result = Check({"--config", Config(), "--pause", "1", "--project", path});
    ASSERT_EQ(result.ExitStatus, 0) << result.Err;
    EXPECT_THAT(SortedLines(result.Out),
                testing::ElementsAre("one.com\tYES\t\t\t\tone.com\n", "two.com\tNO\tTwo Reg\t\t\ttwo.com\n"));
    EXPECT_EQ(Registry.RequestCount("skip.com"), 0);

    TXMLSaveLoad reader;
    const auto saved = LoadProject(reader, path);
    ASSERT_TRUE(saved.has_value());
    ASSERT_EQ(saved->Rows.size(), 3u);
    EXPECT_EQ(saved->Rows[0].Slots, (std::vector<std::string>{"NO", "Two Reg", "", "", "1", ""}));
    EXPECT_EQ(saved->Rows[1].Slots[SlotAvailability], "");
    EXPECT_EQ(saved->Rows[2].Slots[SlotAvailability], "YES");
    // Each row's answers went into the entry its slot 4 names.
    EXPECT_THAT(saved->AnswerLog[1], HasSubstr("Two Reg"));
    EXPECT_THAT(saved->AnswerLog[0], HasSubstr("No match for \"one.com\""));
    EXPECT_EQ(saved->AnswerLog[2], "kept");
    EXPECT_EQ(saved->Tlds, project.Tlds);
}

TEST_F(CheckCommandTest, ErrorsOnlyTicksAndAsksAgainJustTheRowsThatEndedInAnError)
{
    // The first refused row is throttled once more, then answers; the other error row answers.
    Registry.SetReplies("throttled.com", {{TBehaviour::Answer, "Queried interval is too short.\r\n", 0},
                                          {TBehaviour::Answer, "No match for \"throttled.com\".\r\n", 0}});
    Registry.SetAnswer("cut.com", "Registrar: Cut Reg\r\n");
    TProjectData project;
    project.Tlds = {{"com", true}};
    project.Rows = {{"free.com", true, {"YES", "", "", "", "0", ""}},
                    {"throttled.com", false, {"RESULT ERROR", "", "", "", "1", ""}},
                    {"fresh.com", true, {"", "", "", "", "2", ""}},
                    {"cut.com", true, {"RESULT ERROR", "", "", "", "3", ""}},
                    {"taken.com", false, {"NO", "Old Reg", "", "", "4", ""}}};
    project.AnswerLog = {"free answer", "", "", "", "taken answer"};
    TXMLSaveLoad store;
    const std::string path = Dir.File("p.prj.xml");
    ASSERT_TRUE(SaveProject(store, path, project));

    const std::string config =
        Dir.Write("errors.ini", "[TLD]\ncom=" + Registry.Address() + "\n[" + Registry.Address() +
                                    "]\nnot_found_strings=No match for\nregistrar_string=Registrar:\n"
                                    "limit_strings=interval is too short\n");
    const TProcessResult result =
        Check({"--config", config, "--pause", "1", "--attempts", "2", "--errors-only", "--project", path});
    ASSERT_EQ(result.ExitStatus, 0) << result.Err;
    EXPECT_THAT(SortedLines(result.Out), testing::ElementsAre("cut.com\tNO\tCut Reg\t\t\tcut.com\n",
                                                              "throttled.com\tYES\t\t\t\tthrottled.com\n"));
    EXPECT_THAT(result.Err, HasSubstr("Checked 2 names"));
    // Only the two error rows were asked, the throttled one again after its back-off.
    EXPECT_EQ(Registry.RequestCount("throttled.com"), 2);
    EXPECT_EQ(Registry.RequestCount("cut.com"), 1);
    EXPECT_EQ(Registry.Requests().size(), 3u);

    TXMLSaveLoad reader;
    const auto saved = LoadProject(reader, path);
    ASSERT_TRUE(saved.has_value());
    ASSERT_EQ(saved->Rows.size(), 5u);
    EXPECT_EQ(saved->Rows[1].Slots[SlotAvailability], "YES");
    EXPECT_TRUE(saved->Rows[1].Checked);
    EXPECT_EQ(saved->Rows[3].Slots[SlotRegistrar], "Cut Reg");
    // The other rows keep their results, ticks and answers.
    EXPECT_EQ(saved->Rows[0].Slots[SlotAvailability], "YES");
    EXPECT_EQ(saved->Rows[2].Slots[SlotAvailability], "");
    EXPECT_FALSE(saved->Rows[4].Checked);
    EXPECT_EQ(saved->AnswerLog[4], "taken answer");

    // Nothing left in error: no query at all, nothing to report.
    const TProcessResult again = Check({"--config", config, "--pause", "1", "--errors-only", "--project", path});
    EXPECT_EQ(again.ExitStatus, 0) << again.Err;
    EXPECT_EQ(again.Out, "");
    EXPECT_EQ(Registry.Requests().size(), 3u);

    const TProcessResult withoutProject = Check({"--config", config, "--errors-only", "a.com"});
    EXPECT_EQ(withoutProject.ExitStatus, 2);
    EXPECT_EQ(withoutProject.Err, "quarrow-cli: check: --errors-only needs --project FILE\n");
}

TEST_F(CheckCommandTest, AProjectHoldingNamesNoRegistryCouldHoldOpensAndTheyReadResultError)
{
    // Words a word page would refuse today, and the names made of them, from a project saved before.
    TProjectData project;
    project.Keywords = {{"p\xD0\xB0ypal", true}, {"1שלום", true}, {"a\x01z", true}};
    project.Tlds = {{"com", true}};
    project.Rows = {{"p\xD0\xB0ypal.com", true, {"", "", "", "", "0", ""}},
                    {"1שלום.com", true, {"", "", "", "", "1", ""}},
                    {"a\x01zü.com", true, {"", "", "", "", "2", ""}}};
    project.AnswerLog = {"", "", ""};
    TXMLSaveLoad store;
    const std::string path = Dir.File("bad.prj.xml");
    ASSERT_TRUE(SaveProject(store, path, project));

    const TProcessResult result = Check({"--config", Config(), "--pause", "1", "--project", path});
    EXPECT_EQ(result.ExitStatus, 3) << result.Err;
    EXPECT_EQ(Registry.ConnectionCount(), 0);
    TXMLSaveLoad reader;
    const auto saved = LoadProject(reader, path);
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(saved->Keywords, project.Keywords);
    ASSERT_EQ(saved->Rows.size(), 3u);
    for (const TDomainRow& row : saved->Rows)
        EXPECT_EQ(row.Slots[SlotAvailability], "RESULT ERROR") << row.Caption;
    EXPECT_THAT(saved->AnswerLog[0], HasSubstr("mixes scripts"));
    EXPECT_THAT(saved->AnswerLog[1], HasSubstr("right-to-left"));
    EXPECT_THAT(saved->AnswerLog[2], HasSubstr("U+0001"));
}

TEST_F(CheckCommandTest, ClosedOutputIsAWriteErrorAfterTheProjectIsSaved)
{
    Registry.SetAnswer("one.com", "No match for \"one.com\".\r\n");
    TProjectData project;
    project.Rows = {{"one.com", true, {"", "", "", "", "0", ""}}};
    project.AnswerLog = {""};
    TXMLSaveLoad store;
    const std::string path = Dir.File("p.prj.xml");
    ASSERT_TRUE(SaveProject(store, path, project));

    // `check ... | head -1` where head has already gone.
    const TProcessResult result =
        Check({"--config", Config(), "--pause", "1", "--project", path}, {}, TStandardOutput::ClosedPipe);
    EXPECT_EQ(result.ExitStatus, 2) << "killed by SIGPIPE?";
    EXPECT_EQ(result.Err, "quarrow-cli: check: cannot write the results to standard output\n");
    TXMLSaveLoad reader;
    const auto saved = LoadProject(reader, path);
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(saved->Rows[0].Slots[SlotAvailability], "YES");
}

TEST_F(CheckCommandTest, AnswersAreNotKeptOnceTheirRecordsAreOut)
{
    // 48 answers of 256 KB: 12 MB that only a project has any use for once the records are out.
    std::string big = "Registrar: Example Registrar\r\n";
    while (big.size() < 256 * 1024)
        big += std::string(78, 'x') + "\r\n";
    Registrar.SetDefaultReply({TBehaviour::Answer, big, 0});
    std::vector<std::string> args = {QUARROW_CLI_PATH, "check", "--config", Config(), "--pause", "1", "--threads", "4"};
    for (int i = 0; i < 48; ++i)
        args.push_back("n" + std::to_string(i) + ".net");
    // Freed memory must go back at once, not wait in the address sanitizer's quarantine.
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    const std::map<std::string, std::string> env = {
        {"ASAN_OPTIONS", std::string(sanitizer ? sanitizer : "") + ":quarantine_size_mb=0"}};
    const TProcessResult lean = RunProcess(args, env);
    ASSERT_EQ(lean.ExitStatus, 0) << lean.Err;
    args.push_back("--answers");
    const TProcessResult full = RunProcess(args, env);
    ASSERT_EQ(full.ExitStatus, 0) << full.Err;
    EXPECT_THAT(full.Out, HasSubstr(std::string(78, 'x') + "\\r\\n" + std::string(78, 'x')));
    EXPECT_LT(full.PeakMemoryKb, lean.PeakMemoryKb + 8 * 1024)
        << "peak KB without answers " << lean.PeakMemoryKb << ", with " << full.PeakMemoryKb;
}

TEST_F(CheckCommandTest, HostileBytesGiveValidJsonAndOneLineTsvRecords)
{
    // An overlong "/", a lone surrogate, a code point above U+10FFFF, then NUL and control bytes.
    const std::string hostile = std::string("Registrar: \xC0\xAF \xED\xA0\x80 \xF4\x90\x80\x80\r\n") +
                                std::string("Note: a\0b\x01\x1B[2J\r\n", 16);
    Registry.SetAnswer("evil.com", hostile);
    const std::string config = Config();
    TProcessResult result = Check({"--config", config, "--pause", "1", "--format", "json", "--answers", "evil.com"});
    ASSERT_EQ(result.ExitStatus, 0) << result.Err;
    EXPECT_TRUE(IsValidUtf8(result.Out)) << result.Out;
    EXPECT_THAT(result.Out, HasSubstr("\"registrar\": \"\xC3\x80\xC2\xAF \xC3\xAD\xC2\xA0\xC2\x80"));

    result = Check({"--config", config, "--pause", "1", "--answers", "evil.com"});
    ASSERT_EQ(result.ExitStatus, 0) << result.Err;
    EXPECT_EQ(result.Out.find('\0'), std::string::npos);
    EXPECT_EQ(result.Out.find('\x1B'), std::string::npos);
    EXPECT_THAT(result.Out, HasSubstr("Note: a\\x00b\\x01\\x1B[2J\\r\\n"));
    EXPECT_EQ(std::count(result.Out.begin(), result.Out.end(), '\n'), 1);
}

// Spreadsheets run a cell that starts with "=" or "@": what a host sends is written as text there.
TEST_F(CheckCommandTest, FormulasFromAHostAreTextInCsvAndTsvAndExactInJson)
{
    Registry.SetAnswer("link.com", "Registrar: =HYPERLINK(\"http://x.test\",\"Reg\")\r\n");
    Registry.SetAnswer("calc.com", "Registrar: @SUM(1+1)*cmd|' /C calc'!A0\r\n");
    const std::string config = Config();
    TProcessResult result = Check({"--config", config, "--pause", "1", "--format", "csv", "link.com", "calc.com"});
    ASSERT_EQ(result.ExitStatus, 0) << result.Err;
    // Records come as their results arrive: each is looked for on its own.
    EXPECT_THAT(result.Out,
                HasSubstr("\r\nlink.com,NO,\"'=HYPERLINK(\"\"http://x.test\"\",\"\"Reg\"\")\",,,link.com\r\n"));
    EXPECT_THAT(result.Out, HasSubstr("\r\ncalc.com,NO,'@SUM(1+1)*cmd|' /C calc'!A0,,,calc.com\r\n"));
    result = Check({"--config", config, "--pause", "1", "link.com", "calc.com"});
    EXPECT_THAT(result.Out, HasSubstr("link.com\tNO\t'=HYPERLINK(\"http://x.test\",\"Reg\")\t\t\tlink.com\n"));
    EXPECT_THAT(result.Out, HasSubstr("calc.com\tNO\t'@SUM(1+1)*cmd|' /C calc'!A0\t\t\tcalc.com\n"));
    result = Check({"--config", config, "--pause", "1", "--format", "json", "link.com", "calc.com"});
    EXPECT_THAT(result.Out, HasSubstr("\"registrar\": \"=HYPERLINK(\\\"http://x.test\\\",\\\"Reg\\\")\""));
    EXPECT_THAT(result.Out, HasSubstr("\"registrar\": \"@SUM(1+1)*cmd|' /C calc'!A0\""));
    EXPECT_EQ(Registry.ConnectionCount(), 6);
}

TEST_F(CheckCommandTest, InternationalNamesReachTheHostInALabelsAndBadOnesNever)
{
    Registry.SetAnswer("xn--strae-oqa.com", "No match for \"XN--STRAE-OQA.COM\".\r\n");
    Registry.SetAnswer("xn--caf-dma.com", "Registrar: Caf\xC3\xA9 Reg\r\n");
    const std::string config = Config();
    TProcessResult result =
        Check({"--config", config, "--pause", "1", "Straße.com", "café.com", "xn--caf-dma.com", "xn--zz--.com"});
    ASSERT_EQ(result.ExitStatus, 3) << result.Err;
    EXPECT_THAT(SortedLines(result.Out),
                testing::UnorderedElementsAre(
                    "Straße.com\tYES\t\t\t\txn--strae-oqa.com\n", "café.com\tNO\tCafé Reg\t\t\txn--caf-dma.com\n",
                    "xn--caf-dma.com\tNO\tCafé Reg\t\t\txn--caf-dma.com\n", "xn--zz--.com\tRESULT ERROR\t\t\t\t\n"));
    EXPECT_EQ(Registry.RequestCount("xn--strae-oqa.com"), 1);
    EXPECT_EQ(Registry.RequestCount("xn--caf-dma.com"), 2);
    EXPECT_EQ(Registry.ConnectionCount(), 3);

    result = Check({"--config", config, "--pause", "1", "--format", "json", "--answers", "xn--zz--.com"});
    EXPECT_THAT(result.Out, HasSubstr("\"answers\": \"Not sent to any WHOIS server: A label of the name is no "
                                      "valid A-label (\\\"xn--\\\").\", \"ace\": \"\"}"));
    EXPECT_EQ(Registry.ConnectionCount(), 3);
}

TEST_F(CheckCommandTest, PipesInPlaceOfFilesAreRefusedAtOnce)
{
    const std::string fifo = Dir.File("pipe");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string config = Config();
    // `timeout` turns a hang into a failure instead of a stuck test.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"check", "--config", fifo, "a.com"},
          std::vector<std::string>{"check", "--config", config, "--project", fifo},
          std::vector<std::string>{"export", fifo, "--csv"},
          std::vector<std::string>{"whois", "--config", fifo, "a.com"}}) {
        std::vector<std::string> all = {"/usr/bin/timeout", "20", QUARROW_CLI_PATH};
        all.insert(all.end(), args.begin(), args.end());
        const TProcessResult result = RunProcess(all);
        EXPECT_EQ(result.ExitStatus, 2) << testing::PrintToString(args);
        EXPECT_THAT(result.Err, HasSubstr("\"" + fifo + "\": It is not a regular file."));
    }
    EXPECT_EQ(Registry.ConnectionCount(), 0);
}

} // namespace

namespace {

// --proxy replaces the configured proxy (here a dead one) by the ones given; a malformed address
// is refused before anything is asked, with the address in the message.
TEST_F(CheckCommandTest, ProxyOptionsReplaceTheConfiguredProxiesAndBadOnesAreRefused)
{
    TMicrosocksServer first;
    TMicrosocksServer second("quarrow", "s3cret");
    ASSERT_TRUE(first.Started()) << first.Failure();
    ASSERT_TRUE(second.Started()) << second.Failure();
    TReservedPort dead;
    for (const std::string name : {"p1.com", "p2.com", "p3.com"})
        Registry.SetAnswer(name, "No match for \"" + name + "\".\r\n");
    const std::string config =
        Config("\n[Proxy]\nUseProxy=1\nSOCKS=0\nServer=127.0.0.1\nPort=" + std::to_string(dead.Port()) + "\n");
    const TProcessResult result =
        Check({"--config", config, "--pause", "5", "--answers", "--format", "json", "--proxy",
               "socks5://127.0.0.1:" + std::to_string(first.Port()), "--proxy",
               "socks5://quarrow:s3cret@127.0.0.1:" + std::to_string(second.Port()), "p1.com", "p2.com", "p3.com"});
    ASSERT_EQ(result.ExitStatus, 0) << result.Err << result.Out;
    EXPECT_THAT(result.Out, Not(HasSubstr("RESULT ERROR")));
    EXPECT_THAT(result.Err, HasSubstr("3 free"));
    EXPECT_THAT(result.Out, HasSubstr("Asked through socks5://127.0.0.1:" + std::to_string(first.Port())));
    EXPECT_THAT(result.Out, HasSubstr("Asked through socks5://quarrow@127.0.0.1:" + std::to_string(second.Port())));
    EXPECT_THAT(result.Out, Not(HasSubstr("s3cret")));
    EXPECT_EQ(Registry.ConnectionCount(), 3);

    for (const std::string bad : {"http://127.0.0.1:1080", "socks5://127.0.0.1", "socks4://u@127.0.0.1:1x"}) {
        const TProcessResult refused = Check({"--config", config, "--proxy", bad, "p1.com"});
        EXPECT_EQ(refused.ExitStatus, 2) << bad;
        EXPECT_THAT(refused.Err, StartsWith("quarrow-cli: check: --proxy: proxy \"" + bad + "\""));
        EXPECT_EQ(refused.Err.find('\n'), refused.Err.size() - 1) << refused.Err;
    }
    // Whatever is wrong with an address, its password is not echoed.
    for (const std::string bad : {"socks5://alice:S3cr3t@127.0.0.64", "socks5://alice:S3cr3t@127.0.0.64:1080/x",
                                  "socks4://alice:S3cr3t@127.0.0.64:1080", "socks5://alice:S3%cr3t@127.0.0.64:1080"}) {
        const TProcessResult refused = Check({"--config", config, "--proxy", bad, "p1.com"});
        EXPECT_EQ(refused.ExitStatus, 2) << bad;
        EXPECT_THAT(refused.Err, StartsWith("quarrow-cli: check: --proxy: proxy \"socks"));
        EXPECT_THAT(refused.Err, HasSubstr("alice:***@127.0.0.64"));
        EXPECT_THAT(refused.Err, Not(HasSubstr("S3")));
    }
    EXPECT_EQ(Registry.ConnectionCount(), 3);
}

} // namespace
