// Frames per second of a busy scene in the window at 800 x 480 (Mesa's software renderer under
// SDL's off-screen driver unless a display is chosen), and the share of each frame spent in
// engine.frame (logic and physics) against drawing and presenting.
//
//   bench_render_bench [FRAMES] [SCENE]   SCENE: a scene of content/scenes as it starts (default:
//                                          level 4 of the game while the autopilot drives, then a
//                                          generated track of the window fixtures with ~400 props)
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "components/vehicle/AutopilotSwitch.h"
#include "engine/core/Engine.h"
#include "engine/platform/Presenter.h"
#include "game/foundation/PrefKeys.h"
#include "game/level/HudCameraScript.h"

namespace {

using Clock = std::chrono::steady_clock;

double since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// The screenshot fixture's track, lined with props on both sides for 300 m.
bool loadBusyTrack(sd::Engine& engine) {
    std::ifstream in(std::string(SD_SOURCE_DIR) + "/tests/app/fixtures/window_track.json");
    std::stringstream text;
    text << in.rdbuf();
    sd::SceneError error;
    if (!engine.loadSceneText(text.str(), &error, "window_track.json")) {
        std::fprintf(stderr, "render_bench: %s\n", error.describe().c_str());
        return false;
    }
    const char* shapes[] = {"box", "cylinder", "sphere", "ramp", "gate"};
    for (int i = 0; i < 400; ++i) {
        sd::SceneObject& o = engine.createObject("Prop " + std::to_string(i));
        const std::string shape = shapes[i % 5];
        const sd::Vec3 size = shape == "gate" ? sd::Vec3(10, 5, 0.6f) : sd::Vec3(1.0f + float(i % 3), 1.0f + float(i % 4) * 0.5f, 1.5f);
        o.addMeshFilter().mesh = sd::makeMeshByShape(shape, size);
        o.addMeshRenderer().colour = sd::Colour{0.3f + 0.15f * float(i % 5), 0.4f + 0.1f * float(i % 6), 0.8f - 0.1f * float(i % 7), 1};
        const float side = shape == "gate" ? 0.0f : (i % 2 ? 1.0f : -1.0f) * (6.0f + float(i % 7) * 2.5f);
        o.transform().setPosition(sd::Vec3(side, size.y * 0.5f, -20.0f + float(i) * 0.75f));
        o.transform().setEulerAngles(sd::Vec3(0, float(i * 37 % 360), 0));
    }
    return true;
}

// What one measured run draws: the busy track with the camera moving down the road, a level of the
// game while the autopilot drives it, or any scene of the game as it starts.
struct Case {
    std::string label;
    std::string scene;  // empty: the busy track
    int level = 0;      // a level of "GamePlay", driven by the autopilot
};

bool setUp(sd::Engine& engine, const Case& c) {
    if (c.scene.empty()) return loadBusyTrack(engine);
    if (c.level) {
        engine.prefs().setInt(game::keys::Vehicle, 1);
        engine.prefs().setInt(game::keys::Level, c.level);
    }
    if (!engine.start(c.scene)) return false;
    if (c.level) {
        if (!game::HudCameraScript::instance) return false;
        game::HudCameraScript::instance->OnclickInfo();
        sd::vehicle::AutopilotSwitch::set(engine, true);
    }
    return true;
}

int measure(const Case& c, int frames) {
    sd::Engine engine;
    if (!setUp(engine, c)) {
        for (const std::string& line : engine.log().lines()) std::fprintf(stderr, "%s\n", line.c_str());
        return 1;
    }
    sd::WindowOptions options;
    options.vsync = false;  // measure what the renderer can do, not the display's rate
    auto presenter = sd::makeWindowPresenter(engine, options);
    if (!presenter) {
        std::fprintf(stderr, "render_bench: no window could be opened\n");
        return 1;
    }
    sd::SceneObject* camera = engine.findByName("Main Camera");
    // Warm-up: uploads, shader compiles, first-touch costs; on a level, the countdown too, so the
    // measured frames are driven ones.
    const int warmUp = c.level ? 300 : 20;
    for (int i = 0; i < warmUp; ++i) {
        presenter->pollEvents(engine);
        engine.frame(1.0f / 60);
        presenter->present(engine);
    }
    auto carPosition = [&] {
        game::HudCameraScript* hud = c.level ? game::HudCameraScript::instance.get() : nullptr;
        return hud && hud->target ? hud->target->position() : sd::Vec3(0);
    };
    const sd::Vec3 carFrom = carPosition();
    double logic = 0, render = 0;
    const auto start = Clock::now();
    for (int i = 0; i < frames; ++i) {
        if (camera && c.scene.empty())  // drive down the road so culling and shadows keep changing
            camera->transform().setPosition(sd::Vec3(std::sin(float(i) * 0.01f) * 2, 5, -14 + float(i % 600) * 0.45f));
        presenter->pollEvents(engine);
        auto t = Clock::now();
        engine.frame(1.0f / 60);
        logic += since(t);
        t = Clock::now();
        presenter->present(engine);
        render += since(t);
    }
    const double total = since(start);
    std::printf("render_bench: %d frames of %s at %dx%d\n", frames, c.label.c_str(), engine.platform().screenWidth(),
                engine.platform().screenHeight());
    std::printf("  frames per second        %8.1f\n", frames / total);
    std::printf("  frame time               %8.3f ms\n", 1000 * total / frames);
    std::printf("  logic + physics          %8.3f ms  (%4.1f%% of the frame)\n", 1000 * logic / frames, 100 * logic / total);
    std::printf("  drawing + presenting     %8.3f ms  (%4.1f%% of the frame)\n", 1000 * render / frames, 100 * render / total);
    if (c.level)
        std::printf("  the car drove            %8.1f m  (straight line, over the measured frames)\n",
                    sd::math::distance(carFrom, carPosition()));
    engine.shutdown();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::max(30, std::atoi(argv[1])) : 600;
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);

    if (argc > 2) return measure(Case{argv[2], argv[2]}, frames);
    int status = 0;
    for (const Case& c : {Case{"level 4 while the autopilot drives", "GamePlay", 4},
                          Case{"the busy track (~450 meshes)", "", 0}})
        status |= measure(c, frames);
    return status;
}
