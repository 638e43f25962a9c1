// The ad placements: which network each operation shows, the remove-ads test, the rewarded credit,
// the close callback and the single instance.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "components/ads/AdMediation.h"
#include "components/common/ToastStack.h"
#include "components/notifications/LocalNotifications.h"
#include "engine/core/Engine.h"
#include "engine/ui/UiLayout.h"
#include "engine/ui/UiNavigation.h"
#include "game/foundation/PrefKeys.h"
#include "game/foundation/SceneNames.h"
#include "game/services/AdsManager.h"
#include "tests/support/TempDir.h"

namespace {

using sd::ads::AdKind;
using sd::ads::AdMediation;
using game::AdsManager;

// Each test sets up an engine with chosen ad networks ready, calls AdsManager's operations and
// reads the result back from the journal, the prefs, the log, the toasts or the laid-out
// interface. AdsWorld does the set-up for most of them: it fills the mediation's lists, loads a
// scene with one AdsManager and steps a frame. A full-screen ad then stays up until the test
// answers it through AdMediation. What the manager does with that answer, such as the credit or
// the debug text, comes in a later frame, so tests step the engine before looking for it.
const char* const kInterstitials[] = {"AdMob", "Vantor", "IronSource", "Facebook", "AppLovin"};
// The position in these lists matters, because placements ask for a network by index. The
// short-list test shows it: ShowFacebook_Applovin misses interstitial entry 3 and
// ShowBannerIronSource misses banner entry 2, which are the places those names hold here.
// Reordering either list would change which network a placement shows.
const char* const kBanners[] = {"AdMob", "AppLovin", "IronSource"};

// An engine with the ad component set up from code (networks ready as `ready` says: "interstitial
// AdMob", "banner AppLovin", "rewarded IronSource"...) and one AdsManager.
struct AdsWorld {
    // Networks not named in `ready` are still listed, but as never ready, so the indices stay the
    // same whatever a test asks for.
    explicit AdsWorld(const std::set<std::string>& ready, bool debug = false) {
        sd::ads::AdsConfig c;
        c.debug = debug;
        // The lookup key is the kind's name, a space and the network, so "interstitial AdMob"
        // readies AdMob for interstitials and leaves its banner and rewarded entries never ready.
        // A misspelt string in `ready` raises no error; it just matches nothing.
        auto entry = [&](AdKind k, const char* n) {
            const bool on = ready.count(std::string(sd::ads::adKindName(k)) + " " + n) > 0;
            return sd::ads::NetworkEntry{n, on ? sd::ads::kReadyAlways : sd::ads::kReadyNever};
        };
        for (const char* n : kInterstitials) c.interstitial.push_back(entry(AdKind::Interstitial, n));
        // Rewarded videos use the same five names in the same order as the interstitials, which is
        // why AdMob wins over Vantor in the rewarded rows of the table.
        for (const char* n : kInterstitials) c.rewarded.push_back(entry(AdKind::Rewarded, n));
        for (const char* n : kBanners) c.banner.push_back(entry(AdKind::Banner, n));
        // The lists are in place before the scene creates the AdsManager, so nothing it does on
        // waking can meet an empty configuration.
        engine.service<AdMediation>().initialise(c);
        // An EXPECT and not an ASSERT, since the fatal macros return from the function and cannot
        // be used in a constructor. A scene that fails to load is recorded, and the test goes on.
        EXPECT_TRUE(engine.loadSceneText(R"({"scene": "T", "objects": [
            {"id": "ads", "name": "AdsManager", "behaviours": [{"class": "AdsManager"}]}]})"));
        engine.frame(1.0f / 60);
        // Whatever loading and the first frame wrote is dropped, so shown() reports just what the
        // test itself causes.
        engine.journal().clear();
    }
    // Instance is static and not tied to this engine, so the helper is meant for one living world
    // at a time, after its scene has loaded.
    AdsManager& ads() { return *AdsManager::Instance; }
    AdMediation& mediation() { return engine.service<AdMediation>(); }
    // The ad lines of the journal.
    std::vector<std::string> shown() {
        std::vector<std::string> out;
        // rfind with position 0 can match only at the start, so this is a prefix test: "ad banner
        // AdMob" is kept, while a line with "ad " further in is not.
        for (const std::string& l : engine.journal().entries())
            if (l.rfind("ad ", 0) == 0) out.push_back(l);
        return out;
    }
    // Tests rely on a new engine starting without an earlier one's prefs: in the table, rows with
    // no remove-ads flag follow rows that set it to 1 and still expect an ad.
    sd::Engine engine;
};

