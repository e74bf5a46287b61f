#include "engine/ProxyRouter.h"

#include "settings/ProxyUrl.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// The router's choice and rests, driven by a clock the test sets and lanes whose turn it names.
namespace {

TProxySettings Proxy(const std::string& url)
{
    std::string error;
    return ParseProxyUrl(url, error).value();
}

struct TRouterRig
{
    std::uint64_t Now = 1000;
    TProxyRouter Router{[this] { return Now; }};
    // When each proxy's lane takes a row; the same for all unless set.
    std::map<std::size_t, std::uint64_t> FreeAt;

    explicit TRouterRig(std::size_t proxies)
    {
        std::vector<TProxySettings> pool;
        pool.push_back(TProxySettings{}); // a direct connection
        for (std::size_t i = 1; i < proxies; ++i)
            pool.push_back(Proxy("socks5://user:secret@127.0.0.1:" + std::to_string(1080 + i)));
        Router.Load(pool);
    }
    std::optional<std::size_t> Choose(TRowId row)
    {
        return Router.Choose(row, [this](std::size_t proxy) { return FreeAt.count(proxy) ? FreeAt[proxy] : Now; });
    }
};

TEST(ProxyRouterTest, ThePoolOfOneAndNoPool)
{
    TProxyRouter none(nullptr);
    EXPECT_EQ(none.Count(), 0u);
    EXPECT_EQ(none.Proxy(0), nullptr);
    EXPECT_FALSE(none.Pooled());

    TRouterRig one(1);
    EXPECT_FALSE(one.Router.Pooled());
    // Without a pool no lane is even asked: every row takes the one way out, failed or not.
    one.Router.Failed(7, 0, "refused");
    EXPECT_EQ(one.Router.Choose(7,
                                [](std::size_t) -> std::uint64_t {
                                    ADD_FAILURE() << "asked a lane";
                                    return 0;
                                }),
              0u);
    // A proxy out of range reads as the first.
    EXPECT_EQ(one.Router.Proxy(5), one.Router.Proxy(0));
}

TEST(ProxyRouterTest, TheLaneThatFreesFirstWinsAndEqualOnesTakeTurns)
{
    TRouterRig rig(3);
    rig.FreeAt = {{0, 5000}, {1, 3000}, {2, 4000}};
    EXPECT_EQ(rig.Choose(1), 1u);
    EXPECT_EQ(rig.Choose(2), 1u);
    rig.FreeAt.clear();
    std::vector<std::size_t> turns;
    for (TRowId row = 10; row < 16; ++row)
        turns.push_back(rig.Choose(row).value());
    // After proxy 1's last win the turn starts at 2.
    EXPECT_EQ(turns, (std::vector<std::size_t>{2, 0, 1, 2, 0, 1}));
}

TEST(ProxyRouterTest, AProxyThatFailedForARowIsNotChosenForItAgain)
{
    TRouterRig rig(3);
    rig.Router.Failed(1, 0, "connection refused");
    rig.Router.Failed(1, 2, "timed out");
    rig.FreeAt = {{1, 999999}};
    EXPECT_EQ(rig.Choose(1), 1u);
    // Other rows may still take the failed proxies.
    EXPECT_EQ(rig.Choose(2), 2u);
    rig.Router.Failed(1, 1, "refused");
    EXPECT_EQ(rig.Choose(1), std::nullopt);
    // A new check of the row starts afresh.
    rig.Router.Forget(1);
    EXPECT_TRUE(rig.Choose(1).has_value());
}

TEST(ProxyRouterTest, ARestDoublesWithEachFailureUpToTheLastAndASuccessShortensTheNext)
{
    TRouterRig rig(2);
    std::vector<std::uint64_t> rests;
    for (int failure = 0; failure < 7; ++failure) {
        rig.Router.Failed(static_cast<TRowId>(failure), 1, "refused");
        rests.push_back(rig.Router.RestsUntil(1) - rig.Now);
        rig.Now += 1;
    }
    EXPECT_EQ(rests, (std::vector<std::uint64_t>{10000, 20000, 40000, 80000, 160000, 160000, 160000}));
    EXPECT_EQ(rig.Router.RestsUntil(0), 0u);
    EXPECT_EQ(rig.Router.RestsUntil(9), 0u);

    rig.Router.GotThrough(100, 1);
    rig.Router.Failed(101, 1, "refused");
    EXPECT_EQ(rig.Router.RestsUntil(1), rig.Now + TProxyRouter::FirstRestMs);
    // A pool of the same size keeps its rests; another size starts without.
    rig.Router.Load({TProxySettings{}, Proxy("socks5://127.0.0.1:9")});
    EXPECT_EQ(rig.Router.RestsUntil(1), rig.Now + TProxyRouter::FirstRestMs);
    rig.Router.Load({TProxySettings{}});
    EXPECT_EQ(rig.Router.RestsUntil(0), 0u);
}

TEST(ProxyRouterTest, TheTrailNamesEachWayWithoutItsPasswordAndGoesWithItsRow)
{
    TRouterRig rig(3);
    rig.Router.Failed(4, 1, "the proxy refused the host");
    rig.Router.Note(4, "No proxy got through for this name.");
    rig.Router.GotThrough(5, 0);
    rig.Router.GotThrough(4, 2);
    EXPECT_EQ(rig.Router.TakeTrail(4), "Asked through socks5://user@127.0.0.1:1081: the proxy refused the host\r\n"
                                       "No proxy got through for this name.\r\n"
                                       "Asked through socks5://user@127.0.0.1:1082\r\n");
    EXPECT_EQ(rig.Router.TakeTrail(4), "");
    EXPECT_EQ(rig.Router.TakeTrail(5), "Asked directly\r\n");
    // The row may take the proxy that failed for it again once its trail was taken.
    rig.FreeAt = {{0, 9000}, {2, 9000}};
    EXPECT_EQ(rig.Choose(4), 1u);
}

} // namespace
