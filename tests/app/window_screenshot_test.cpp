// The windowed runtime end to end, under SDL's off-screen video driver (Mesa's software renderer):
// tiny fixture scenes are drawn, written as PNG screenshots into the build directory and compared.
// Comparisons are between two pictures of the same scene that must match or must not, so they do
// not depend on the exact look of the lighting.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <stb/stb_image.h>

#include "engine/core/Engine.h"
#include "engine/platform/Presenter.h"
#include "engine/render/RenderData.h"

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
        sd::Engine engine(engineOptions_);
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
        logLines_ = engine.log().lines();
        return p;
    }

    sd::EngineOptions engineOptions_;
    std::vector<std::string> logLines_;  // the last shot's engine log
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

// ---- The look: materials, terrain, shadows, anti-aliasing --------------------------------------

namespace {

// A rectangle of a picture in shares of its width and height, from the top left.
struct Patch {
    float left, top, right, bottom;
};

// The brightness (0..255) of each pixel of a patch.
std::vector<double> brightness(const Picture& p, const Patch& at) {
    std::vector<double> out;
    for (int y = int(at.top * float(p.height)); y < int(at.bottom * float(p.height)); ++y)
        for (int x = int(at.left * float(p.width)); x < int(at.right * float(p.width)); ++x) {
            const unsigned char* c = &p.rgb[(std::size_t(y) * std::size_t(p.width) + std::size_t(x)) * 3];
            out.push_back(0.3 * c[0] + 0.59 * c[1] + 0.11 * c[2]);
        }
    return out;
}

double mean(const std::vector<double>& v) {
    double sum = 0;
    for (double x : v) sum += x;
    return v.empty() ? 0 : sum / double(v.size());
}

double deviation(const std::vector<double>& v) {
    const double m = mean(v);
    double sum = 0;
    for (double x : v) sum += (x - m) * (x - m);
    return v.empty() ? 0 : std::sqrt(sum / double(v.size()));
}

// Shares of a patch's pixels that are green (grass) and that are grey or brown (rock, concrete).
double greenShare(const Picture& p, const Patch& at) {
    std::size_t n = 0, green = 0;
    for (int y = int(at.top * float(p.height)); y < int(at.bottom * float(p.height)); ++y)
        for (int x = int(at.left * float(p.width)); x < int(at.right * float(p.width)); ++x, ++n) {
            const unsigned char* c = &p.rgb[(std::size_t(y) * std::size_t(p.width) + std::size_t(x)) * 3];
            green += c[1] > c[0] + 8 && c[1] > c[2] + 8 ? 1 : 0;
        }
    return n ? double(green) / double(n) : 0;
}

void setMaterial(sd::Engine& e, const char* object, const char* material) {
    if (sd::SceneObject* o = e.findByName(object)) o->meshRenderer()->material = material;
}

// Under the camera of window_look.json: lit ground in front, left of the slab's shadow side.
constexpr Patch kLitGround{0.40f, 0.80f, 0.60f, 0.97f};
constexpr Patch kSlab{0.25f, 0.40f, 0.42f, 0.52f};

}  // namespace

TEST_F(WindowScreenshotTest, MaterialsDrawTheirTexturesAndTerrainBlendsBySlope) {
    SHOOT_OR_SKIP(textured, "window_look.json", "look-textured");
    SHOOT_OR_SKIP(plain, "window_look.json", "look-plain", [](sd::Engine& e, int) {
        setMaterial(e, "Slab", "");
        setMaterial(e, "Hill", "");
    });
    // The hazard-striped slab shows its texture's grain where the plain one is one flat tone.
    EXPECT_GT(deviation(brightness(textured, kSlab)), deviation(brightness(plain, kSlab)) + 2);
    EXPECT_GT(differingShare(textured, plain), 0.02);

    // A terrain's flat ground is grass, its steep ground rock: the same ground as terrain and as
    // plain rock differ on the flat and agree on the slope.
    auto terrain = [](const char* material) {
        return [material](sd::Engine& e, int) {
            setMaterial(e, "Ground", material);
            setMaterial(e, "Hill", material);
        };
    };
    SHOOT_OR_SKIP(meadow, "window_look.json", "look-meadow", terrain("terrain_meadow"));
    SHOOT_OR_SKIP(rock, "window_look.json", "look-rock", terrain("rock"));
    EXPECT_GT(greenShare(meadow, kLitGround), 0.8);
    EXPECT_LT(greenShare(rock, kLitGround), 0.2);
    constexpr Patch kHillSlope{0.60f, 0.28f, 0.72f, 0.45f};  // its steep face towards the camera
    EXPECT_LT(greenShare(meadow, kHillSlope), 0.2);
}

