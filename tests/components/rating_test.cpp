// The rate pop-up component: display conditions, its three answers, and the store links.
#include <gtest/gtest.h>

#include "components/rating/RatePopup.h"
#include "components/rating/StoreLinks.h"
#include "engine/core/Engine.h"
#include "engine/ui/Ui.h"

namespace {

using sd::rating::RatePopup;
constexpr std::int64_t kNow = 1'800'000'000;

TEST(RatePopup, ShowsOnlyWhenEveryConditionHolds) {
    struct Case {
        const char* name;
        // launchesBefore is the count stored by earlier runs. This run adds one, so 2 becomes 3
        // and just meets the minimum, while 1 becomes 2 and misses it. Each failing row misses a
        // single condition.
        int launchesBefore, events, hoursAgo, never;
        bool shows;
    };
    // Configuration: 3 launches (this run counts one), 2 custom events, 24 hours.
    const Case cases[] = {
        {"all met", 2, 2, 25, 0, true},
        {"too few launches", 1, 2, 25, 0, false},
        {"too few events", 2, 1, 25, 0, false},
        {"too soon", 2, 2, 23, 0, false},
        {"never again", 5, 5, 100, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sd::Engine e;
        // The preferences have to be in place before the pop-up is made, because it counts this
        // launch when it is created.
        auto& p = e.prefs();
        p.setInt(sd::rating::kLaunchesKey, c.launchesBefore);
        p.setInt(sd::rating::kCustomEventsKey, c.events);
        // The first launch is stored as text in seconds. 25 hours ago is kNow - 90000, past the
        // 86400 needed; 23 hours is 82800 and too soon.
        p.setString(sd::rating::kFirstLaunchKey, std::to_string(kNow - c.hoursAgo * 3600));
        p.setInt(sd::rating::kNeverKey, c.never);
        sd::rating::RatingConfig config;
        config.minLaunches = 3;
        config.minCustomEvents = 2;
        config.minHours = 24;
        // Made directly and not as an engine service, so that the test can pass its own
        // conditions.
        RatePopup popup(e, config);
        popup.setStartClock(kNow);
        popup.ShowRatePopup();
        EXPECT_EQ(popup.showing(), c.shows);
        // The journal line belongs to a pop-up that really appeared; a refused request leaves
        // none.
        EXPECT_EQ(e.journal().contains("rate-popup"), c.shows);
    }
}

TEST(RatePopup, FirstLaunchIsRecordedAndCustomEventsCount) {
    sd::Engine e;
    auto& popup = e.service<RatePopup>();
    // Creating the service is enough to count the launch and note its time; no call is needed.
    EXPECT_EQ(e.prefs().getInt(sd::rating::kLaunchesKey), 1);
    EXPECT_FALSE(e.prefs().getString(sd::rating::kFirstLaunchKey).empty());
    popup.IncreaseCustomEvents();
    popup.IncreaseCustomEvents();
    EXPECT_EQ(e.prefs().getInt(sd::rating::kCustomEventsKey), 2);
    popup.ShowRatePopup();
    EXPECT_FALSE(popup.showing()) << "the shipped conditions are not met on a first launch";
}

TEST(RatePopup, ThreeAnswers) {
    struct Case {
        sd::rating::RateChoice choice;
        bool opensStore;
        int never;
        // Later sets the count back to 0, so the player is asked again after a fresh run of
        // launches. The other two answers leave it at 1 and set the never flag.
        int launchesAfter;
    };
    using sd::rating::RateChoice;
    for (const Case& c : {Case{RateChoice::Rate, true, 1, 1}, Case{RateChoice::Later, false, 0, 0},
                          Case{RateChoice::Never, false, 1, 1}}) {
        SCOPED_TRACE(int(c.choice));
        sd::Engine e;
        sd::rating::RatingConfig config;
        // A fresh engine has counted one launch, this one, so the pop-up may appear straight away.
        config.minLaunches = 1;
        config.minHours = 0;
        RatePopup popup(e, config);
        popup.ShowRatePopup();
        ASSERT_TRUE(popup.showing());
        popup.choose(c.choice);
        EXPECT_FALSE(popup.showing());
        // The pop-up is hidden, not destroyed: its object can still be found.
        EXPECT_FALSE(e.findByName("Rate Popup")->activeInHierarchy());
        EXPECT_EQ(e.journal().contains("url " + e.service<sd::rating::StoreLinks>().storePage()), c.opensStore);
        EXPECT_EQ(e.prefs().getInt(sd::rating::kNeverKey), c.never);
        EXPECT_EQ(e.prefs().getInt(sd::rating::kLaunchesKey), c.launchesAfter);
        popup.ShowRatePopup();
        EXPECT_FALSE(popup.showing()) << "at most once per run";
    }
}

TEST(RatePopup, ButtonPressReachesTheComponent) {
    sd::Engine e;
    e.prefs().setInt(sd::rating::kLaunchesKey, 100);
    // A first launch at second 0 lies so far back that the waiting time is long over. With 100
    // launches this satisfies the shipped conditions too.
    e.prefs().setString(sd::rating::kFirstLaunchKey, "0");
    auto& popup = e.service<RatePopup>();
    popup.ShowRatePopup();
    ASSERT_TRUE(popup.showing());
    // Goes through the scene button and not choose(), so it also tests that the button is wired to
    // the right answer.
    ASSERT_TRUE(sd::pressButton(e, *e.find("Rate Popup Never")));
    EXPECT_FALSE(popup.showing());
    EXPECT_EQ(e.prefs().getInt(sd::rating::kNeverKey), 1);
}

TEST(StoreLinks, OnlyWebAddressesAreAccepted) {
    sd::Engine e;
    auto& links = e.service<sd::rating::StoreLinks>();
    ASSERT_FALSE(links.storePage().empty()) << "the shipped settings have a store page";
    // The raw string needs its own delimiter, json, because the text contains a bracket followed
    // by a quote, which would end a plain one.
    links.parse(R"json({"links": {"storePage": "javascript:alert(1)", "developerPage": "https://example.com/dev",
                 "otherGames": ["file:///etc/passwd", "http://example.com/b", "https://x.y/z; rm -rf ~"]}})json",
                "test settings");
    // A refused address leaves the field empty; the shipped store page doesn't come back in its
    // place.
    EXPECT_EQ(links.storePage(), "");
    EXPECT_EQ(links.developerPage(), "https://example.com/dev");
    // Refused entries keep their place in the list, so the good address is still number 1 and
    // doesn't move up to 0.
    EXPECT_EQ(links.otherGame(0), "");
    EXPECT_EQ(links.otherGame(1), "http://example.com/b");
    EXPECT_EQ(links.otherGame(2), "") << "an address with blanks is refused";
    // An index past the end gives an empty text, the same as a refused entry.
    EXPECT_EQ(links.otherGame(3), "");
    EXPECT_TRUE(e.log().contains("test settings: field 'links.storePage': value \"javascript:alert(1)\": expects a web "
                                 "address (http:// or https://); skipped"));
    EXPECT_TRUE(e.log().contains("field 'links.otherGames[0]': value \"file:///etc/passwd\": expects a web address"));
    // Opening an empty address reports false and writes nothing, so the journal below has a single
    // line.
    EXPECT_FALSE(links.open(links.storePage()));
    EXPECT_TRUE(links.open(links.developerPage()));
    EXPECT_EQ(e.journal().entries(), std::vector<std::string>{"url https://example.com/dev"});
}

}  // namespace
