// Screenshots of the real game, driven by its script runner in the off-screen window: the splash,
// the main menu, the garage, a level while driving, the celebration after its finish, free roam and,
// once the scene exists, the results screen. Each must show a picture and differ from the others, and
// where a shot shows the sky, the ground or the car, each covers the part of the picture it should (a
// coarse check of colour kinds over a few regions, not a pixel match). The images stay in the build
// directory.
#include <algorithm>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <stb/stb_image.h>

namespace {

namespace fs = std::filesystem;

// What a region of a picture mostly shows.
enum class Kind { Sky, Grass, Road, Red, Yellow };

// A region in shares of the picture's width and height (from the top left) and the share of its
// pixels that must be of the kind.
struct Region {
    Kind kind;
    float left, top, right, bottom;
    double least;
};

// A region strewn with paper of many colours: bright, saturated pixels of at least `families` of the
// six hue families (red, yellow, green, cyan, blue, magenta), each family over `least` of the region.
struct Strewn {
    float left, top, right, bottom;
    int families;
    double least;
};

struct Shot {
    const char* name;
    const char* needsScene;  // the scene file the shot shows (skipped until it exists)
    const char* script;
    float after;             // seconds of game real time at which the picture is taken
    std::vector<Region> regions = {};
    std::vector<Strewn> strewn = {};
};

// Scripts run at the runner's fixed frame time, so `after` names an exact moment of each.
const Shot kShots[] = {
    {"game-splash", "Splash", "advance 2\n", 1.0f},
    {"game-main-menu", "Main Menu", "advance 5\n", 4.5f},
    // The red hatchback on the garage's floor.
    {"game-garage", "Main Menu", "advance 4\npress Play Button\nads close\nadvance 1.5\n", 5.2f,
     {{Kind::Red, 0.42f, 0.45f, 0.58f, 0.58f, 0.4}}},
    // The garage's other cars, each its own model: the coupe, the pickup, the rally car, the muscle
    // car and the monster truck.
    {"game-garage-coupe", "Main Menu",
     "advance 4\npress Play Button\nads close\nadvance 0.5\npress Right Button\nadvance 1\n", 5.2f},
    {"game-garage-pickup", "Main Menu",
     "advance 4\npress Play Button\nads close\nadvance 0.5\npress Right Button\npress Right Button\nadvance 1\n", 5.2f},
    {"game-garage-rally", "Main Menu",
     "advance 4\npress Play Button\nads close\nadvance 0.5\npress Right Button\npress Right Button\npress Right Button\n"
     "advance 1\n",
     5.2f},
    {"game-garage-muscle", "Main Menu",
     "advance 4\npress Play Button\nads close\nadvance 0.5\npress Right Button\npress Right Button\npress Right Button\n"
     "press Right Button\nadvance 1\n",
     5.2f},
    {"game-garage-monster", "Main Menu",
     "advance 4\npress Play Button\nads close\nadvance 0.5\npress Right Button\npress Right Button\npress Right Button\n"
     "press Right Button\npress Right Button\nadvance 1\n",
     5.2f},
    // The sky above the horizon, the course's road on both sides of the red car seen from behind.
    {"game-level-driving", "GamePlay",
     "set Vehicle int 1\nset Level int 1\nadvance 4\nload GamePlay\nadvance 1\ncall HudCameraScript.OnclickInfo\n"
     "autopilot on\nadvance 6\n",
     10.0f,
     {{Kind::Sky, 0.55f, 0.11f, 0.78f, 0.26f, 0.8},  // below the banner, above the horizon, clear of the HUD
      // The car on the course's road, the road filling the view's lower half on both sides of it.
      {Kind::Road, 0.2f, 0.45f, 0.35f, 0.68f, 0.6},
      {Kind::Road, 0.65f, 0.45f, 0.8f, 0.68f, 0.6},
      {Kind::Red, 0.45f, 0.55f, 0.55f, 0.68f, 0.3}}},
    // The same drive on to the finish, crossed 50.3 s into the script. Five seconds later the camera
    // has circled to the red car's side, the confetti lies on the grass round it and a firework bursts
    // over the gate; the level ends two seconds after. The script's last lines check that it was won.
    {"game-level-finish", "GamePlay",
     "set Vehicle int 1\nset Level int 1\nadvance 4\nload GamePlay\nadvance 1\ncall HudCameraScript.OnclickInfo\n"
     "autopilot on\nadvance 50.4\nexpect active WinEffect\nexpect active FinishFlag\n",
     55.3f,
     {{Kind::Sky, 0.45f, 0.11f, 0.7f, 0.3f, 0.8},  // over the gate, between the plates
      {Kind::Grass, 0.02f, 0.62f, 0.3f, 0.95f, 0.8},
      {Kind::Grass, 0.7f, 0.62f, 0.98f, 0.95f, 0.8},
      {Kind::Red, 0.42f, 0.64f, 0.58f, 0.72f, 0.35}},
     // Round the car, under the finish banner and above the speedometer.
     {{0.25f, 0.58f, 0.75f, 0.82f, 5, 0.001}}},
    // The yellow coupe from the chase camera on the park's grass.
    {"game-free-roam", "FreeMode", "advance 4\nset Vehicle int 2\nload FreeMode\nadvance 3\n", 6.5f,
     {{Kind::Grass, 0.05f, 0.45f, 0.3f, 0.7f, 0.8}, {Kind::Yellow, 0.46f, 0.45f, 0.54f, 0.58f, 0.4}}},
    {"game-results", "Game Over",
     "advance 4\nset Level int 1\nset Earning int 150\nset Time int 42\nset GameOver string LevelComplete\n"
     "load Game Over\nadvance 3\n", 6.5f},
};

fs::path outputDir() {
    const char* bin = std::getenv("SD_TEST_BINARY_DIR");
    fs::path dir = fs::path(bin ? bin : fs::temp_directory_path().string()) / "window-screenshots";
    fs::create_directories(dir);
    return dir;
}

struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
};