TEST(AdsManager, EachPlacementShowsTheFirstReadyNetworkOfItsOwnOrder) {
    struct Case {
        const char* operation;
        std::set<std::string> ready;
        const char* removeAds;  // null: absent
        const char* shows;      // the journal line, or "" for nothing
    };
    // With every interstitial ready, only the placement's own order can decide, so these rows pin
    // down its first choice.
    const std::set<std::string> allInterstitials = {"interstitial AdMob", "interstitial Vantor", "interstitial IronSource",
                                                    "interstitial Facebook", "interstitial AppLovin"};
    // Rows with only foreign networks ready prove that a placement does not fall back outside its
    // own list: ShowAdmob_Vantor shows nothing although IronSource, Facebook and AppLovin are all
    // ready.
    const Case cases[] = {
        {"ShowAdmob_Vantor", {"interstitial AdMob", "interstitial Vantor"}, nullptr, "ad interstitial AdMob"},
        {"ShowAdmob_Vantor", {"interstitial Vantor"}, nullptr, "ad interstitial Vantor"},
        {"ShowAdmob_Vantor", {"interstitial IronSource", "interstitial Facebook", "interstitial AppLovin"}, nullptr, ""},
        {"ShowVantor_Admob", {"interstitial AdMob", "interstitial Vantor"}, nullptr, "ad interstitial Vantor"},
        {"ShowVantor_Admob", {"interstitial AdMob"}, nullptr, "ad interstitial AdMob"},
        {"ShowIron_Applovin", {"interstitial AdMob", "interstitial AppLovin"}, nullptr, "ad interstitial AppLovin"},
        {"ShowIron_Applovin", allInterstitials, nullptr, "ad interstitial IronSource"},
        {"ShowFacebook_Applovin", {"interstitial AppLovin"}, nullptr, "ad interstitial AppLovin"},
        {"ShowFacebook_Applovin", {"interstitial AdMob"}, nullptr, ""},
        {"ShowFacebook_Applovin", allInterstitials, nullptr, "ad interstitial Facebook"},
        {"ShowApplovin_Admob", {"interstitial AdMob", "interstitial Vantor"}, nullptr, "ad interstitial AdMob"},
        {"AdmobInterstitial", {"interstitial Vantor"}, nullptr, ""},
        {"VantorInterstitial", allInterstitials, nullptr, "ad interstitial Vantor"},
        {"IronSourceInterstitial", allInterstitials, nullptr, "ad interstitial IronSource"},
        {"FacebookInterstitial", allInterstitials, nullptr, "ad interstitial Facebook"},
        {"ApplovinInterstitial", {"interstitial AppLovin"}, nullptr, "ad interstitial AppLovin"},
        {"ShowInterstitial", {"interstitial Facebook", "interstitial AppLovin"}, nullptr, "ad interstitial Facebook"},
        // The remove-ads flag: absent or 0 allows ads, anything else stops interstitials and banners.
        {"ShowAdmob_Vantor", allInterstitials, "0", "ad interstitial AdMob"},
        {"ShowAdmob_Vantor", allInterstitials, "1", ""},
        {"ShowInterstitial", allInterstitials, "1", ""},
        {"ShowBannerAdmob", {"banner AdMob"}, nullptr, "ad banner AdMob"},
        {"ShowBannerAdmob", {"banner AppLovin"}, nullptr, ""},
        {"ShowBannerApplovin", {"banner AppLovin"}, nullptr, "ad banner AppLovin"},
        {"ShowBannerIronSource", {"banner IronSource"}, nullptr, "ad banner IronSource"},
        {"ShowBannerAdmob", {"banner AdMob"}, "1", ""},
        // Rewarded videos ignore the remove-ads flag and try the five slots in order.
        {"ShowRewardedVideo", {"rewarded IronSource", "rewarded AppLovin"}, nullptr, "ad rewarded IronSource"},
        {"ShowRewardedVideo", {"rewarded AdMob", "rewarded Vantor"}, "1", "ad rewarded AdMob"},
        {"ShowRewardedVideo", {"interstitial AdMob", "banner AdMob"}, nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.operation) + " removeAds=" + (c.removeAds ? c.removeAds : "absent"));
        // Each row needs its own world, because an ad left up by one row would block the
        // full-screen ad of the next.
        AdsWorld w(c.ready);
        // A null leaves the key unset, which is a different case from storing 0; both must allow
        // ads.
        if (c.removeAds) w.engine.prefs().setInt(game::keys::RemoveAds, std::stoi(c.removeAds));
        std::string error;
        // Calling by name lets the table hold operations as text. A name the registry does not
        // know fails here with its error, and so cannot pass as "nothing shown".
        ASSERT_TRUE(w.engine.registry().call(w.ads(), c.operation, nullptr, error)) << error;
        // The first character tells an empty string from a journal line. Comparing whole vectors
        // also fails if a second ad was shown beside the expected one.
        const std::vector<std::string> want = *c.shows ? std::vector<std::string>{c.shows} : std::vector<std::string>{};
        EXPECT_EQ(w.shown(), want);
    }
}

