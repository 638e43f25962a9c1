// The delayed and immediate transitions, on a tiny pair of scenes with a probe controller.
#include <gtest/gtest.h>

#include <fstream>

#include "components/ads/AdMediation.h"
#include "engine/core/Engine.h"
#include "game/foundation/PrefKeys.h"
#include "game/foundation/SceneNames.h"
#include "game/foundation/Transitions.h"
#include "game/services/AdsManager.h"
#include "tests/support/TempDir.h"

namespace {

// A controller that leaves its scene the way the game's controllers do.
class TransitionProbe : public sd::Behaviour {
    SD_BEHAVIOUR(TransitionProbe)
public:
    // Named in describe() so that the scene's "#loading" entry can fill it; delayed() then hands
    // the same object on as the overlay.
    sd::ObjectRef loading;
    void describe(sd::Fields& f) override { f.field("loading", loading); }
};
SD_REGISTER_BEHAVIOUR(TransitionProbe);

// Opening a stream does not create folders, so the parent goes first. The temporary stream closes
// at the end of its statement, so the text is on disk before the engine reads it.
void writeFile(const std::filesystem::path& p, const std::string& text) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p) << text;
}

class Transitions : public ::testing::Test {
protected:
    // Builds the content, engine and probe from nothing. Tests that loop over cases call it again
    // for each one, so no time scale, preference or journal line carries over.
    void SetUp() override {
        engine_.reset();  // the ad placement slot is process-wide: the old engine's object goes first
        const auto scenes = content_.path() / "scenes";
        writeFile(scenes / "From.json", R"({"scene": "From", "objects": [
            {"id": "ads", "name": "AdsManager", "behaviours": [{"class": "AdsManager"}]},
            {"id": "ctl", "name": "Controller", "audio": {},
             "behaviours": [{"class": "TransitionProbe", "fields": {"loading": "#loading"}}]},
            {"id": "loading", "name": "Loading", "active": false}]})");
        writeFile(scenes / "To.json", R"({"scene": "To", "objects": []})");
        writeFile(scenes / "Game Over.json", R"({"scene": "Game Over", "objects": []})");
        sd::EngineOptions o;
        o.contentDir = content_.path();
        engine_ = std::make_unique<sd::Engine>(o);
        sd::ads::AdsConfig ads;
        // All five networks start ready. That lets the no-ad test switch off just AdMob and Vantor
        // and notice if the request went on to one of the other three.
        for (const char* n : {"AdMob", "Vantor", "IronSource", "Facebook", "AppLovin"})
            ads.interstitial.push_back({n, {}});
        engine_->service<sd::ads::AdMediation>().initialise(ads);
        ASSERT_TRUE(engine_->start("From"));
        engine_->frame(dt);
        probe_ = engine_->findBehaviour<TransitionProbe>();
        ASSERT_NE(probe_, nullptr);
        // Drops what starting the scene wrote, so the tests can read the journal from index 0.
        engine_->journal().clear();
    }
    void run(double seconds) {
        // Measured in real time, so it also ends while the time scale is 0. The small tolerance
        // keeps rounding in the summed frame times from adding a frame: 0.1 s is six frames, not
        // seven.
        const double end = engine_->time().realTimeExact() + seconds;
        while (engine_->time().realTimeExact() < end - 1e-7) engine_->frame(dt);
    }
    // The request most tests share; they vary the wait, the load kind or the optional steps. It
    // reads probe_, so SetUp() must have run.
    game::DelayedTransition delayed(float wait, game::SceneLoad load) {
        game::DelayedTransition t;
        t.click = {"sounds/click.wav"};
        t.interstitial = &game::AdsManager::ShowAdmob_Vantor;
        t.loading = probe_->loading;
        t.wait = wait;
        t.target = "To";
        t.load = load;
        t.sequence = "Wait";
        return t;
    }

    static constexpr float dt = 1.0f / 60;
    // Declared before engine_ and so destroyed after it: the content folder outlasts the engine
    // that was given its path.
    sd::test::TempDir content_;
    std::unique_ptr<sd::Engine> engine_;
    TransitionProbe* probe_ = nullptr;
};

TEST_F(Transitions, DelayedClicksAsksForTheAdShowsTheOverlayThenLoadsAfterTheWait) {
    struct Case {
        float wait;
        game::SceneLoad load;
        const char* journalLoad;
    };
    for (const Case& c : {Case{2, game::SceneLoad::Async, "load To async"}, Case{3, game::SceneLoad::Sync, "load To sync"}}) {
        SetUp();
        SCOPED_TRACE(c.journalLoad);
        game::startDelayedTransition(*probe_, delayed(c.wait, c.load));
        EXPECT_TRUE(probe_->loading->activeInHierarchy());
        const auto& j = engine_->journal().entries();
        ASSERT_GE(j.size(), 2u);
        EXPECT_EQ(j[0], "sound sounds/click.wav");
        EXPECT_EQ(j[1], "ad interstitial AdMob");
        // The checks sit on both sides of the wait: for 2 s they fall at 1.9 s and 2.1 s. The last
        // 0.1 s, about six frames, leaves room for the asynchronous load to swap scenes.
        run(c.wait - 0.1);
        EXPECT_EQ(engine_->scenes().currentName(), "From");
        EXPECT_LT(engine_->journal().find(c.journalLoad), 0);
        run(0.2);
        EXPECT_EQ(engine_->scenes().currentName(), "To");
        EXPECT_GE(engine_->journal().find(c.journalLoad), 0);
    }
}

