// The ad component's configuration: the shipped file, the readiness forms and bad data.
#include <gtest/gtest.h>

#include "components/ads/AdMediation.h"
#include "components/ads/AdsConfig.h"
#include "engine/core/Engine.h"

namespace {

using namespace sd::ads;

// Vector equality checks both length and order, so adding, removing or reordering a network in the
// shipped config must be matched here.
TEST(AdsConfig, ShippedFileListsTheNetworksInSlotOrder) {
    sd::Engine e;
    AdsConfig c;
    const sd::comp::SettingsReport report = loadAdsConfig(e.contentDir() / "config/ads.json", c);
    ASSERT_TRUE(report.readable());
    // A readable report can still carry fault lines, as the bad-data cases below show, so the list
    // has to be empty as well.
    EXPECT_EQ(report.lines(), std::vector<std::string>{});
    // Reduces the entries to their names, which leaves their readiness settings free to change
    // without failing this test.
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

// Each fault is one line naming the file, the key path and the value; the rest of the file is read.
TEST(AdsConfig, BadDataNamesTheFieldAndKeepsTheRest) {
    struct Case {
        const char* text;
        const char* line;
        std::size_t interstitials;  // networks read from the file's two good interstitial entries
    };
    // Spliced in after each faulty field, so reading these two entries proves that parsing went on
    // past the fault.
    const std::string good = R"("interstitial": [{"network": "AdMob"}, {"network": "Vantor", "ready": 5}])";
    // The malformed text is 13 characters long, so its error is reported at column 14, one past
    // the end.
    const Case cases[] = {
        {"[1]", "ads.json: expects a JSON object, got an array", 0},
        {"{\"debug\": tru", "ads.json: malformed JSON at line 1, column 14: syntax error while parsing value - invalid literal; last read: '\"debug\": tru'", 0},
        {"{\"debug\": 1, @}",
         "ads.json: field 'debug': value 1: expects true or false, got an integer; the default is kept", 2},
        {"{\"banner\": {}, @}", "ads.json: field 'banner': value {}: expects an array, got an object; the default is kept", 2},
        {"{\"rewarded\": [{\"network\": \"A\", \"ready\": -1}], @}",
         "ads.json: field 'rewarded[0].ready': value -1: expects \"always\", \"never\" or a number, 0 or more; the default is kept", 2},
        {"{\"rewarded\": [{\"network\": \"A\", \"ready\": \"soon\"}], @}",
         "ads.json: field 'rewarded[0].ready': value \"soon\": expects \"always\", \"never\" or a number, 0 or more; the default is kept", 2},
        {"{\"banner\": [{\"ready\": \"always\"}], @}", "ads.json: field 'banner[0].network': missing: this place in the list never has an ad; the default is kept", 2},
        {"{\"banner\": [{\"network\": \"A\", \"id\": 3}], @}", "ads.json: field 'banner[0].id': value 3: unknown field; ignored", 2},
        {"{\"video\": [], @}", "ads.json: field 'video': value []: unknown field; ignored", 2},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        // The first two cases have no '@' and are parsed exactly as written.
        if (auto at = text.find('@'); at != std::string::npos) text.replace(at, 1, good);
        SCOPED_TRACE(text);
        AdsConfig out;
        const sd::comp::SettingsReport report = parseAdsConfig(text, "ads.json", out);
        // The whole list is compared, so an extra line, such as a complaint about the good
        // entries, fails too.
        EXPECT_EQ(report.lines(), std::vector<std::string>{c.line});
        // A count of 0 marks the texts that cannot be read as an object at all; a single bad field
        // leaves the report readable.
        EXPECT_EQ(report.readable(), c.interstitials > 0);
        // Has to stop the test on a mismatch, because index 1 is read below.
        ASSERT_EQ(out.interstitial.size(), c.interstitials);
        if (c.interstitials == 0) continue;
        EXPECT_EQ(out.interstitial[1].network, "Vantor");
        EXPECT_EQ(out.interstitial[1].readyAfter, 5);
    }
}

TEST(AdsConfig, ReadyAfterSecondsCountsFromTheComponentStart) {
    sd::Engine e;
    // Six seconds is longer than the 5-second wait, so a count taken from the engine's start would
    // make the ad available at once and fail the first check below.
    for (int i = 0; i < 60; ++i) e.frame(0.1f);  // the component starts six seconds into the run
    AdsConfig c;
    ASSERT_EQ(parseAdsConfig(R"({"interstitial": [{"network": "AdMob", "ready": 5}]})", "ads.json", c).lines(),
              std::vector<std::string>{});
    auto& m = e.service<AdMediation>();
    m.initialise(c);
    AdNetwork* admob = m.entry(AdKind::Interstitial, 0);
    ASSERT_NE(admob, nullptr);
    // 49 frames of 0.1 s make 4.9 s, just short of 5. The two frames after the check bring it to
    // 5.1 s, so float rounding at exactly 5 s cannot decide the result.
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
    // A missing file still counts as initialised; the empty list and the log line are what show
    // that it was absent.
    EXPECT_TRUE(m.initialised());
    EXPECT_EQ(m.listSize(AdKind::Interstitial), 0u);
    EXPECT_TRUE(e.log().contains("no ad networks configured"));
}

}  // namespace