// NoAds and RemoveAds are separate keys, and only RemoveAds holds ads back. Merging them would
// change what this test fixes.
TEST(AdsManager, NoAdsPurchaseFlagDoesNotStopAds) {
    AdsWorld w({"interstitial AdMob"});
    w.engine.prefs().setInt(game::keys::NoAds, 1);
    w.ads().ShowAdmob_Vantor();
    EXPECT_EQ(w.shown(), std::vector<std::string>{"ad interstitial AdMob"});
}

TEST(AdsManager, RewardedVideoCreditsOneHundredOnceForAFullViewOnly) {
    AdsWorld w({"rewarded AdMob"});
    auto& p = w.engine.prefs();
    p.setInt(game::keys::TotalEarning, 30);
    struct Step {
        bool watch;
        int after;
    };
    std::size_t told = 0;  // "+100 coins" toasts, each with the coins' sound
    // Starting from 30, a full view gives 130, an early close leaves 130, and a second full view
    // gives 230, so a credit is neither lost after a refusal nor paid twice.
    for (const Step& s : {Step{true, 130}, Step{false, 130}, Step{true, 230}}) {
        w.ads().ShowRewardedVideo();
        ASSERT_EQ(w.mediation().screen(), AdMediation::Screen::Rewarded);
        const int before = p.getInt(game::keys::TotalEarning);
        ASSERT_TRUE(s.watch ? w.mediation().watchToEnd() : w.mediation().closeEarly());
        EXPECT_EQ(p.getInt(game::keys::TotalEarning), before) << "the callback comes in a later frame";
        // Several frames rather than one, so that a callback firing again in a following frame
        // would show as a second credit.
        for (int i = 0; i < 5; ++i) w.engine.frame(1.0f / 60);
        EXPECT_EQ(p.getInt(game::keys::TotalEarning), s.after);
        // The bool adds 1 for a full view and 0 for an early close, so `told` runs 1, 1, 2.
        told += s.watch;
        const auto& toasts = w.engine.service<sd::comp::ToastStack>().shown();
        // The count is cumulative: the first toast must still be listed at the last step, which
        // holds because only 15 frames, a quarter of a second, pass in the whole test.
        EXPECT_EQ(std::size_t(std::count(toasts.begin(), toasts.end(), "+100 coins")), told);
        const auto& lines = w.engine.journal().entries();
        EXPECT_EQ(std::size_t(std::count(lines.begin(), lines.end(), "sound sounds/coins.wav")), told);
    }
}

// The game waits behind a full-screen ad, whichever way it ends; a banner does not stop it.
TEST(AdsManager, TheGameIsSuspendedWhileAFullScreenAdIsUp) {
    struct Case {
        const char* show;
        // A member pointer to the call that ends the ad, so one loop body covers each way out. The
        // rewarded video appears three times because it can be watched, closed early or simply
        // closed.
        bool (AdMediation::*answer)();
    } cases[] = {
        {"ShowAdmob_Vantor", &AdMediation::close},
        {"ShowRewardedVideo", &AdMediation::watchToEnd},
        {"ShowRewardedVideo", &AdMediation::closeEarly},
        {"ShowRewardedVideo", &AdMediation::close},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.show);
        AdsWorld w({"interstitial AdMob", "rewarded AdMob", "banner AdMob"});
        // The banner goes up first, so the suspension seen later can come only from the
        // full-screen ad.
        w.ads().ShowBannerAdmob();
        EXPECT_FALSE(w.engine.suspended());
        std::string error;
        ASSERT_TRUE(w.engine.registry().call(w.ads(), c.show, nullptr, error)) << error;
        EXPECT_TRUE(w.engine.suspended());
        // Thirty frames would add half a second to a running clock. The comparison is exact, so
        // even one frame leaking into game time fails.
        const double gameTime = w.engine.time().timeExact();
        for (int i = 0; i < 30; ++i) w.engine.frame(1.0f / 60);
        EXPECT_EQ(w.engine.time().timeExact(), gameTime);
        ASSERT_TRUE((w.mediation().*c.answer)());
        EXPECT_FALSE(w.engine.suspended());
        EXPECT_FALSE(w.engine.audio().held());
    }
}