TEST_F(WindowScreenshotTest, ATerrainsHeightBandsCountFromItsLowestPointOnEveryPatch) {
    // A terrain of two patches: the wide ground at 0 m and a deep block whose top is level with it.
    // Snow lies from 2 m above the terrain's lowest point, the block's foot 5 m down, so both tops
    // are snow; counted from each patch's own lowest point the ground would stay grass beside it.
    const fs::path content = outputDir() / "look-bands-content";
    fs::remove_all(content);
    fs::create_directories(content / "textures");
    for (const char* texture : {"grass.png", "snow.png"})
        fs::copy_file(fs::path(SD_SOURCE_DIR) / "content/textures" / texture, content / "textures" / texture);
    std::ofstream(content / "materials.json") << R"({"materials": [
        {"name": "grass", "albedo": "textures/grass.png", "size": 4},
        {"name": "snow", "albedo": "textures/snow.png", "size": 5},
        {"name": "terrain_bands", "terrain": {"low": "grass", "high": "snow", "highFrom": 2, "blend": 1}}]})";
    engineOptions_.contentDir = content;
    auto terrain = [](bool deepBlock) {
        return [deepBlock](sd::Engine& e, int) {
            for (const char* o : {"Hill", "Post", "Balloon"}) e.findByName(o)->setActive(false);
            setMaterial(e, "Ground", "terrain_bands");
            setMaterial(e, "Slab", "terrain_bands");
            sd::SceneObject& block = *e.findByName("Slab");
            block.setActive(deepBlock);
            block.meshFilter()->mesh = sd::makeMeshByShape("box", sd::Vec3(6, 5, 6));
            block.transform().setPosition(sd::Vec3(-4, -2.49f, 0));
        };
    };
    SHOOT_OR_SKIP(both, "window_look.json", "look-bands", terrain(true));
    SHOOT_OR_SKIP(groundOnly, "window_look.json", "look-bands-ground", terrain(false));
    EXPECT_GT(greenShare(groundOnly, kLitGround), 0.8) << "the ground alone is grass: its top is its lowest point";
    EXPECT_LT(greenShare(both, kSlab), 0.2) << "the block's top is snow";
    EXPECT_LT(greenShare(both, kLitGround), 0.2) << "the ground beside it is snow too: the same terrain, the same bands";
}

TEST_F(WindowScreenshotTest, AMeshWithACoarserCopyShowsThatCopyOnlyBeyondItsDistance) {
    // The post (about 19 m from the camera) with a ball as its far copy.
    auto post = [](float farFrom) {
        return [farFrom](sd::Engine& e, int) {
            sd::MeshFilter& filter = *e.findByName("Post")->meshFilter();
            filter.farMesh = sd::makeMeshByShape("sphere", sd::Vec3(3, 3, 3));
            filter.farFrom = farFrom;
        };
    };
    SHOOT_OR_SKIP(plain, "window_look.json", "look-lod-none");
    SHOOT_OR_SKIP(near, "window_look.json", "look-lod-near", post(40));
    SHOOT_OR_SKIP(far, "window_look.json", "look-lod-far", post(10));
    EXPECT_LT(differingShare(near, plain), 0.0005) << "within its distance the post is drawn as it is";
    EXPECT_GT(differingShare(far, plain), 0.005) << "beyond it, its far copy";
}

TEST_F(WindowScreenshotTest, SunlitFlatGroundShowsNoSpecklesAndShadowsFallWhereTheyShould) {
    // Ground and slab plain, so any variation over the lit patch is the shadow map's.
    SHOOT_OR_SKIP(shot, "window_look.json", "look-shadows", [](sd::Engine& e, int) { setMaterial(e, "Slab", ""); });
    const std::vector<double> lit = brightness(shot, kLitGround);
    EXPECT_LT(deviation(lit), 1.5) << "acne: the lit ground is speckled";
    const double m = mean(lit);
    EXPECT_LT(std::count_if(lit.begin(), lit.end(), [&](double b) { return b < m - 10; }), 1) << "dark speckles on lit ground";

    // The post's shadow is there (shadows are on), and the balloon high above casts none of its own.
    SHOOT_OR_SKIP(noPost, "window_look.json", "look-no-post", [](sd::Engine& e, int) {
        setMaterial(e, "Slab", "");
        e.findByName("Post")->setActive(false);
    });
    SHOOT_OR_SKIP(noBalloon, "window_look.json", "look-no-balloon", [](sd::Engine& e, int) {
        setMaterial(e, "Slab", "");
        e.findByName("Balloon")->setActive(false);
    });
    EXPECT_GT(differingShare(shot, noPost), 0.002);
    EXPECT_LT(differingShare(shot, noBalloon), 0.0005);
}

