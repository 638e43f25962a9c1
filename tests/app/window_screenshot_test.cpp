// The windowed runtime end to end, under SDL's off-screen video driver (Mesa's software renderer):
// tiny fixture scenes are drawn, written as PNG screenshots into the build directory and compared.
// Comparisons are between two pictures of the same scene that must match or must not, so they do
// not depend on the exact look of the lighting.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include <stb/stb_image.h>

#include "engine/core/Engine.h"
#include "engine/platform/Presenter.h"

namespace {

namespace fs = std::filesystem;

struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    bool ok() const { return width > 0 && !rgb.empty(); }
};

fs::path fixture(const char* name) { return fs::path(SD_SOURCE_DIR) / "tests/app/fixtures" / name; }

fs::path outputDir() {
    const char* bin = std::getenv("SD_TEST_BINARY_DIR");
    fs::path dir = fs::path(bin ? bin : fs::temp_directory_path().string()) / "window-screenshots";
    fs::create_directories(dir);
    return dir;
}

std::string readFile(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Share of pixels whose colour differs by more than a little between two pictures of one size.
double differingShare(const Picture& a, const Picture& b) {
    if (a.width != b.width || a.height != b.height) return 1;
    std::size_t differ = 0;
    for (std::size_t i = 0; i < a.rgb.size(); i += 3) {
        int d = 0;
        for (int c = 0; c < 3; ++c) d = std::max(d, std::abs(int(a.rgb[i + c]) - int(b.rgb[i + c])));
        if (d > 8) ++differ;
    }
    return double(differ) / double(a.rgb.size() / 3);
}

std::size_t distinctColours(const Picture& p) {
    std::set<int> colours;
    for (std::size_t i = 0; i < p.rgb.size(); i += 3)
        colours.insert((p.rgb[i] >> 3) << 10 | (p.rgb[i + 1] >> 3) << 5 | (p.rgb[i + 2] >> 3));
    return colours.size();
}

class WindowScreenshotTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
    }

    using Step = std::function<void(sd::Engine&, int frame)>;

    // Loads the fixture scene, lets `setup` change it, runs the window until the screenshot is
    // written (after `after` seconds; `each` runs after every frame) and reads the picture back.
    Picture shoot(const char* scene, const std::string& name, const Step& setup = {}, float after = 0,
                  const Step& each = {}, int width = 800, int height = 480) {
        sd::Engine engine;
        sd::SceneError error;
        if (!engine.loadSceneText(readFile(fixture(scene)), &error, scene)) {
            ADD_FAILURE() << error.describe();
            return {};
        }
        if (setup) setup(engine, 0);
        sd::WindowOptions options;
        options.width = width;
        options.height = height;
        options.vsync = false;
        options.screenshotFile = (outputDir() / (name + ".png")).string();
        options.screenshotAfter = after;
        fs::remove(options.screenshotFile);
        auto presenter = sd::makeWindowPresenter(engine, options);
        if (!presenter) return {};
        lastScreen_ = {engine.platform().screenWidth(), engine.platform().screenHeight()};
        for (int frame = 1; !engine.platform().quitRequested() && frame < 10000; ++frame) {
            presenter->pollEvents(engine);
            engine.frame(presenter->nextFrameSeconds());
            presenter->present(engine);
            if (each) each(engine, frame);
        }
        Picture p;
        int channels = 0;
        unsigned char* data = stbi_load(options.screenshotFile.c_str(), &p.width, &p.height, &channels, 3);
        if (!data) {
            ADD_FAILURE() << "no screenshot at " << options.screenshotFile;
            return {};
        }
        p.rgb.assign(data, data + std::size_t(p.width) * std::size_t(p.height) * 3);
        stbi_image_free(data);
        return p;
    }

    sd::Vec2 lastScreen_{0, 0};
};

#define SHOOT_OR_SKIP(var, ...)                                           \
    Picture var = shoot(__VA_ARGS__);                                     \
    if (!var.ok()) GTEST_SKIP() << "no OpenGL 3.3 window on this machine"