// The refused calls are dropped, not queued: three requests leave one journal line, and after the
// close it takes a new call to bring the count to 2. The second close returns false because no ad
// is up any more.
TEST(AdsManager, FullScreenAdBlocksAnotherUntilClosed) {
    AdsWorld w({"interstitial AdMob", "rewarded AdMob"});
    w.ads().ShowAdmob_Vantor();
    w.ads().ShowAdmob_Vantor();
    w.ads().ShowRewardedVideo();
    EXPECT_EQ(w.shown().size(), 1u);
    EXPECT_FALSE(w.mediation().watchToEnd()) << "an interstitial has no watch-to-end";
    ASSERT_TRUE(w.mediation().close());
    EXPECT_FALSE(w.mediation().close());
    w.ads().ShowAdmob_Vantor();
    EXPECT_EQ(w.shown().size(), 2u);
}

// An ad shown while the next scene loads stays over that scene's interface, which is made after it:
// drawn on top, and the only thing a click or the keys reach until it closes.
TEST(AdsManager, AnAdStaysAboveTheInterfaceOfTheSceneLoadedUnderIt) {
    AdsWorld w({"interstitial AdMob"});
    w.ads().ShowAdmob_Vantor();
    // The button stretches over its whole parent, so the point (400, 300) used below would hit it
    // if the ad were not in the way.
    ASSERT_TRUE(w.engine.loadSceneText(R"({"scene": "Next", "objects": [
        {"id": "ok", "name": "Info OK", "rect": {"stretch": true}, "button": {"label": "OK"}}]})"));
    w.engine.frame(1.0f / 60);
    sd::SceneObject* ok = w.engine.findByName("Info OK");
    ASSERT_NE(ok, nullptr);
    const std::vector<sd::UiElement> drawn = sd::layoutUi(w.engine, sd::uiCanvasOf(w.engine));
    ASSERT_FALSE(drawn.empty());
    // The layout list is in drawing order, so its last element is the one on top.
    EXPECT_NE(drawn.back().object, ok) << "the scene's button is drawn over the ad";
    EXPECT_NE(sd::uiTargetAt(w.engine, sd::Vec2(400, 300)), ok) << "a click reaches the scene through the ad";
    for (const sd::UiElement& e : sd::UiKeyNavigator::reachable(w.engine))
        EXPECT_NE(e.object, ok) << "the keys reach the scene through the ad";
    ASSERT_TRUE(w.mediation().close());
    w.engine.frame(1.0f / 60);
    // The same point reaches the button once the ad is gone, which shows that the earlier miss was
    // the ad's doing and not a badly placed button.
    EXPECT_EQ(sd::uiTargetAt(w.engine, sd::Vec2(400, 300)), ok);
}

// A full-screen ad covers the banner: it is drawn over it, and a click on the banner's strip reaches
// the ad until it closes; the banner is still there afterwards.
TEST(AdsManager, AFullScreenAdCoversTheBanner) {
    // Both kinds of full-screen ad are tried, as each is shown by its own operation.
    for (const bool rewarded : {false, true}) {
        SCOPED_TRACE(rewarded ? "rewarded video" : "interstitial");
        AdsWorld w({"banner AdMob", "interstitial AdMob", "rewarded AdMob"});
        w.ads().ShowBannerAdmob();
        if (rewarded) w.ads().ShowRewardedVideo();
        else w.ads().ShowAdmob_Vantor();
        sd::SceneObject* banner = w.engine.findByName("Ad Banner");
        sd::SceneObject* overlay = w.engine.findByName("Ad Overlay");
        ASSERT_TRUE(banner && banner->activeInHierarchy() && overlay && overlay->activeInHierarchy());
        const std::vector<sd::UiElement> drawn = sd::layoutUi(w.engine, sd::uiCanvasOf(w.engine));
        // Gives an object's place in the drawing order. One that is not drawn gets drawn.size(),
        // so a missing banner cannot pass as lying below the ad.
        auto order = [&](const sd::SceneObject* o) {
            return std::find_if(drawn.begin(), drawn.end(), [&](const sd::UiElement& e) { return e.object == o; }) - drawn.begin();
        };
        EXPECT_LT(order(banner), order(overlay)) << "the banner is drawn over the ad";
        // A point 20 units short of the canvas's full height, inside the banner's strip; it is
        // taken from the canvas so that it follows its size.
        const sd::Vec2 onTheStrip(400, sd::uiCanvasOf(w.engine).y - 20);
        EXPECT_EQ(sd::uiTargetAt(w.engine, onTheStrip), overlay);
        ASSERT_TRUE(w.mediation().close());
        w.engine.frame(1.0f / 60);
        EXPECT_TRUE(banner->activeInHierarchy());
        EXPECT_NE(sd::uiTargetAt(w.engine, onTheStrip), overlay);
    }
}