TEST_F(WindowScreenshotTest, BadTexturesAndUnknownMaterialsAreClearErrorsAndPlainColours) {
    const fs::path content = outputDir() / "look-content";
    fs::remove_all(content);
    fs::create_directories(content / "textures");
    std::ofstream(content / "textures/broken.png") << "not a picture at all";
    std::ofstream(content / "materials.json") << R"({"materials": [
        {"name": "broken", "albedo": "textures/broken.png"},
        {"name": "missing", "albedo": "textures/missing.png"}]})";
    engineOptions_.contentDir = content;
    SHOOT_OR_SKIP(plain, "window_look.json", "look-bad-plain", [](sd::Engine& e, int) {
        for (const char* o : {"Ground", "Slab", "Hill"}) setMaterial(e, o, "");
    });
    struct Case {
        const char* material;
        const char* logged;  // what the log line names
    };
    for (const Case& c : {Case{"broken", "textures/broken.png"}, Case{"missing", "textures/missing.png"},
                          Case{"no-such-material", "no material 'no-such-material'"}}) {
        SHOOT_OR_SKIP(shot, "window_look.json", std::string("look-bad-") + c.material, [&](sd::Engine& e, int) {
            for (const char* o : {"Ground", "Hill"}) setMaterial(e, o, "");
            setMaterial(e, "Slab", c.material);
        });
        EXPECT_LT(differingShare(shot, plain), 0.0005) << c.material << ": not drawn in its plain colour";
        const bool named = std::any_of(logLines_.begin(), logLines_.end(), [&](const std::string& l) {
            return l.find(c.logged) != std::string::npos && l.find(c.material) != std::string::npos;
        });
        EXPECT_TRUE(named) << c.material << ": no log line naming " << c.logged;
    }
}

TEST_F(WindowScreenshotTest, AntiAliasingSmoothsEdgesOnlyAndCanBeTurnedOff) {
    auto samples = [](int n) { return [n](sd::Engine& e, int) { e.platform().forceGraphics(sd::QualityChoice::High, n); }; };
    SHOOT_OR_SKIP(off, "window_look.json", "look-msaa-off", samples(0));
    SHOOT_OR_SKIP(on, "window_look.json", "look-msaa-4", samples(4));
    // Edges get in-between colours; the surfaces themselves stay as they are.
    EXPECT_GT(differingShare(off, on), 0.0005);
    EXPECT_LT(differingShare(off, on), 0.05);
    EXPECT_GT(distinctColours(on), distinctColours(off));
}

namespace {

// The night city's mood: a dark blue sky with stars, thin clouds, and a pale moon for the sun.
void makeNight(sd::Engine& e) {
    sd::Sky& sky = *e.findByName("Sky")->sky();
    sky.zenith = {0.04f, 0.05f, 0.12f, 1};
    sky.horizon = {0.16f, 0.14f, 0.22f, 1};
    sky.fogDensity = 0.002f;
    sky.clouds = 0.2f;
    sky.night = true;
    sd::Light& moon = *e.findByName("Sun")->light();
    moon.colour = {0.55f, 0.6f, 0.8f, 1};
    moon.intensity = 0.45f;
    moon.ambient = 0.3f;
}

}  // namespace

TEST_F(WindowScreenshotTest, AtNightALampLightsTheGroundAroundIt) {
    auto night = [](bool lamp) {
        return [lamp](sd::Engine& e, int) {
            setMaterial(e, "Slab", "");
            makeNight(e);
            e.findByName("Lamp")->setActive(lamp);
        };
    };
    SHOOT_OR_SKIP(dark, "window_look.json", "look-night", night(false));
    SHOOT_OR_SKIP(lit, "window_look.json", "look-night-lamp", night(true));
    // The sky over the horizon is the night's, not a day's.
    constexpr Patch kSky{0.0f, 0.0f, 1.0f, 0.02f};
    EXPECT_LT(mean(brightness(dark, kSky)), 60);
    EXPECT_GT(mean(brightness(lit, kLitGround)), mean(brightness(dark, kLitGround)) + 20);
    // Beyond its reach the night is as dark as without it.
    constexpr Patch kFar{0.0f, 0.08f, 0.1f, 0.14f};
    EXPECT_NEAR(mean(brightness(lit, kFar)), mean(brightness(dark, kFar)), 2.0);
}

TEST_F(WindowScreenshotTest, AMaterialChangedOnAStillScreenIsDrawn) {
    // The scene stands still (its clouds too), so its picture is kept and copied; a material given
    // while it stands must still show.
    auto wood = [](sd::Engine& e) { setMaterial(e, "Slab", "wood"); };
    SHOOT_OR_SKIP(first, "window_look.json", "look-still-first", [&](sd::Engine& e, int) { wood(e); });
    SHOOT_OR_SKIP(later, "window_look.json", "look-still-later", {}, 0.25f,
                  [&](sd::Engine& e, int frame) { if (frame == 3) wood(e); });
    SHOOT_OR_SKIP(before, "window_look.json", "look-still-before");
    EXPECT_GT(differingShare(before, first), 0.01);
    EXPECT_LT(differingShare(first, later), 0.0005);
}
