// Frames per second of a busy scene in the window at 800 x 480 (Mesa's software renderer under
// SDL's off-screen driver unless a display is chosen), and the share of each frame spent in
// engine.frame (logic and physics) against drawing and presenting.
//
//   bench_render_bench [FRAMES] [SCENE]   SCENE: a scene of content/scenes (default: a generated
//                                          track of the window fixtures with ~400 props)
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/core/Engine.h"
#include "engine/platform/Presenter.h"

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

}  // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::max(30, std::atoi(argv[1])) : 600;
    const std::string scene = argc > 2 ? argv[2] : "";
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);

    sd::Engine engine;
    if (scene.empty() ? !loadBusyTrack(engine) : !engine.start(scene)) {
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
    for (int i = 0; i < 20; ++i) {  // warm-up: uploads, shader compiles, first-touch costs
        presenter->pollEvents(engine);
        engine.frame(1.0f / 60);
        presenter->present(engine);
    }
    double logic = 0, render = 0;
    const auto start = Clock::now();
    for (int i = 0; i < frames; ++i) {
        if (camera && scene.empty())  // drive down the road so culling and shadows keep changing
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
    std::printf("render_bench: %d frames of %s at %dx%d\n", frames, scene.empty() ? "the busy track (~450 meshes)" : scene.c_str(),
                engine.platform().screenWidth(), engine.platform().screenHeight());
    std::printf("  frames per second        %8.1f\n", frames / total);
    std::printf("  frame time               %8.3f ms\n", 1000 * total / frames);
    std::printf("  logic + physics          %8.3f ms  (%4.1f%% of the frame)\n", 1000 * logic / frames, 100 * logic / total);
    std::printf("  drawing + presenting     %8.3f ms  (%4.1f%% of the frame)\n", 1000 * render / frames, 100 * render / total);
    engine.shutdown();
    return 0;
}