TEST(AdsManager, ClosedInterstitialWritesItsDebugTextOnlyWithTheSwitchOn) {
    // The trailing space is part of the text, and both the log count and the on-screen search
    // compare the whole line.
    const std::string line = "Interstitial closed from: Vantor -> Resume Game ";
    for (bool debug : {false, true}) {
        SCOPED_TRACE(debug ? "debug on" : "debug off");
        AdsWorld w({"interstitial Vantor"}, debug);
        // Start-up messages are removed, since the switched-off case later demands a completely
        // empty log.
        w.engine.log().clear();
        w.ads().ShowVantor_Admob();
        ASSERT_TRUE(w.mediation().close());
        // Nothing is written during close() itself, even with the switch on; the text belongs to
        // the callback that comes with a later frame.
        EXPECT_EQ(w.engine.log().count(line), 0u);
        w.engine.frame(1.0f / 60);
        w.engine.frame(1.0f / 60);
        const auto& lines = w.mediation().debugLines();
        const bool onScreen = std::find(lines.begin(), lines.end(), line) != lines.end();
        EXPECT_EQ(w.engine.log().count(line), debug ? 1u : 0u);
        EXPECT_EQ(onScreen, debug);
        sd::SceneObject* text = w.engine.findByName("Ads Debug Text");
        // The text object exists in both modes, and the switch only decides whether it is active.
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->activeInHierarchy(), debug);
        // The streamed front() is evaluated only when the check fails, that is, when there is at
        // least one line, so it never reads an empty list.
        if (!debug) { EXPECT_TRUE(w.engine.log().lines().empty()) << w.engine.log().lines().front(); }
    }
}

TEST(AdsManager, ShortListIsAWarningNotACrash) {
    sd::Engine e;
    sd::ads::AdsConfig c;
    // One interstitial at index 0 and nothing else: Facebook's index 3 and the IronSource banner's
    // index 2 both lie past the end, and the rewarded list is empty.
    c.interstitial.push_back({"AdMob", sd::ads::kReadyNever});
    e.service<AdMediation>().initialise(c);
    ASSERT_TRUE(e.loadSceneText(R"({"scene": "T", "objects": [{"name": "AdsManager", "behaviours": [{"class": "AdsManager"}]}]})"));
    AdsManager::Instance->ShowFacebook_Applovin();
    AdsManager::Instance->ShowRewardedVideo();
    AdsManager::Instance->ShowBannerIronSource();
    EXPECT_TRUE(e.log().contains("the interstitial list has no entry 3"));
    EXPECT_TRUE(e.log().contains("the banner list has no entry 2"));
}

// Every return to the menu brings a new AdsManager: it goes at once, the first one stays, and one
// reminder stays pending.
TEST(AdsManager, ReturningToTheMenuKeepsOneInstanceAndOneReminder) {
    // Declared before the engine, so it is destroyed after it and the data directory lasts as long
    // as the engine may use it.
    sd::test::TempDir data;
    sd::EngineOptions o;
    o.dataDir = data.path();
    sd::Engine e(o);
    ASSERT_TRUE(e.start(game::scenes::MainMenu));
    e.frame(1.0f / 60);
    AdsManager* first = AdsManager::Instance.get();
    ASSERT_NE(first, nullptr);
    // Being persistent is what carries the first manager through the scene loads below.
    EXPECT_TRUE(first->object().persistent());
    auto& notes = e.service<sd::notifications::LocalNotifications>();
    // Three visits, because a leftover instance or reminder would pile up with each: the counts
    // must stay at 1 and not grow to 4.
    for (int visit = 0; visit < 3; ++visit) {
        e.scenes().load(game::scenes::MainMenu);
        e.frame(1.0f / 60);
        e.frame(1.0f / 60);
        EXPECT_EQ(AdsManager::Instance.get(), first);
        EXPECT_EQ(e.findBehaviours(AdsManager::kClassName).size(), 1u);
        EXPECT_EQ(notes.pending().size(), 1u);
    }
    EXPECT_EQ(notes.channels().size(), 1u) << "the channel is registered once per run";
    // The reminder is due exactly one day ahead, 24 * 3600 = 86400 seconds from the service's own
    // clock, even after the repeated visits.
    EXPECT_EQ(notes.pending().front().due - notes.now(), 24 * 3600);
}

}  // namespace