bool load(const fs::path& file, Picture& p) {
    int channels = 0;
    unsigned char* data = stbi_load(file.string().c_str(), &p.width, &p.height, &channels, 3);
    if (!data) return false;
    p.rgb.assign(data, data + std::size_t(p.width) * std::size_t(p.height) * 3);
    stbi_image_free(data);
    return true;
}

std::size_t distinctColours(const Picture& p) {
    std::set<int> colours;
    for (std::size_t i = 0; i < p.rgb.size(); i += 3)
        colours.insert((p.rgb[i] >> 3) << 10 | (p.rgb[i + 1] >> 3) << 5 | (p.rgb[i + 2] >> 3));
    return colours.size();
}

bool isKind(Kind kind, int r, int g, int b) {
    switch (kind) {
        case Kind::Sky: return b > 120 && b >= r && b + 5 >= g;  // blue, or white clouds on blue
        case Kind::Grass: return g > r && g > b && g > 50;
        case Kind::Road: return std::max({r, g, b}) - std::min({r, g, b}) < 32 && std::max({r, g, b}) < 150;  // grey asphalt
        case Kind::Red: return r > 90 && r > g + 40 && r > b + 40;
        case Kind::Yellow: return r > 120 && g > 100 && b < r - 50;
    }
    return false;
}

double kindShare(const Picture& p, const Region& at) {
    const int x0 = int(at.left * float(p.width)), x1 = int(at.right * float(p.width));
    const int y0 = int(at.top * float(p.height)), y1 = int(at.bottom * float(p.height));
    std::size_t n = 0, of = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x, ++n) {
            const unsigned char* c = &p.rgb[(std::size_t(y) * std::size_t(p.width) + std::size_t(x)) * 3];
            of += isKind(at.kind, c[0], c[1], c[2]) ? 1 : 0;
        }
    return n ? double(of) / double(n) : 0;
}

// How many of the six hue families (red, yellow, green, cyan, blue, magenta) have bright, saturated
// pixels over `least` of the region.
int hueFamilies(const Picture& p, const Strewn& at) {
    const int x0 = int(at.left * float(p.width)), x1 = int(at.right * float(p.width));
    const int y0 = int(at.top * float(p.height)), y1 = int(at.bottom * float(p.height));
    std::size_t of[6] = {};
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const unsigned char* c = &p.rgb[(std::size_t(y) * std::size_t(p.width) + std::size_t(x)) * 3];
            const int hi = std::max({c[0], c[1], c[2]}), lo = std::min({c[0], c[1], c[2]});
            if (hi < 140 || hi - lo < hi * 6 / 10) continue;  // dull, dark or grey
            // The hue in degrees, each family the 60 degrees round its own colour.
            const int r = c[0], g = c[1], b = c[2], span = hi - lo;
            double hue = hi == r ? 60.0 * (g - b) / span : hi == g ? 120 + 60.0 * (b - r) / span : 240 + 60.0 * (r - g) / span;
            hue = std::fmod(hue + 390, 360);
            ++of[std::min(int(hue / 60), 5)];
        }
    const double n = double(x1 - x0) * double(y1 - y0);
    return int(std::count_if(std::begin(of), std::end(of), [&](std::size_t k) { return n > 0 && double(k) / n > at.least; }));
}

