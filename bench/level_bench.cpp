// Every level with every vehicle, driven by the autopilot headless on the real "GamePlay" scene:
// prints each run's outcome, the simulated game seconds per wall-clock second, and the mean cost
// of one physics step with a level loaded (ratios and costs measured side by side in this run).
#include <chrono>
#include <cstdio>

#include "components/vehicle/AutopilotSwitch.h"
#include "engine/core/Engine.h"
#include "game/foundation/PrefKeys.h"
#include "game/level/HudCameraScript.h"

int main() {
    using Clock = std::chrono::steady_clock;
    constexpr float kFrame = 1.0f / 30.0f;
    int completed = 0, runs = 0;
    double simTotal = 0, wallTotal = 0;
    for (int level = 1; level <= 10; ++level) {
        for (int vehicle = 1; vehicle <= 6; ++vehicle) {
            sd::Engine e;
            e.prefs().setInt(game::keys::Vehicle, vehicle);
            e.prefs().setInt(game::keys::Level, level);
            if (!e.start("GamePlay")) return 1;
            game::HudCameraScript::instance->OnclickInfo();
            sd::vehicle::AutopilotSwitch::set(e, true);
            const auto t0 = Clock::now();
            while (e.time().realTimeExact() < 300 && e.prefs().getString(game::keys::GameOver).empty()) e.frame(kFrame);
            const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
            const std::string outcome = e.prefs().getString(game::keys::GameOver);
            ++runs;
            completed += outcome == "LevelComplete";
            simTotal += e.time().timeExact();
            wallTotal += wall;
            std::printf("level %2d vehicle %d: %-13s %3d s left, %5.1f game s, %6.0fx real time\n", level, vehicle,
                        outcome.c_str(), e.prefs().getInt(game::keys::Time), e.time().timeExact(), e.time().timeExact() / wall);
        }
    }
    std::printf("completed %d of %d runs; overall %.0f simulated seconds per wall-clock second\n", completed, runs, simTotal / wallTotal);

    // One physics step with level 10 loaded and the vehicle on the road.
    sd::Engine e;
    e.prefs().setInt(game::keys::Vehicle, 1);
    e.prefs().setInt(game::keys::Level, 10);
    if (!e.start("GamePlay")) return 1;
    for (int i = 0; i < 30; ++i) e.frame(kFrame);
    const int steps = 5000;
    const auto t0 = Clock::now();
    for (int i = 0; i < steps; ++i) e.physics().step(sd::Time::kFixedStep);
    const double perStep = std::chrono::duration<double>(Clock::now() - t0).count() / steps;
    const auto t1 = Clock::now();
    for (int i = 0; i < steps; ++i) e.frame(sd::Time::kFixedStep);
    const double perFrame = std::chrono::duration<double>(Clock::now() - t1).count() / steps;
    std::printf("physics step with level 10 loaded: %.1f us; a whole frame of one fixed step: %.1f us (physics %.0f%% of it)\n",
                perStep * 1e6, perFrame * 1e6, 100 * perStep / perFrame);
    return completed == runs ? 0 : 2;
}
