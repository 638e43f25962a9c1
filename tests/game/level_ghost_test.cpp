// The ghost of a level's best run: see-through meshes only (no collider, body or behaviour), so the
// ghost crossing the finish writes nothing; the split against it at each checkpoint; the setting
// that turns it off.
#include <gtest/gtest.h>

#include <functional>

#include "components/replay/ReplayStore.h"
#include "components/settings/PlayerSettings.h"
#include "components/vehicle/AutopilotSwitch.h"
#include "engine/core/Engine.h"
#include "engine/render/RenderData.h"
#include "game/foundation/PrefKeys.h"
#include "game/level/HudCameraScript.h"

namespace {

constexpr float kFrame = 1.0f / 30.0f;

game::HudCameraScript& hud() { return *game::HudCameraScript::instance.get(); }

// Level 1 with vehicle 3, the info panel closed after `delay` frames, the autopilot driving.
void startLevel(sd::Engine& e, int delay) {
    e.prefs().setInt(game::keys::Vehicle, 3);
    e.prefs().setInt(game::keys::Level, 1);
    e.prefs().setString(game::keys::GameOver, "");
    if (e.scenes().currentName().empty()) {
        ASSERT_TRUE(e.start("GamePlay"));
    } else {
        e.scenes().load("GamePlay");
        e.frame(kFrame);
    }
    for (int i = 0; i < delay; ++i) e.frame(kFrame);
    hud().OnclickInfo();
    sd::vehicle::AutopilotSwitch::set(e, true);
}

void finishLevel(sd::Engine& e) {
    for (int i = 0; i < 20000 && e.prefs().getString(game::keys::GameOver).empty(); ++i) e.frame(kFrame);
    ASSERT_EQ(e.prefs().getString(game::keys::GameOver), "LevelComplete");
    e.frame(kFrame);  // the results screen
}

void forEachPart(sd::SceneObject& o, const std::function<void(sd::SceneObject&)>& f) {
    f(o);
    for (int i = 0; i < o.childCount(); ++i)
        if (sd::SceneObject* c = o.child(i)) forEachPart(*c, f);
}

TEST(LevelGhost, IsSeeThroughMeshesOnlyAndCrossingTheFinishWritesNothing) {
    sd::Engine e;
    startLevel(e, 0);
    EXPECT_FALSE(hud().ghost().built()) << "a ghost before any run was kept";
    finishLevel(e);
    const sd::replay::Replay best = *e.service<sd::replay::ReplayStore>().bestOfLevel(1);

    // The level again, nobody driving: only the ghost goes round, and over the finish.
    e.prefs().setString(game::keys::GameOver, "");
    e.prefs().setInt(game::keys::Time, -5);
    e.scenes().load("GamePlay");
    e.frame(kFrame);
    ASSERT_TRUE(hud().ghost().built());
    sd::SceneObject* ghost = hud().ghost().object();
    ASSERT_NE(ghost, nullptr);
    int meshes = 0;
    forEachPart(*ghost, [&](sd::SceneObject& part) {
        EXPECT_EQ(part.collider(), nullptr) << part.name();
        EXPECT_EQ(part.rigidBody(), nullptr) << part.name();
        EXPECT_TRUE(part.behaviours().empty()) << part.name();
        if (const sd::MeshRenderer* r = part.meshRenderer()) {
            ++meshes;
            EXPECT_LT(r->colour.a, 0.999f) << part.name() << " is not see-through";
            EXPECT_FALSE(r->castShadows) << part.name();
        }
    });
    EXPECT_GE(meshes, 5) << "the ghost should show a body and four wheels";

    const sd::Vec3 finish = hud().CurrentEndPoint.get()->transform().position();
    float nearest = 1e9f;
    // Past the moment the results would be due had the finish counted (7 s after it).
    const double until = e.time().timeExact() + double(best.finishTime) + 8;
    while (e.time().timeExact() < until && e.prefs().getString(game::keys::GameOver).empty()) {
        e.frame(kFrame);
        nearest = std::min(nearest, sd::math::distance(ghost->transform().position(), finish));
    }
    EXPECT_LT(nearest, 6.0f) << "the ghost never reached the finish";
    EXPECT_EQ(e.prefs().getString(game::keys::GameOver), "");
    EXPECT_EQ(e.prefs().getInt(game::keys::Time), -5);
    EXPECT_EQ(e.scenes().currentName(), "GamePlay");
    EXPECT_EQ(hud().score(), 0) << "the ghost scored";
}

TEST(LevelGhost, SaysHowFarBehindOrAheadOfTheGhostEachCheckpointIsPassed) {
    sd::Engine e;
    startLevel(e, 0);
    finishLevel(e);
    // The same drive started 1.2 s later: the same line, 1.2 s behind its ghost all the way.
    startLevel(e, 36);
    ASSERT_TRUE(hud().ghost().built());
    for (int i = 0; i < 20000 && hud().ghostSplit().empty(); ++i) e.frame(kFrame);
    EXPECT_EQ(hud().ghostSplit(), "+1.2 s");

    struct Case {
        double at;
        const char* says;
    };
    const double first = hud().ghost().run()->checkpoints.at(0);
    for (const Case& c : {Case{first + 1.2, "+1.2 s"}, Case{first - 0.8, "-0.8 s"}, Case{first + 0.04, "+0.0 s"}, Case{first + 12.26, "+12.3 s"}})
        EXPECT_EQ(hud().ghost().split(0, c.at), c.says) << c.at - first;
    EXPECT_EQ(hud().ghost().split(99, first), "") << "a checkpoint the ghost never passed";
}

TEST(LevelGhost, TheSettingTurnsItOff) {
    sd::Engine e;
    startLevel(e, 0);
    finishLevel(e);
    e.service<sd::settings::PlayerSettings>().change([](sd::settings::Settings& s) { s.display.ghosts = false; });
    startLevel(e, 0);
    EXPECT_FALSE(hud().ghost().built());
    EXPECT_EQ(e.findByName("Ghost"), nullptr);
    e.service<sd::settings::PlayerSettings>().change([](sd::settings::Settings& s) { s.display.ghosts = true; });
    startLevel(e, 0);
    EXPECT_TRUE(hud().ghost().built());
}

}  // namespace
