#include "settings/EngineSettings.h"
#include "settings/IniFile.h"
#include "settings/ProxyPool.h"
#include "settings/ProxyUrl.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>

namespace {

TProxySettings Parsed(const std::string& url)
{
    std::string error;
    const std::optional<TProxySettings> proxy = ParseProxyUrl(url, error);
    EXPECT_TRUE(proxy) << url << ": " << error;
    return proxy.value_or(TProxySettings{});
}

std::string Refusal(const std::string& url)
{
    std::string error;
    EXPECT_FALSE(ParseProxyUrl(url, error)) << url;
    return error;
}

TEST(ProxyUrlTest, EachSchemeGivesItsSocksValueHostPortAndCredentials)
{
    const TProxySettings five = Parsed("socks5://alice:s3cret@127.0.0.2:1080");
    EXPECT_TRUE(five.UseProxy);
    EXPECT_EQ(five.SOCKS, 0);
    EXPECT_EQ(five.Server, "127.0.0.2");
    EXPECT_EQ(five.Port, "1080");
    EXPECT_EQ(five.User, "alice");
    EXPECT_EQ(five.Password, "s3cret");
    EXPECT_EQ(Parsed("SOCKS4A://proxy.test:9050/").SOCKS, 1);
    const TProxySettings four = Parsed("socks4://10.0.0.1:1");
    EXPECT_EQ(four.SOCKS, 2);
    EXPECT_EQ(four.Port, "1");
    EXPECT_TRUE(four.User.empty());
    // SOCKS 4 knows a user ID, but no password.
    EXPECT_EQ(Parsed("socks4://id7@10.0.0.1:1").User, "id7");
}

TEST(ProxyUrlTest, EscapedCredentialsSurviveTheRoundTripAndThePasswordStaysOutOfTheShownForm)
{
    TProxySettings proxy;
    proxy.UseProxy = true;
    proxy.SOCKS = 0;
    proxy.Server = "127.0.0.1";
    proxy.Port = "1081";
    proxy.User = "b@b:1";
    proxy.Password = "p:a@s%s/";
    const std::string stored = ProxyUrl(proxy, true);
    const TProxySettings back = Parsed(stored);
    EXPECT_EQ(back.User, proxy.User);
    EXPECT_EQ(back.Password, proxy.Password);
    EXPECT_EQ(back.Server, proxy.Server);
    EXPECT_EQ(back.Port, proxy.Port);
    const std::string shown = ProxyUrl(proxy, false);
    EXPECT_EQ(shown, "socks5://b%40b%3A1@127.0.0.1:1081");
    EXPECT_EQ(ProxyUrl(TProxySettings{}, false), "direct");
}

TEST(ProxyUrlTest, MalformedAddressesAreRefusedWithAMessageNamingThem)
{
    EXPECT_NE(Refusal("http://127.0.0.1:8080").find("\"http://127.0.0.1:8080\""), std::string::npos);
    EXPECT_NE(Refusal("socks5://127.0.0.1").find("port"), std::string::npos);
    EXPECT_NE(Refusal("socks5://127.0.0.1:0").find("port"), std::string::npos);
    EXPECT_NE(Refusal("socks5://127.0.0.1:65536").find("port"), std::string::npos);
    EXPECT_NE(Refusal("socks5://127.0.0.1:10x").find("port"), std::string::npos);
    EXPECT_NE(Refusal("socks5://:1080").find("no host"), std::string::npos);
    EXPECT_NE(Refusal("socks5://a:b@").find("no host"), std::string::npos);
    EXPECT_NE(Refusal("socks4://user:pw@127.0.0.1:1080").find("only SOCKS 5"), std::string::npos);
    EXPECT_NE(Refusal("socks5://:pw@127.0.0.1:1080").find("empty user"), std::string::npos);
    EXPECT_NE(Refusal("socks5://u%4:pw@127.0.0.1:1080").find("escape"), std::string::npos);
    EXPECT_NE(Refusal("socks5://u:p%zz@127.0.0.1:1080").find("escape"), std::string::npos);
    // SOCKS 5 carries at most 255 bytes of each; the refusal never shows the password.
    const std::string longPassword(256, 'p');
    const std::string tooLong = Refusal("socks5://u:" + longPassword + "@127.0.0.1:1080");
    EXPECT_NE(tooLong.find("socks5://u@127.0.0.1:1080: a user name or password may be at most 255 bytes"),
              std::string::npos)
        << tooLong;
    EXPECT_EQ(tooLong.find("ppp"), std::string::npos);
    EXPECT_NE(Refusal("socks5://" + std::string(256, 'u') + "@127.0.0.1:1080").find("255"), std::string::npos);
    EXPECT_EQ(Parsed("socks5://u:" + std::string(255, 'p') + "@127.0.0.1:1080").Password.size(), 255u);
    EXPECT_NE(Refusal("socks5://[::1:1080").find("brackets"), std::string::npos);
    EXPECT_NE(Refusal("socks5://[::1]").find("brackets"), std::string::npos);
    EXPECT_NE(Refusal("socks5://[host.test]:1080").find("brackets"), std::string::npos);
}

// Messages end up in terminals, logs and bug reports: whatever is wrong, the password is not shown.
TEST(ProxyUrlTest, ARefusalNeverShowsThePassword)
{
    for (const std::string bad :
         {"socks5://alice:S3cr3t@127.0.0.64", "socks5://alice:S3cr3t@127.0.0.64:1080/path",
          "socks5://alice:S3cr3t@127.0.0.64:1080#x", "socks5://alice:S3cr3t@127.0.0.64:1080?x",
          "socks4://alice:S3cr3t@127.0.0.64:1080", "socks5://alice:S3cr3t%4@127.0.0.64:1080",
          "socks5://alice:S3c@r3t@127.0.0.64:x", "http://alice:S3cr3t@127.0.0.64:1080", "alice:S3cr3t@127.0.0.64"}) {
        const std::string error = Refusal(bad);
        EXPECT_EQ(error.find("S3c"), std::string::npos) << error;
        EXPECT_NE(error.find("alice:***@127.0.0.64"), std::string::npos) << error;
    }
}

TEST(ProxyUrlTest, AnIPv6AddressIsReadAndRefusedForWhatItIs)
{
    EXPECT_NE(Refusal("socks5://u:p@[::1]:1080").find("\"socks5://u:***@[::1]:1080\": proxies are reached over IPv4"),
              std::string::npos);
    // Written back in brackets, so that its colons are not taken for the port's.
    TProxySettings six;
    six.UseProxy = true;
    six.Server = "::1";
    six.Port = "1080";
    EXPECT_EQ(ProxyUrl(six, false), "socks5://[::1]:1080");
    EXPECT_NE(ProxyProblem(six).find("over IPv4"), std::string::npos);
}

TEST(ProxyPoolTest, FurtherProxiesAreStoredInTheirOwnSectionAndFollowTheConnectionPagesProxy)
{
    TTempDir dir;
    const std::string path = dir.Path() + "/mvwhois.ini";
    TIniFile ini(path);
    ini.WriteBool("Proxy", "UseProxy", true);
    ini.WriteString("Proxy", "Server", "127.0.0.9");
    ::chmod(path.c_str(), 0600);
    SaveFurtherProxies(path, {Parsed("socks5://u:p@127.0.0.2:1080"), Parsed("socks4://127.0.0.3:1081"),
                              Parsed("socks4a://127.0.0.4:1082")});
    // A shorter list replaces the longer one, and the file stays owner-only.
    SaveFurtherProxies(path, {Parsed("socks5://u:p@127.0.0.2:1080"), Parsed("socks4://127.0.0.3:1081")});
    ini.WriteString("ProxyPool", "Proxy8", "socks5://alice:S3cr3t@127.0.0.64");
    ini.WriteString("ProxyPool", "Proxy9", "not a proxy");
    struct stat info
    {
    };
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    const TEngineSettings settings = LoadSettings(path);
    ASSERT_EQ(settings.FurtherProxies.size(), 2u);
    EXPECT_EQ(settings.FurtherProxies[0].Password, "p");
    EXPECT_EQ(settings.FurtherProxies[1].Server, "127.0.0.3");
    // The entries left out are named, each with its reason and without its password.
    ASSERT_EQ(settings.Problems.size(), 2u);
    EXPECT_EQ(
        settings.Problems[0].rfind("[ProxyPool] Proxy8 is left out: proxy \"socks5://alice:***@127.0.0.64\" needs a "
                                   "port",
                                   0),
        0u)
        << settings.Problems[0];
    EXPECT_EQ(settings.Problems[1].rfind("[ProxyPool] Proxy9 is left out: proxy \"not a proxy\" does not start", 0), 0u)
        << settings.Problems[1];
    const std::vector<TProxySettings> pool = ProxyPool(settings);
    ASSERT_EQ(pool.size(), 3u);
    EXPECT_EQ(pool[0].Server, "127.0.0.9");
    EXPECT_EQ(pool[2].SOCKS, 2);

    // A proxy listed again is one way out, whatever password the second entry gives.
    TEngineSettings twice = settings;
    twice.FurtherProxies.push_back(Parsed("socks5://u:other@127.0.0.2:1080"));
    twice.FurtherProxies.push_back(Parsed("socks4://127.0.0.9:1080"));
    twice.FurtherProxies.push_back(pool[0]);
    EXPECT_EQ(ProxyPool(twice).size(), 4u);

    SaveFurtherProxies(path, {});
    EXPECT_FALSE(ini.SectionExists("ProxyPool") && !ini.ReadSection("ProxyPool").empty());
    EXPECT_EQ(ProxyPool(LoadSettings(path)).size(), 1u);
}

} // namespace
