// The components' settings files through the real components: one bad or missing entry of a shipped
// file is reported (file, key, value) and costs only itself; the rest of the file is used.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "components/ads/AdMediation.h"
#include "components/gameservices/GameServices.h"
#include "components/rating/RatePopup.h"
#include "components/rating/StoreLinks.h"
#include "components/store/Store.h"
#include "engine/core/Engine.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using sd::ads::AdKind;
using sd::ads::AdMediation;

// Reads a shipped settings file byte for byte; binary mode leaves its line ends alone, so that a
// multi-line text in the table can match. A file that cannot be opened gives an empty string,
// which shows up in the test as a `from` text that is not found.
std::string shipped(const std::string& file) {
    std::ifstream in(fs::path(SD_SOURCE_DIR) / "content/config" / file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// One edit of one shipped file and what must come of it. Only the first occurrence of `from` is
// replaced, so it has to be long enough to hit the intended entry, and `line` is compared whole,
// not as a part of a longer line.
struct Case {
    const char* what;
    const char* file;     // under content/config/
    const char* from;     // the shipped text changed...
    const char* to;       // ...into this
    const char* line;     // the log line after "<component>: <file path>: "
    const char* component;
    // Runs on an engine that already has the edited content directory. The log is looked at after
    // this returns, so what the component reports while it starts is counted.
    std::function<void(sd::Engine&)> rest;  // starts the component and checks what it used
};

// Initialises the mediation before handing it out, so that the ads cases look at the lists as they
// are after start-up. The reference is to the engine's own service and must not be kept longer
// than the engine.
AdMediation& ads(sd::Engine& e) {
    auto& m = e.service<AdMediation>();
    m.initialise();
    return m;
}

// Gives the names in list order, one for each place. An entry without a network still takes its
// place, with an empty name, so the result shows gaps instead of closing them.
std::vector<std::string> networks(AdMediation& m, AdKind kind) {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < m.listSize(kind); ++i) names.push_back(m.entry(kind, i)->name());
    return names;
}

// The order counts, as vectors are compared element by element. The interstitial and rewarded
// lists are both held against it; index 1 is the entry whose readiness the first case misspells.
const std::vector<std::string> kFive = {"AdMob", "Vantor", "IronSource", "Facebook", "AppLovin"};

TEST(SettingsFiles, OneBadEntryIsReportedAndTheRestUsed) {
    // Where a `from` text runs over two lines, its line break and indentation are part of the
    // match: reformatting the shipped file makes the case stop at the search below.
    const Case cases[] = {
        {"a readiness misspelt", "ads.json", R"({ "network": "Vantor", "ready": "always" })",
         R"({ "network": "Vantor", "ready": "Always" })",
         R"(field 'interstitial[1].ready': value "Always": expects "always", "never" or a number, 0 or more; the default is kept)",
         "ads",
         [](sd::Engine& e) {
             AdMediation& m = ads(e);
             // A bad readiness costs only that field: the network stays in the list at its old
             // place. The other two lists are checked as well, since the edit must not reach
             // beyond interstitial[1].
             EXPECT_EQ(networks(m, AdKind::Interstitial), kFive);
             EXPECT_TRUE(m.entry(AdKind::Interstitial, 1)->IsInterstitialAvailable()) << "the default: always ready";
             EXPECT_EQ(networks(m, AdKind::Banner), (std::vector<std::string>{"AdMob", "AppLovin", "IronSource"}));
             EXPECT_EQ(networks(m, AdKind::Rewarded), kFive);
         }},
        {"an ad network without its name", "ads.json", R"({ "network": "AdMob", "ready": "always" },
    { "network": "AppLovin")",
         R"({ "ready": "always" },
    { "network": "AppLovin")",
         "field 'banner[0].network': missing: this place in the list never has an ad; the default is kept", "ads",
         [](sd::Engine& e) {
             AdMediation& m = ads(e);
             // The placements address the list by place: the networks after the bad entry keep theirs.
             EXPECT_EQ(networks(m, AdKind::Banner), (std::vector<std::string>{"", "AppLovin", "IronSource"}));
             // The edited entry still says "always", but without a network there is nothing to
             // show, so the readiness must not make this place look available.
             EXPECT_FALSE(m.entry(AdKind::Banner, 0)->IsBannerAvailable());
             EXPECT_EQ(networks(m, AdKind::Interstitial), kFive);
         }},
        {"two of the three other games", "settings.json", R"(",
      "https://play.google.com/store/apps/details?id=com.tessel.citytaxi")",
         R"(")", "field 'links.otherGames[2]': missing; skipped", "settings",
         [](sd::Engine& e) {
             // The replacement is a lone quote: it closes the string before the removed one, so
             // the list stays valid JSON with two elements, and the case tests a short list, not a
             // broken file.
             auto& links = e.service<sd::rating::StoreLinks>();
             EXPECT_EQ(links.otherGame(0), "https://play.google.com/store/apps/details?id=com.tessel.monstertruck");
             EXPECT_EQ(links.otherGame(1), "https://play.google.com/store/apps/details?id=com.tessel.bikestunts");
             // A place without a link answers with an empty string, and the two links before it
             // keep their indexes.
             EXPECT_EQ(links.otherGame(2), "");
             EXPECT_FALSE(links.storePage().empty());
             EXPECT_FALSE(links.developerPage().empty());
         }},
        {"four other games", "settings.json", R"(com.tessel.citytaxi")", R"(com.tessel.citytaxi", "https://example.com/fourth")",
         R"(field 'links.otherGames[3]': value "https://example.com/fourth": beyond the 3 elements the list holds; ignored)",
         "settings",
         [](sd::Engine& e) {
             // The edit closes the third link and adds a fourth after it. The surplus one is
             // reported and dropped while the three that fit stay; asking for index 3 gives an
             // empty string, not an error.
             auto& links = e.service<sd::rating::StoreLinks>();
             EXPECT_EQ(links.otherGame(2), "https://play.google.com/store/apps/details?id=com.tessel.citytaxi");
             EXPECT_EQ(links.otherGame(3), "");
         }},
        {"a link that is no web address", "settings.json", "https://play.google.com/store/apps/developer",
         "ftp://play.google.com/store/apps/developer",
         R"(field 'links.developerPage': value "ftp://play.google.com/store/apps/developer?id=Tessel+Games": expects a web address (http:// or https://); skipped)",
         "settings",
         [](sd::Engine& e) {
             // Only the front of the address is replaced, so the reported value also carries the
             // part that follows it in the shipped file. A refused link reads as empty, and its
             // neighbours are unaffected.
             auto& links = e.service<sd::rating::StoreLinks>();
             EXPECT_EQ(links.developerPage(), "");
             EXPECT_FALSE(links.storePage().empty());
             EXPECT_FALSE(links.otherGame(2).empty());
         }},
        {"a negative coin pack", "store.json", R"("value": 500)", R"("value": -500)",
         "field 'products[2].value': value -500: expects an integer from 0 to 1000000000; the default is kept", "store",
         [](sd::Engine& e) {
             auto& store = e.service<sd::comp::Store>();
             // The lookup returns a pointer that is null for an unknown product, so it is asserted
             // before the value is read. The product itself must survive: only its value falls
             // back, from the refused -500 to the default 0.
             ASSERT_NE(store.product("coins500"), nullptr);
             EXPECT_EQ(store.product("coins500")->value, 0);
             ASSERT_NE(store.product("coins2000"), nullptr);
             EXPECT_EQ(store.product("coins2000")->value, 2000);
             EXPECT_NE(store.product("unlockcars"), nullptr);
         }},
        {"a product without its price", "store.json", R"("title": "No ads", "price": "$0.99",)", R"("title": "No ads",)",
         "field 'products[1].price': missing; skipped", "store",
         [](sd::Engine& e) {
             // A price has no default to fall back on, unlike the value in the case before, so
             // here the whole product goes and its lookup gives null. The other three must still
             // be there.
             auto& store = e.service<sd::comp::Store>();
             EXPECT_EQ(store.product("noads"), nullptr);
             EXPECT_NE(store.product("unlockcars"), nullptr);
             EXPECT_NE(store.product("coins500"), nullptr);
             EXPECT_NE(store.product("coins2000"), nullptr);
         }},
        {"an achievement without its id", "gameservices.json", R"("id": "achievement_level_five", )", "",
         "field 'achievements[1].id': missing; skipped", "game services",
         [](sd::Engine& e) {
             const auto& config = e.service<sd::comp::GameServices>().config();
             // Three achievements less the skipped one leave two, and the list closes up:
             // "AllCarsUnlocked" moves from index 2 to index 1. The ad lists differ here, as they
             // keep an empty place. The size is asserted first because the next lines index into
             // the list.
             ASSERT_EQ(config.achievements.size(), 2u);
             EXPECT_EQ(config.achievements[0].name, "Level1");
             EXPECT_EQ(config.achievements[1].name, "AllCarsUnlocked");
             EXPECT_EQ(config.leaderboards.size(), 1u);
             EXPECT_EQ(config.player, "You");
         }},
        {"a count in words", "rating.json", R"("minLaunches": 3)", R"("minLaunches": "three")",
         R"(field 'minLaunches': value "three": expects an integer from 0 to 1000000, got a string; the default is kept)",
         "rating",
         [](sd::Engine& e) {
             // The default is 3, the same number as in the shipped file, so it is the log line
             // that shows the text was refused. The hours and the title show that reading went on
             // after the fault.
             const auto& config = e.service<sd::rating::RatePopup>().config();
             EXPECT_EQ(config.minLaunches, 3);
             EXPECT_EQ(config.minHours, 24);
             EXPECT_EQ(config.title, "Enjoying Stunt Drive?");
         }},
        {"an unknown setting", "rating.json", R"("minHours": 24,)", R"("minHours": 48, "maxHours": 72,)",
         "field 'maxHours': value 72: unknown field; ignored", "rating",
         [](sd::Engine& e) {
             // The edit changes a known field along with adding the unknown one: 48 instead of the
             // shipped 24 proves that the file was read and that the neighbour of the ignored
             // field took effect.
             const auto& config = e.service<sd::rating::RatePopup>().config();
             EXPECT_EQ(config.minHours, 48);
             EXPECT_EQ(config.never, "No, thanks");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh directory for each case, so no edit carries over to the next. It is declared
        // before the engine and therefore removed after the engine is gone.
        sd::test::TempDir content("stuntdrive-settings");
        std::string text = shipped(c.file);
        const std::size_t at = text.find(c.from);
        // Stops the test when the shipped file no longer contains the text; without this the
        // replacement would start at npos and throw, with no hint of which case is out of date.
        ASSERT_NE(at, std::string::npos) << "the shipped " << c.file << " has no " << c.from;
        text.replace(at, std::string(c.from).size(), c.to);
        const fs::path file = content.path() / "config" / c.file;
        // An output stream creates the file but not its directory, so `config` has to exist first.
        fs::create_directories(file.parent_path());
        // The stream is a temporary and closes at the end of this statement, so the whole text is
        // on disk before the engine is built.
        std::ofstream(file, std::ios::binary) << text;

        sd::EngineOptions options;
        options.contentDir = content.path();
        sd::Engine e(options);
        c.rest(e);
        // The path is built from the same directory the engine gets as its content directory,
        // since the expected line holds the path exactly as the component prints it.
        const std::string line = std::string("warning: ") + c.component + ": " + file.string() + ": " + c.line;
        // Exactly once: a missing report fails, and so does one that is repeated. The lambda that
        // gathers the log is evaluated only when the check fails.
        EXPECT_EQ(e.log().count(line), 1u) << "expected: " << line << "\nlog:\n"
                                           << [&] {
                                                  std::string all;
                                                  for (const std::string& l : e.log().lines()) all += l + "\n";
                                                  return all;
                                              }();
    }
}

}  // namespace