TEST_F(WindowScreenshotTest, SceneAndMenuAreDrawnAndDiffer) {
    SHOOT_OR_SKIP(track, "window_track.json", "track");
    SHOOT_OR_SKIP(menu, "window_menu.json", "menu");
    EXPECT_EQ(track.width, 800);
    EXPECT_EQ(track.height, 480);
    // Sky, ground, road, six vehicles, shadows and the interface: many colours, not a cleared screen.
    EXPECT_GT(distinctColours(track), 300u);
    EXPECT_GT(distinctColours(menu), 20u);
    EXPECT_GT(differingShare(track, menu), 0.5);
}

TEST_F(WindowScreenshotTest, HiddenObjectsAndDisabledRenderersAreNotDrawn) {
    auto ball = [](sd::Engine& e) { return e.findByName("Ball"); };
    SHOOT_OR_SKIP(shown, "window_track.json", "ball-shown");
    SHOOT_OR_SKIP(hidden, "window_track.json", "ball-hidden", [&](sd::Engine& e, int) { ball(e)->setActive(false); });
    SHOOT_OR_SKIP(disabled, "window_track.json", "ball-renderer-off",
                  [&](sd::Engine& e, int) { ball(e)->meshRenderer()->enabled = false; });
    EXPECT_GT(differingShare(shown, hidden), 0.002);
    EXPECT_LT(differingShare(hidden, disabled), 0.0005);
}

TEST_F(WindowScreenshotTest, LayerCullDistanceDropsFarObjectsOfThatLayerOnly) {
    const int vehicleLayer = 8;  // the vehicles and their wheels, about 14 m from the camera
    auto cull = [&](float metres) {
        return [=](sd::Engine& e, int) { e.findByName("Main Camera")->camera()->layerCullDistances[vehicleLayer] = metres; };
    };
    auto hideVehicles = [](sd::Engine& e, int) {
        for (int i = 1; i <= 6; ++i) e.findByName("Vehicle " + std::to_string(i))->setActive(false);
    };
    SHOOT_OR_SKIP(normal, "window_track.json", "cull-none");
    SHOOT_OR_SKIP(farCull, "window_track.json", "cull-far", cull(60));
    SHOOT_OR_SKIP(nearCull, "window_track.json", "cull-near", cull(5));
    SHOOT_OR_SKIP(noVehicles, "window_track.json", "cull-hidden", hideVehicles);
    EXPECT_LT(differingShare(normal, farCull), 0.0005);
    EXPECT_GT(differingShare(normal, nearCull), 0.01);
    // Culled vehicles leave the same picture as hidden ones, shadows included.
    EXPECT_LT(differingShare(nearCull, noVehicles), 0.0005);
}

TEST_F(WindowScreenshotTest, EditedMeshIsDrawnAgainOnceItsVersionChanges) {
    auto raise = [](sd::Engine& e) {
        sd::Mesh& m = e.findByName("Ramp")->meshFilter()->makeUnique();
        for (sd::Vec3& v : m.vertices) v.y *= 2.5f;
        m.recalculateNormals();
        m.recalculateBounds();
    };
    SHOOT_OR_SKIP(before, "window_track.json", "ramp-before");
    SHOOT_OR_SKIP(editedFirst, "window_track.json", "ramp-edited-first", [&](sd::Engine& e, int) { raise(e); });
    // Drawn once as it was, then edited while the window runs.
    SHOOT_OR_SKIP(editedLater, "window_track.json", "ramp-edited-later", {}, 0.25f,
                  [&](sd::Engine& e, int frame) { if (frame == 1) raise(e); });
    EXPECT_GT(differingShare(before, editedFirst), 0.003);
    EXPECT_LT(differingShare(editedFirst, editedLater), 0.0005);
}

TEST_F(WindowScreenshotTest, InterfaceFollowsTheWindowSize) {
    SHOOT_OR_SKIP(large, "window_menu.json", "menu-1280x800", {}, 0, {}, 1280, 800);
    EXPECT_EQ(large.width, 1280);
    EXPECT_EQ(large.height, 800);
    EXPECT_EQ(lastScreen_, sd::Vec2(1280, 800));
    SHOOT_OR_SKIP(scene, "window_track.json", "track-1280x800", {}, 0, {}, 1280, 800);
    EXPECT_GT(distinctColours(scene), 300u);
}

}  // namespace