double differingShare(const Picture& a, const Picture& b) {
    if (a.rgb.size() != b.rgb.size()) return 1;
    std::size_t differ = 0;
    for (std::size_t i = 0; i < a.rgb.size(); i += 3)
        for (int c = 0; c < 3; ++c)
            if (std::abs(int(a.rgb[i + c]) - int(b.rgb[i + c])) > 8) {
                ++differ;
                break;
            }
    return double(differ) / double(a.rgb.size() / 3);
}

// ctest gives the build directory; the game is built beside the tests.
std::string gameBinary() {
    const char* dir = std::getenv("SD_TEST_BINARY_DIR");
    const std::string game = dir ? std::string(dir) + "/stuntdrive" : "";
    return !game.empty() && fs::exists(game) ? game : "";
}

std::string readFile(const fs::path& file) {
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(WindowGameScreenshots, EachScreenShowsItsOwnPicture) {
    const std::string game = gameBinary();
    if (game.empty()) GTEST_SKIP() << "the game binary is unknown (run through ctest)";
    const fs::path content = fs::path(SD_SOURCE_DIR) / "content/scenes";
    const fs::path work = outputDir() / "game-run";
    fs::remove_all(work);
    fs::create_directories(work);
    std::vector<std::pair<std::string, Picture>> pictures;
    for (const Shot& shot : kShots) {
        if (!fs::exists(content / (std::string(shot.needsScene) + ".json"))) continue;
        const fs::path script = work / (std::string(shot.name) + ".sd");
        std::ofstream(script) << shot.script;
        const fs::path png = outputDir() / (std::string(shot.name) + ".png");
        fs::remove(png);
        const std::string command = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '" + game + "' --data-dir '" +
                                    (work / shot.name).string() + "' --script '" + script.string() + "' --screenshot '" +
                                    png.string() + "' --after " + std::to_string(shot.after) + " > '" +
                                    (work / shot.name).string() + ".log' 2>&1";
        const int status = std::system(command.c_str());
        EXPECT_EQ(status, 0) << shot.name << ": see " << (work / shot.name).string() << ".log";
        Picture p;
        if (!load(png, p)) {
            ADD_FAILURE() << shot.name << ": no screenshot (no OpenGL window?)";
            continue;
        }
        EXPECT_EQ(p.width, 800) << shot.name;
        EXPECT_GT(distinctColours(p), 8u) << shot.name << " looks blank";
        for (const Region& r : shot.regions)
            EXPECT_GE(kindShare(p, r), r.least) << shot.name << ": region " << r.left << "," << r.top << " - " << r.right << ","
                                                << r.bottom << " is not mostly of colour kind " << int(r.kind);
        for (const Strewn& s : shot.strewn)
            EXPECT_GE(hueFamilies(p, s), s.families) << shot.name << ": region " << s.left << "," << s.top << " - " << s.right
                                                     << "," << s.bottom << " is not strewn with many colours";
        pictures.emplace_back(shot.name, std::move(p));
    }
    ASSERT_GE(pictures.size(), 2u) << "the game's scenes are missing";
    for (std::size_t i = 0; i < pictures.size(); ++i)
        for (std::size_t j = i + 1; j < pictures.size(); ++j)
            EXPECT_GT(differingShare(pictures[i].second, pictures[j].second), 0.05)
                << pictures[i].first << " and " << pictures[j].first << " look the same";
}

// Where there is no display SDL would still open its off-screen window, which nobody sees: the game
// must take that as no display and play its headless demo instead.
TEST(WindowGameScreenshots, WithNoDisplayTheGamePlaysItsHeadlessDemo) {
    const std::string game = gameBinary();
    if (game.empty()) GTEST_SKIP() << "the game binary is unknown (run through ctest)";
    const fs::path work = outputDir() / "no-display";
    fs::remove_all(work);
    fs::create_directories(work);
    const fs::path log = work / "run.log";
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy timeout 120 '" +
                                game + "' --data-dir '" + (work / "data").string() + "' --seconds 8 > '" + log.string() +
                                "' 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << readFile(log);
    const std::string out = readFile(log);
    EXPECT_NE(out.find("no display; the autopilot drives the levels headless"), std::string::npos) << out;
    EXPECT_NE(out.find("level 1, vehicle 1"), std::string::npos) << out;
}

}  // namespace
