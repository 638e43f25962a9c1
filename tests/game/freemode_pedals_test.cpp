// Free roam driven with the mouse alone: the on-screen pedals of the levels, held with the pointer
// through the interface's own pointer handling, drive the chosen car.
#include <gtest/gtest.h>

#include "components/vehicle/VehicleController.h"
#include "engine/core/Engine.h"
#include "engine/ui/UiLayout.h"
#include "game/foundation/PrefKeys.h"

namespace {

TEST(FreeModePedals, TheMouseDrivesTheCarWithThePedals) {
    struct Case {
        const char* pedal;
        float fromSpeed, toSpeed;  // m/s along the car's heading after two seconds held
    } cases[] = {{"AccelerateButton", 5, 1e9f}, {"BrakeButton", -1e9f, -1}, {"LeftButton", -0.5f, 0.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pedal);
        sd::Engine engine;
        engine.prefs().setInt(game::keys::Vehicle, 2);
        ASSERT_TRUE(engine.start("FreeMode"));
        for (int i = 0; i < 60; ++i) engine.frame(1.0f / 60);
        auto* car = engine.findBehaviour<sd::vehicle::VehicleController>();
        ASSERT_NE(car, nullptr);
        sd::SceneObject* pedal = engine.find(c.pedal);
        ASSERT_NE(pedal, nullptr) << "free roam has the pedals";
        const sd::Vec2 at = sd::uiBoxOf(*pedal, sd::uiCanvasOf(engine)).center();
        ASSERT_EQ(sd::uiTargetAt(engine, at), pedal) << "nothing covers it";
        sd::UiPointerDispatcher pointer;
        pointer.update(engine, at, true);
        for (int i = 0; i < 120; ++i) {
            engine.frame(1.0f / 60);
            pointer.update(engine, at, true);
        }
        EXPECT_TRUE(pedal->button()->held);
        EXPECT_GE(car->forwardSpeed(), c.fromSpeed);
        EXPECT_LE(car->forwardSpeed(), c.toSpeed);
        pointer.update(engine, at, false);
        EXPECT_FALSE(pedal->button()->held);
    }
}

}  // namespace