TEST_F(Transitions, HandlerPressedWhilePausedSetsTheTimeScaleBackFirst) {
    for (bool reset : {true, false}) {
        SetUp();
        SCOPED_TRACE(reset ? "time scale reset" : "no reset");
        engine_->time().setTimeScale(0);
        auto t = delayed(2, game::SceneLoad::Async);
        t.resetTimeScale = reset;
        game::startDelayedTransition(*probe_, t);
        // Five seconds of real time is well past the 2 s wait, so staying in "From" shows a
        // stopped wait and not a short run.
        run(5);
        // Without the reset the game-time wait never ends while paused.
        EXPECT_EQ(engine_->scenes().currentName(), reset ? "To" : "From");
    }
}

TEST_F(Transitions, HandlerStepsRunInTheirPlaces) {
    auto t = delayed(2, game::SceneLoad::Async);
    // Both flags start true, so the checks also fail if a step is never called.
    bool overlayShownBefore = true;
    bool loadRequestedBefore = true;
    t.beforeOverlay = [&] { overlayShownBefore = probe_->loading->activeInHierarchy(); };
    t.beforeLoad = [&] { loadRequestedBefore = engine_->journal().contains("load To async"); };
    game::startDelayedTransition(*probe_, t);
    run(2.2);
    EXPECT_FALSE(overlayShownBefore);
    EXPECT_FALSE(loadRequestedBefore);
    EXPECT_EQ(engine_->scenes().currentName(), "To");
}

TEST_F(Transitions, WaitEndsWithItsScene) {
    game::startDelayedTransition(*probe_, delayed(2, game::SceneLoad::Async));
    engine_->scenes().load("Game Over");
    // Longer than the 2 s wait, so a wait that outlived its scene would have asked for "To" by
    // now.
    run(3);
    EXPECT_EQ(engine_->scenes().currentName(), "Game Over");
    EXPECT_LT(engine_->journal().find("load To async"), 0);
}

TEST_F(Transitions, NoAdReadyChangesNothingInTheTransition) {
    for (const char* n : {"AdMob", "Vantor"}) engine_->service<sd::ads::AdMediation>().setReady(sd::ads::AdKind::Interstitial, n, false);
    game::startDelayedTransition(*probe_, delayed(2, game::SceneLoad::Async));
    run(2.2);
    EXPECT_EQ(engine_->scenes().currentName(), "To");
    // Searching backwards from position 0 matches only at the start of the line. A plain find
    // would trip over "load To async", which has "ad " at index 2.
    for (const std::string& line : engine_->journal().entries()) EXPECT_EQ(line.rfind("ad ", 0), std::string::npos) << line;
}

TEST_F(Transitions, ImmediateWritesTheOutcomeKeysThenLoadsGameOver) {
    struct Case {
        const char* name;
        game::RunOutcome outcome;
        int earning, time;  // expected; the store held 7 and 9 before
    };
    // The rows differ in which keys they touch: level complete writes both, free roam complete
    // writes the earning but keeps the 9, and a skipped level leaves both the 7 and the 9.
    const Case cases[] = {
        {"level complete", game::levelCompleteOutcome(42), 150, 42},
        {"free roam complete", game::freeRoamCompleteOutcome(), 150, 9},
        {"crash", game::crashOutcome(), 0, 0},
        {"time up", game::timeUpOutcome(), 0, 0},
        {"level skipped", game::levelSkippedOutcome(), 7, 9},
    };
    for (const Case& c : cases) {
        SetUp();
        SCOPED_TRACE(c.name);
        auto& p = engine_->prefs();
        // 7 and 9 are values no outcome writes, so an untouched key can be told from a rewritten
        // one.
        p.setInt(game::keys::Earning, 7);
        p.setInt(game::keys::Time, 9);
        game::endRun(*probe_, c.outcome);
        EXPECT_EQ(p.getInt(game::keys::Earning), c.earning);
        EXPECT_EQ(p.getInt(game::keys::Time), c.time);
        EXPECT_EQ(p.getString(game::keys::GameOver), c.outcome.gameOver);
        // Comparing the whole list also rules out a click, an ad or a second load. The request is
        // in the journal before any frame runs; the scene is looked at one frame later.
        EXPECT_EQ(engine_->journal().entries(), std::vector<std::string>{"load Game Over sync"});
        engine_->frame(dt);
        EXPECT_EQ(engine_->scenes().currentName(), game::scenes::GameOverScene);
    }
}

}  // namespace
