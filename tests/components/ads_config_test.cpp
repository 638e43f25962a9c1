// The ad component's configuration: the shipped file, the readiness forms and bad data.
#include <gtest/gtest.h>

#include "components/ads/AdMediation.h"
#include "components/ads/AdsConfig.h"
#include "engine/core/Engine.h"

namespace {

using namespace sd::ads;

TEST(AdsConfig, ShippedFileListsTheNetworksInSlotOrder) {
    sd::Engine e;
    AdsConfig c;
    std::string error;
    ASSERT_TRUE(loadAdsConfig(e.contentDir() / "config/ads.json", c, error)) << error;
    auto names = [](const std::vector<NetworkEntry>& l) {
        std::vector<std::string> out;
        for (const auto& n : l) out.push_back(n.network);
        return out;
    };
    const std::vector<std::string> five = {"AdMob", "Vantor", "IronSource", "Facebook", "AppLovin"};
    EXPECT_EQ(names(c.interstitial), five);
    EXPECT_EQ(names(c.rewarded), five);
    EXPECT_EQ(names(c.banner), (std::vector<std::string>{"AdMob", "AppLovin", "IronSource"}));
}

TEST(AdsConfig, BadDataNamesTheField) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"[1]", "expects a JSON object"},
        {"{\"debug\": 1}", "debug: expects true or false"},
        {"{\"banner\": {}}", "banner: expects an array of networks"},
        {"{\"rewarded\": [{\"network\": \"A\", \"ready\": -1}]}", "rewarded[0].ready: expects"},
        {"{\"rewarded\": [{\"network\": \"A\", \"ready\": \"soon\"}]}", "rewarded[0].ready: expects"},
        {"{\"interstitial\": [{\"ready\": \"always\"}]}", "interstitial[0].network: missing"},
        {"{\"interstitial\": [{\"network\": \"A\", \"id\": 3}]}", "interstitial[0].id: unknown key"},
        {"{\"video\": []}", "video: unknown key"},
        {"{\"debug\": tru", "not valid JSON"},
    };
    for (const Case& c : cases) {
        AdsConfig out;
        std::string error;
        EXPECT_FALSE(parseAdsConfig(c.text, out, error)) << c.text;
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.text << " -> " << error;
    }
}

TEST(AdsConfig, ReadyAfterSecondsCountsFromTheComponentStart) {
    sd::Engine e;
    for (int i = 0; i < 60; ++i) e.frame(0.1f);  // the component starts six seconds into the run
    AdsConfig c;
    std::string error;
    ASSERT_TRUE(parseAdsConfig(R"({"interstitial": [{"network": "AdMob", "ready": 5}]})", c, error)) << error;
    auto& m = e.service<AdMediation>();
    m.initialise(c);
    AdNetwork* admob = m.entry(AdKind::Interstitial, 0);
    ASSERT_NE(admob, nullptr);
    for (int i = 0; i < 49; ++i) e.frame(0.1f);
    EXPECT_FALSE(admob->IsInterstitialAvailable());
    e.frame(0.1f);
    e.frame(0.1f);
    EXPECT_TRUE(admob->IsInterstitialAvailable());
}

TEST(AdsConfig, MissingFileLeavesNoNetworksAndALogLine) {
    sd::EngineOptions o;
    o.contentDir = "/nonexistent-content";
    sd::Engine e(o);
    auto& m = e.service<AdMediation>();
    m.initialise();
    EXPECT_TRUE(m.initialised());
    EXPECT_EQ(m.listSize(AdKind::Interstitial), 0u);
    EXPECT_TRUE(e.log().contains("no ad networks configured"));
}

}  // namespace
