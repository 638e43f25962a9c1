// Game time, real time and the timed sequences that wait on them.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Engine.h"

namespace {

// Starts sequences on request and notes when their steps ran (in real seconds).
class Waiter : public sd::Behaviour {
    SD_BEHAVIOUR(Waiter)
public:
    std::vector<std::string> fired;
    int pings = 0;
    void Ping() { ++pings; }
    // invoke() finds a method by the text given here, so a method left out of this list can't be
    // called by name.
    static void methods(sd::Methods<Waiter>& m) { m.add("Ping", &Waiter::Ping); }
    void waitFor(sd::Clock clock, float seconds, const std::string& name) {
        // The step holds a plain pointer to this Waiter, so it relies on the engine dropping the
        // steps of a destroyed object, which a test below checks.
        after(clock, seconds, [this, name] { fired.push_back(name); }, name);
    }
};
SD_REGISTER_BEHAVIOUR(Waiter);

constexpr float kFrame = 1.0f / 60.0f;

void run(sd::Engine& e, float seconds, float frame = kFrame) {
    // Adding 0.5 before the cut to int rounds to the nearest whole frame, so a quotient just under
    // 60 still gives 60. A run of 0.99 s is 59.4 frames and becomes 59.
    const int frames = int(seconds / frame + 0.5f);
    for (int i = 0; i < frames; ++i) e.frame(frame);
}

TEST(Time, ClocksAdvanceByTheFrameTimeScaledForGameTime) {
    sd::Engine e;
    EXPECT_EQ(e.time().timeScale(), 1.0f);
    run(e, 1.0f);
    EXPECT_NEAR(e.time().time(), 1.0, 1e-4);
    // Game time has reached 1 s by now. The next 120 frames add 2 s to real time only, which gives
    // 1 and 3 below.
    e.time().setTimeScale(0);
    run(e, 2.0f);
    EXPECT_NEAR(e.time().time(), 1.0, 1e-4) << "game time is frozen at time scale 0";
    EXPECT_NEAR(e.time().realtimeSinceStartup(), 3.0, 1e-4);
    EXPECT_EQ(e.time().deltaTime(), 0.0f);
    EXPECT_NEAR(e.time().unscaledDeltaTime(), kFrame, 1e-7);
    // The change of scale is still the last entry after 120 frames, so plain frames write nothing
    // to the journal.
    EXPECT_EQ(e.journal().entries().back(), "timescale 0");
}

TEST(Sequences, GameAndRealTimeWaitsAtTimeScaleZero) {
    struct Case {
        sd::Clock clock;
        float wait;
        float timeScale;
        float runFor;
        bool fires;
    };
    // At 60 frames a second a wait of 1 s is due on frame 60; a run of 0.95 s stops at frame 57
    // and must not fire it.
    const Case cases[] = {
        {sd::Clock::Game, 1.0f, 1.0f, 1.0f, true},
        {sd::Clock::Game, 1.0f, 1.0f, 0.95f, false},
        {sd::Clock::Game, 1.0f, 0.0f, 5.0f, false},  // frozen with the game
        {sd::Clock::Real, 1.0f, 0.0f, 1.0f, true},   // real time runs on while paused
        {sd::Clock::Real, 1.0f, 0.0f, 0.95f, false},
        {sd::Clock::Game, 0.0f, 1.0f, kFrame, true},  // a zero wait runs in the next pass
    };
    for (const Case& c : cases) {
        // A new engine for each case starts both clocks afresh, so no time or pending step carries
        // over.
        sd::Engine e;
        auto& w = *e.createObject("W").add<Waiter>();
        e.time().setTimeScale(c.timeScale);
        w.waitFor(c.clock, c.wait, "done");
        run(e, c.runFor);
        EXPECT_EQ(!w.fired.empty(), c.fires) << "clock " << int(c.clock) << " wait " << c.wait << " scale "
                                             << c.timeScale << " run " << c.runFor;
    }
}

TEST(Sequences, AWaitOfThreeAndAHalfSecondsFiresOnItsFrameNotBefore) {
    sd::Engine e;
    auto& w = *e.createObject("W").add<Waiter>();
    w.waitFor(sd::Clock::Game, 3.5f, "splash");
    // This runs 209 frames, one short of the due frame; the single frame() below is number 210.
    run(e, 3.5f - kFrame);
    EXPECT_TRUE(w.fired.empty());
    e.frame(kFrame);
    EXPECT_EQ(w.fired, std::vector<std::string>{"splash"}) << "due at exactly 210 frames of 1/60 s";
}

TEST(Sequences, StepsRunInDueOrderAndAStepsOwnSequenceWaitsForALaterPass) {
    sd::Engine e;
    auto& w = *e.createObject("W").add<Waiter>();
    // Scheduled out of order on purpose: "first" is due at frame 15, "second" and "chain" both at
    // frame 30. Steps due at the same time run in the order they were scheduled.
    w.waitFor(sd::Clock::Game, 0.5f, "second");
    w.waitFor(sd::Clock::Real, 0.25f, "first");
    w.after(sd::Clock::Game, 0.5f, [&w] {
        w.fired.push_back("chain");
        // A zero wait is due at once, but it must not join the pass that is running, or a step
        // that reschedules itself could keep one frame busy forever.
        w.waitFor(sd::Clock::Game, 0.0f, "chained");
    });
    run(e, 0.5f);
    EXPECT_EQ(w.fired, (std::vector<std::string>{"first", "second", "chain"}));
    e.frame(kFrame);
    EXPECT_EQ(w.fired.back(), "chained");
}

TEST(Sequences, InvokeCallsARegisteredMethodByNameAfterGameTime) {
    sd::Engine e;
    auto& w = *e.createObject("W").add<Waiter>();
    w.invoke("Ping", 1.0f);
    w.invoke("NoSuchMethod", 0.5f);
    // 59 frames: past the 0.5 s of the unknown name, but one short of the 60 that Ping needs.
    run(e, 0.99f);
    EXPECT_EQ(w.pings, 0);
    EXPECT_TRUE(e.log().contains("NoSuchMethod")) << "an unknown method is a log line, not a crash";
    // Three more frames make 62, which takes game time past 1 s.
    run(e, 0.05f);
    EXPECT_EQ(w.pings, 1);
}

TEST(Sequences, AStepWhoseObjectWasDestroyedDoesNothingAndCancelWorks) {
    sd::Engine e;
    // Both steps set the same flag, so the test fails if either the destroyed object's step or the
    // cancelled one runs.
    bool ran = false;
    sd::SceneObject& doomed = e.createObject("Doomed");
    doomed.add<Waiter>()->after(sd::Clock::Game, 0.1f, [&] { ran = true; });
    auto& keeper = *e.createObject("Keeper").add<Waiter>();
    const sd::SequenceId id = keeper.after(sd::Clock::Game, 0.1f, [&] { ran = true; });
    keeper.cancel(id);
    e.destroy(doomed);
    // 30 frames, well past the sixth, where both steps would have been due.
    run(e, 0.5f);
    EXPECT_FALSE(ran);
}

TEST(Sequences, ASceneChangeEndsTheScenesSequencesButNotThoseOfSurvivors) {
    sd::Engine e;
    ASSERT_TRUE(e.loadSceneText(R"({"scene":"One","objects":[]})"));
    auto& local = *e.createObject("Local").add<Waiter>();
    sd::SceneObject& keeperObj = e.createObject("Keeper");
    e.keepAcrossScenes(keeperObj);
    auto& keeper = *keeperObj.add<Waiter>();
    local.waitFor(sd::Clock::Real, 1.0f, "local");
    keeper.waitFor(sd::Clock::Real, 1.0f, "keeper");
    // The plain reference `local` must not be used once its scene has ended; this handle can still
    // be tested then, as it turns false when its behaviour is gone.
    const sd::BehaviourRef<Waiter> localRef(&local);

    e.scenes().load("Two");  // no such file: the current scene keeps running
    e.frame(kFrame);
    EXPECT_EQ(e.scenes().currentName(), "One");
    EXPECT_TRUE(e.log().contains("cannot load scene 'Two'"));

    // Unlike scenes().load(), this changes the scene within the call, so the handle can be checked
    // with no frame in between.
    ASSERT_TRUE(e.loadSceneText(R"({"scene":"Two","objects":[]})"));
    EXPECT_FALSE(localRef) << "the scene's objects end with it";
    run(e, 2.0f);
    EXPECT_EQ(keeper.fired, std::vector<std::string>{"keeper"});
    // Zero shows that the local wait was removed with its scene and that the keeper's step left
    // the queue after running once.
    EXPECT_EQ(e.scheduler().pending(), 0u);
}

}  // namespace
