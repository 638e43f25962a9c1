// The game suspended behind a full-screen screen (an ad): its frames run only the services, the
// clocks of the game stand still, physics, sequences and scene changes wait, sound is held; resumed,
// it carries on exactly where it was. On a real engine, real Bullet, frames of a chosen length.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "tests/support/TempDir.h"

namespace {

// At this step 30 frames make half a second and 120 make two, which is how the tests below turn
// frame counts into seconds.
constexpr float kFrame = 1.0f / 60.0f;

// Counts its steps and notes which of its waits have come due.
class StepCounter : public sd::Behaviour {
    SD_BEHAVIOUR(StepCounter)
public:
    int starts = 0, updates = 0, fixed = 0, lates = 0;
    std::vector<std::string> fired;
    void start() override { ++starts; }
    void update() override { ++updates; }
    void fixedUpdate() override { ++fixed; }
    void lateUpdate() override { ++lates; }
    // Queues a callback on the chosen clock that appends the name to fired, so the order of the
    // entries is the order in which the waits came due. The callback captures this and writes to
    // the component, so it may only run while the component lives.
    void wait(sd::Clock clock, float seconds, const std::string& name) {
        after(clock, seconds, [this, name] { fired.push_back(name); }, name);
    }
};
SD_REGISTER_BEHAVIOUR(StepCounter);

// Counts the frames in which services ran, to prove that frames really passed while the counters
// of StepCounter stood still.
class TickCounter : public sd::EngineService {
public:
    explicit TickCounter(sd::Engine&) {}
    void tick(sd::Engine&) override { ++ticks; }
    int ticks = 0;
};

void frames(sd::Engine& e, int n) {
    for (int i = 0; i < n; ++i) e.frame(kFrame);
}

TEST(Suspension, OnlyTheServicesRunAndTheGameResumesWhereItWas) {
    sd::Engine e;
    auto& ticks = e.service<TickCounter>();
    StepCounter& probe = *e.createObject("Probe").add<StepCounter>();
    sd::SceneObject& ball = e.createObject("Ball");
    ball.addCollider().shape = sd::ColliderShape::Sphere;
    sd::RigidBody& body = ball.addRigidBody();
    // Without gravity the ball moves only along x at one unit a second, so its x reads as the
    // physics time: about 0.5 after 30 frames.
    body.useGravity = false;
    body.setVelocity({1, 0, 0});
    // Both waits last one second and have half of it left at the suspension. The two seconds
    // behind the screen would bring either due if its clock kept running.
    probe.wait(sd::Clock::Game, 1, "game");
    probe.wait(sd::Clock::Real, 1, "real");
    frames(e, 30);  // half a second
    const float x = ball.transform().position().x;
    ASSERT_NEAR(x, 0.5f, 0.03f);

    e.setSuspended(true);
    EXPECT_TRUE(e.audio().held());
    StepCounter& late = *e.createObject("Late").add<StepCounter>();
    // Taken after the suspension began, so that the checks below can ask for exact equality: not
    // one step may slip in.
    const int updates = probe.updates, fixedSteps = probe.fixed, lates = probe.lates;
    const double gameTime = e.time().timeExact(), awake = e.time().awakeRealTimeExact(), real = e.time().realTimeExact();
    const int ticksBefore = ticks.ticks;
    frames(e, 120);  // two seconds behind the screen
    EXPECT_EQ(probe.updates, updates);
    EXPECT_EQ(probe.fixed, fixedSteps);
    EXPECT_EQ(probe.lates, lates);
    EXPECT_EQ(late.starts, 0) << "a behaviour made meanwhile starts once the game resumes";
    EXPECT_TRUE(probe.fired.empty()) << "neither wait may come due behind the screen";
    EXPECT_EQ(ball.transform().position().x, x);
    EXPECT_EQ(e.time().timeExact(), gameTime);
    EXPECT_EQ(e.time().awakeRealTimeExact(), awake);
    // Plain real time keeps running while its awake counterpart stands still. The tolerance covers
    // the rounding of 120 summed float steps.
    EXPECT_NEAR(e.time().realTimeExact(), real + 2.0, 1e-6);
    EXPECT_EQ(e.time().deltaTime(), 0.0f);
    EXPECT_EQ(ticks.ticks, ticksBefore + 120) << "the services keep the screen going";
    e.audio().setPaused(false);  // the game's own pause lifting does not make it heard
    EXPECT_TRUE(e.audio().held());

    e.setSuspended(false);
    EXPECT_FALSE(e.audio().held());
    // 30 + 29 = 59 frames, about 0.983 s of running time, just short of the one second both waits
    // need.
    frames(e, 29);
    EXPECT_TRUE(probe.fired.empty()) << "the waits carry on from where they stood";
    EXPECT_EQ(late.starts, 1);
    // Now 61 frames, about 1.017 s: one frame more than the exact second, so rounding cannot
    // decide the result.
    frames(e, 2);
    EXPECT_EQ(probe.fired, (std::vector<std::string>{"game", "real"}));
    EXPECT_NEAR(ball.transform().position().x, 1.0f, 0.05f);
    EXPECT_NEAR(body.velocity().x, 1.0f, 1e-4f);
}

TEST(Suspension, TheGamesOwnPauseAndTheSuspensionHoldTheSoundApart) {
    // The expected held is paused or suspended. The steps share one engine and their order
    // matters: each starts from the state the last one left, so the pause is lifted during a
    // suspension (step 3) and set just before one ends (step 6).
    struct Step { bool paused, suspended, held; };
    sd::Engine e;
    for (const Step s : {Step{true, false, true}, Step{true, true, true}, Step{false, true, true},
                         Step{false, false, false}, Step{false, true, true}, Step{true, false, true}}) {
        e.audio().setPaused(s.paused);
        e.setSuspended(s.suspended);
        EXPECT_EQ(e.audio().held(), s.held) << "paused " << s.paused << ", suspended " << s.suspended;
        EXPECT_EQ(e.audio().paused(), s.paused);
    }
}

TEST(Suspension, ASceneChangeWaitsForTheResume) {
    sd::test::TempDir content;
    std::filesystem::create_directories(content.path() / "scenes");
    // The temporary stream closes at the end of this statement, so the scene is fully on disk
    // before an engine looks for it.
    std::ofstream(content.path() / "scenes" / "Next.json") << R"({"scene": "Next", "objects": []})";
    sd::EngineOptions options;
    options.contentDir = content.path();
    for (const bool async : {false, true}) {
        SCOPED_TRACE(async ? "async" : "sync");
        sd::Engine e(options);
        ASSERT_TRUE(e.loadSceneText(R"({"scene": "First", "objects": []})"));
        // The change is requested before the suspension, so it is already pending when the game
        // stops.
        if (async) e.scenes().loadAsync("Next");
        else e.scenes().load("Next");
        e.setSuspended(true);
        frames(e, 60);
        EXPECT_EQ(e.scenes().currentName(), "First");
        e.setSuspended(false);
        frames(e, 2);
        EXPECT_EQ(e.scenes().currentName(), "Next");
    }
}

}  // namespace
