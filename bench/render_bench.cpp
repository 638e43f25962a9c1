// What drawing costs, in CPU time (every thread of the process: Mesa's software renderer draws on
// threads of its own), each case in a child process of its own so that the renderer's thread count
// can be chosen per case and one case's driver state cannot touch another's:
//   - the time from starting the game to its first frame, beside a bare SDL + OpenGL window that
//     clears and swaps once, each started several times in turn;
//   - a bare window that only clears and swaps (the floor any frame pays), beside the main menu and
//     the garage with every frame drawn, at 800x480 and 1280x720 with one llvmpipe thread
//     (LP_NUM_THREADS=1): CPU milliseconds a frame and the ratio to the bare window. "main menu"
//     is the menu as it is drawn when only its interface changes (a hover, a toast: the still
//     scene is copied from the picture kept of it); "menu, all" draws its scene again every frame;
//   - the idle main menu through the game's own windowed loop for 10 s at 60 Hz (the renderer's
//     default threads): the share of a core it keeps busy, and how many frames it drew;
//   - every level of "GamePlay" while the autopilot drives, level 4 again in a storm of effects
//     round the car (tyre smoke, dust and confetti keeping about 3000 particles alive, the skid-mark
//     ring full), and a busy generated track: frames per second and the share of the frame spent in
//     logic against drawing; the storm's cost as a ratio to the plain level;
//   - the level drawn slowest of them at 800x480 and 1280x720 in each quality preset, beside the
//     same run with materials, shadows and anti-aliasing off.
//
//   bench_render_bench [FRAMES]                 every case (FRAMES drawn frames each, default 300)
//   bench_render_bench --first-frame            the first frame only
//   bench_render_bench --case NAME W H FRAMES   one case in this process (what the parent runs)
//
// The window is SDL's off-screen one unless SDL_VIDEODRIVER says otherwise (x11 under Xvfb: there
// the swap copies each picture to the X server, as a player's window does).
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "components/ads/AdMediation.h"
#include "components/vehicle/AutopilotSwitch.h"
#include "engine/core/Engine.h"
#include "engine/platform/Presenter.h"
#include "engine/platform/window/BareWindow.h"
#include "engine/render/GroundMarks.h"
#include "engine/render/Particles.h"
#include "game/effects/EffectSpawner.h"
#include "game/foundation/PrefKeys.h"
#include "game/level/HudCameraScript.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// CPU seconds of the whole process so far (user and system, all threads).
double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + 1e-6 * double(u.ru_utime.tv_usec + u.ru_stime.tv_usec);
}

// One case's figures, printed by the child as "result key=value ..." and read back by the parent.
using Figures = std::map<std::string, double>;

void report(const Figures& f) {
    std::printf("result");
    for (const auto& [k, v] : f) std::printf(" %s=%.6g", k.c_str(), v);
    std::printf("\n");
    std::fflush(stdout);
}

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

// The garage, reached as a player does: Play on the main menu, the interstitial it asks for closed.
bool openGarage(sd::Engine& engine) {
    sd::SceneObject* play = engine.find("Play Button");
    if (!play || !sd::pressButton(engine, *play)) return false;
    for (int i = 0; i < 5; ++i) {
        engine.frame(1.0f / 60);
        engine.service<sd::ads::AdMediation>().close();
    }
    return engine.find("Garage Panel") != nullptr;
}

bool isLevel(const std::string& name) { return name.rfind("level", 0) == 0; }

// The levels "GamePlay" holds.
int levelCount() {
    sd::Engine engine;
    if (!engine.start("GamePlay") || !game::HudCameraScript::instance) return 0;
    return int(game::HudCameraScript::instance->levels.size());
}

bool setUp(sd::Engine& engine, const std::string& name) {
    if (name == "busy") return loadBusyTrack(engine);
    if (isLevel(name)) {  // "levelN": level N; "level-fx": level 4 in the storm
        engine.prefs().setInt(game::keys::Vehicle, 1);
        engine.prefs().setInt(game::keys::Level, name == "level-fx" ? 4 : std::atoi(name.c_str() + 5));
        if (!engine.start("GamePlay") || !game::HudCameraScript::instance) return false;
        game::HudCameraScript::instance->OnclickInfo();
        sd::vehicle::AutopilotSwitch::set(engine, true);
        return true;
    }
    if (!engine.start("Main Menu")) return false;
    // The banner comes and the link strip eases its buttons to their sizes, as on the splash's way
    // in: the menu the player then leaves alone.
    for (int i = 0; i < 6 * 60; ++i) engine.frame(1.0f / 60);
    return name != "garage" || openGarage(engine);
}

// A bare window: clear and swap, nothing else.
int bareWindow(int width, int height, int frames) {
    sd::BareWindow window;
    if (!window.open(width, height)) return 1;
    if (frames == 0) {  // the first picture only
        window.frame();
        std::fprintf(stderr, "first frame, %.0f ms of CPU\n", 1000 * cpuSeconds());
        return 0;
    }
    for (int i = 0; i < 20; ++i) window.frame();
    const double cpu0 = cpuSeconds();
    const auto t0 = Clock::now();
    for (int i = 0; i < frames; ++i) window.frame();
    report({{"cpu_ms", 1000 * (cpuSeconds() - cpu0) / frames}, {"wall_ms", 1000 * since(t0) / frames}});
    return 0;
}

int runCase(const std::string& name, int width, int height, int frames) {
    if (name == "bare") return bareWindow(width, height, frames);
    if (name == "bare-first") return bareWindow(width, height, 0);
    sd::Engine engine;
    if (!setUp(engine, name)) {
        for (const std::string& line : engine.log().lines()) std::fprintf(stderr, "%s\n", line.c_str());
        return 1;
    }
    // The look asked for: a quality preset, and the bare picture (no materials, shadows or
    // anti-aliasing) it is compared with.
    if (const char* q = std::getenv("SD_BENCH_QUALITY")) {
        for (int i = 0; i < 4; ++i)
            if (std::string(q) == sd::kQualityChoiceNames[i]) engine.platform().forceGraphics(sd::QualityChoice(i), std::nullopt);
    }
    if (const char* samples = std::getenv("SD_BENCH_SAMPLES"))
        engine.platform().forceGraphics(engine.platform().graphicsMode().quality, std::atoi(samples));
    if (const char* bare = std::getenv("SD_BENCH_BARE"); bare && std::string(bare) == "1") {
        engine.platform().setBareLook(true);
        engine.platform().forceGraphics(engine.platform().graphicsMode().quality, 0);
    }
    sd::WindowOptions options;
    options.width = width;
    options.height = height;
    const bool idle = name == "idle";
    options.vsync = idle;  // the idle menu runs at the display's rate; the others as fast as they draw
    options.redrawStill = !idle;  // every frame drawn, though a still menu would show its last picture
    auto presenter = sd::makeWindowPresenter(engine, options);
    if (!presenter) {
        std::fprintf(stderr, "render_bench: no window could be opened\n");
        return 1;
    }
    if (idle) {
        // The game's windowed loop, as the player leaves the main menu alone for ten seconds.
        for (int i = 0; i < 30; ++i) {
            presenter->pollEvents(engine);
            engine.frame(presenter->nextFrameSeconds());
            presenter->present(engine);
        }
        const double cpu0 = cpuSeconds();
        const auto t0 = Clock::now();
        const std::uint64_t drawn0 = presenter->framesDrawn();
        int loops = 0;
        while (since(t0) < 10.0) {
            presenter->pollEvents(engine);
            engine.frame(presenter->nextFrameSeconds());
            presenter->present(engine);
            ++loops;
        }
        const double wall = since(t0);
        report({{"cores", (cpuSeconds() - cpu0) / wall},
                {"loops_per_s", loops / wall},
                {"drawn", double(presenter->framesDrawn() - drawn0)}});
        engine.shutdown();
        return 0;
    }
    sd::SceneObject* camera = engine.findByName("Main Camera");
    const bool storm = name == "level-fx";
    const bool level = isLevel(name), busy = name == "busy";
    // The menu with its scene drawn again every frame (the camera nudged), not copied from the
    // picture kept while it stands still.
    const bool nudged = name == "menu-moving";
    // Warm-up: uploads, shader compiles, first-touch costs; on a level, the countdown too, so the
    // measured frames are driven ones.
    const int warmUp = level ? 300 : 20;
    for (int i = 0; i < warmUp; ++i) {
        presenter->pollEvents(engine);
        engine.frame(1.0f / 60);
        presenter->present(engine);
    }
    auto carPosition = [&] {
        game::HudCameraScript* hud = level ? game::HudCameraScript::instance.get() : nullptr;
        return hud && hud->target ? hud->target->position() : sd::Vec3(0);
    };
    const sd::Vec3 carFrom = carPosition();
    // The storm: what a slide across a dusty road throws, and a finish's confetti, every frame.
    game::EffectSpawner spawner(3);
    sd::ParticleSystem& particles = engine.services().get<sd::ParticleSystem>();
    sd::GroundMarks& marks = engine.services().get<sd::GroundMarks>();
    const int track = storm ? marks.openTrack() : -1;
    if (storm)  // the mark ring full from the start: a long slide in circles round the start
        for (int i = 0; i < marks.capacity() + 2; ++i) {
            const float a = float(i) * 0.02f;
            marks.lay(track, carFrom + sd::Vec3(std::cos(a), 0, std::sin(a)) * (6.0f + float(i) * 0.01f), sd::Vec3(0, 1, 0),
                      sd::Vec3(std::cos(a), 0, std::sin(a)), 0.25f, 1);
        }
    auto stormFrame = [&] {
        game::EffectSource source;
        source.position = carPosition();
        source.strength = 1;
        spawner.emit(particles, game::EffectKind::Smoke, source, 12);
        source.tint = sd::Vec4(0.72f, 0.62f, 0.48f, 1);
        spawner.emit(particles, game::EffectKind::Dust, source, 12);
        source.position += sd::Vec3(0, 2, 0);
        source.floorY = carFrom.y - 1;
        spawner.emit(particles, game::EffectKind::Confetti, source, 8);
    };
    int liveSum = 0;
    double logic = 0, render = 0;
    const double cpu0 = cpuSeconds();
    const auto start = Clock::now();
    for (int i = 0; i < frames; ++i) {
        if (camera && busy)  // drive down the road so culling and shadows keep changing
            camera->transform().setPosition(sd::Vec3(std::sin(float(i) * 0.01f) * 2, 5, -14 + float(i % 600) * 0.45f));
        if (camera && nudged) camera->transform().translate(sd::Vec3(i % 2 ? 0.001f : -0.001f, 0, 0));
        presenter->pollEvents(engine);
        auto t = Clock::now();
        if (storm) stormFrame();
        engine.frame(1.0f / 60);
        logic += since(t);
        liveSum += particles.liveCount();
        t = Clock::now();
        presenter->present(engine);
        render += since(t);
    }
    const double total = since(start);
    Figures f{{"cpu_ms", 1000 * (cpuSeconds() - cpu0) / frames},
              {"wall_ms", 1000 * total / frames},
              {"logic_share", logic / total},
              {"draw_share", render / total}};
    if (level) f["car_m"] = sd::math::distance(carFrom, carPosition());
    if (storm) f["particles"] = double(liveSum) / frames;
    report(f);
    engine.shutdown();
    return 0;
}

// A child process whose standard output and error come back through one pipe.
struct Child {
    pid_t pid = 0;
    int out = -1;
    Clock::time_point started;

    // `unset`: variables left out of this process's environment; `set`: NAME=VALUE added.
    bool spawn(const std::vector<std::string>& args, const std::vector<std::string>& unset, const std::vector<std::string>& set) {
        int fds[2];
        if (pipe(fds) != 0) return false;
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string kv = *e;
            bool keep = true;
            for (const std::string& name : unset) keep = keep && kv.rfind(name + "=", 0) != 0;
            if (keep) env.push_back(kv);
        }
        env.insert(env.end(), set.begin(), set.end());
        std::vector<char*> envp, argv;
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        std::vector<std::string> a = args;
        for (std::string& x : a) argv.push_back(x.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        started = Clock::now();
        const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        if (spawned != 0) {
            close(fds[0]);
            return false;
        }
        out = fds[0];
        return true;
    }
    // Reads until a line holding `marker` has come (true, the line in `line`, the time since the
    // spawn in `seconds`) or the output ends.
    bool readUntil(const std::string& marker, std::string& line, double& seconds) {
        std::string text;
        char buf[512];
        for (ssize_t n; (n = read(out, buf, sizeof buf)) > 0;) {
            text.append(buf, std::size_t(n));
            const std::size_t at = text.find(marker);
            if (at == std::string::npos || text.find('\n', at) == std::string::npos) continue;
            seconds = since(started);
            const std::size_t from = text.rfind('\n', at);
            line = text.substr(from == std::string::npos ? 0 : from + 1, text.find('\n', at) - (from == std::string::npos ? 0 : from + 1));
            return true;
        }
        return false;
    }
    std::string readAll() {
        std::string text;
        char buf[512];
        for (ssize_t n; (n = read(out, buf, sizeof buf)) > 0;) text.append(buf, std::size_t(n));
        return text;
    }
    // Waits for the end (asking it to quit first when `stop`); true when it ended well.
    bool finish(bool stop) {
        if (stop) kill(pid, SIGTERM);
        readAll();
        close(out);
        int status = 0;
        waitpid(pid, &status, 0);
        return stop || (WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
};

// Runs one case in a child process, with one llvmpipe thread or the default, and reads back its figures.
// `look`: variables for the case ("SD_BENCH_QUALITY=high", "SD_BENCH_BARE=1", "SD_BENCH_SAMPLES=0").
bool runChild(const std::string& name, int width, int height, int frames, bool oneThread, Figures& out,
              std::vector<std::string> look = {}) {
    Child child;
    if (oneThread) look.push_back("LP_NUM_THREADS=1");
    if (!child.spawn({"/proc/self/exe", "--case", name, std::to_string(width), std::to_string(height), std::to_string(frames)},
                     {"LP_NUM_THREADS", "SD_BENCH_QUALITY", "SD_BENCH_BARE", "SD_BENCH_SAMPLES"}, look))
        return false;
    const std::string text = child.readAll();
    if (!child.finish(false)) return false;
    const std::size_t at = text.rfind("result");
    if (at == std::string::npos) return false;
    std::istringstream line(text.substr(at + 6));
    for (std::string kv; line >> kv;)
        if (const std::size_t eq = kv.find('='); eq != std::string::npos) out[kv.substr(0, eq)] = std::atof(kv.c_str() + eq + 1);
    return true;
}

// The time from starting a program to its first picture: the game (its window, as a player starts
// it, with whatever sound there is: none here, so the device is probed in vain) beside a bare SDL
// window that only clears and swaps once, each started several times in turn.
int firstFrames() {
    constexpr int kRuns = 7;
    char dir[] = "/tmp/sd-first-frame-XXXXXX";
    if (!mkdtemp(dir)) return 1;
    std::vector<double> game, gameOwn, bare, gameCpu, bareCpu;
    auto cpuIn = [](const std::string& line) { return std::atof(line.c_str() + line.find(", ") + 2); };
    std::string sample;
    for (int run = 0; run < kRuns; ++run) {
        Child g;
        std::string line;
        double seconds = 0;
        if (g.spawn({SD_GAME_BINARY, "--verbose", "--window", "800x480", "--data-dir", dir}, {"SDL_AUDIODRIVER"}, {}) &&
            g.readUntil("first frame after", line, seconds)) {
            game.push_back(1000 * seconds);
            gameOwn.push_back(std::atof(line.c_str() + line.find("after") + 6));
            gameCpu.push_back(cpuIn(line));
            sample = line;
        }
        g.finish(true);
        Child b;
        if (b.spawn({"/proc/self/exe", "--case", "bare-first", "800", "480", "1"}, {}, {}) &&
            b.readUntil("first frame", line, seconds)) {
            bare.push_back(1000 * seconds);
            bareCpu.push_back(cpuIn(line));
        }
        b.finish(false);
    }
    std::filesystem::remove_all(dir);
    if (game.empty() || bare.empty()) {
        std::printf("render_bench: the first frame could not be measured (no window?)\n");
        return 1;
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    auto best = [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); };
    std::printf("render_bench: time to the first frame, %d starts each, from the start of the process\n", kRuns);
    std::printf("  the game                 median %6.0f ms, best %6.0f ms, CPU %5.0f ms  (its own count from main: median %.0f ms)\n",
                median(game), best(game), median(gameCpu), median(gameOwn));
    std::printf("  a bare SDL + GL window   median %6.0f ms, best %6.0f ms, CPU %5.0f ms\n", median(bare), best(bare),
                median(bareCpu));
    std::printf("  ratio                    %6.2f  (game / bare window, medians; CPU %.2f); goal: the game within 200 ms: %s\n",
                median(game) / median(bare), median(gameCpu) / median(bareCpu), median(game) <= 200 ? "met" : "NOT met");
    std::printf("  the game's line: %s\n", sample.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (argc == 6 && std::string(argv[1]) == "--case")
        return runCase(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]));
    if (argc == 2 && std::string(argv[1]) == "--first-frame") return firstFrames();
    const int frames = argc > 1 ? std::max(30, std::atoi(argv[1])) : 300;
    int status = firstFrames();

    std::printf("render_bench: CPU time a drawn frame, one llvmpipe thread (%d frames each)\n", frames);
    std::printf("  %-12s %10s %12s %12s %10s\n", "case", "size", "CPU ms", "wall ms", "x bare");
    for (const auto& [w, h] : {std::pair{800, 480}, std::pair{1280, 720}}) {
        Figures bare;
        if (!runChild("bare", w, h, frames, true, bare)) status = 1;
        const std::string size = std::to_string(w) + "x" + std::to_string(h);
        std::printf("  %-12s %10s %12.2f %12.2f %10s\n", "bare window", size.c_str(), bare["cpu_ms"], bare["wall_ms"], "1.00");
        for (const auto& [name, label] : {std::pair{"menu", "main menu"}, std::pair{"menu-moving", "menu, all"},
                                          std::pair{"garage", "garage"}}) {
            Figures f;
            if (!runChild(name, w, h, frames, true, f)) {
                std::printf("  %-12s %10s failed\n", label, size.c_str());
                status = 1;
                continue;
            }
            std::printf("  %-12s %10s %12.2f %12.2f %10.2f\n", label, size.c_str(), f["cpu_ms"], f["wall_ms"],
                        bare["cpu_ms"] > 0 ? f["cpu_ms"] / bare["cpu_ms"] : 0.0);
        }
    }

    std::printf("render_bench: the idle main menu in the game's loop for 10 s at 60 Hz (default llvmpipe threads)\n");
    for (const auto& [w, h] : {std::pair{800, 480}, std::pair{1280, 720}}) {
        Figures f;
        if (!runChild("idle", w, h, frames, false, f)) {
            std::printf("  %dx%d failed\n", w, h);
            status = 1;
            continue;
        }
        std::printf("  %4dx%-4d  %5.2f cores busy, %5.1f frames a second, %4.0f of them drawn\n", w, h, f["cores"],
                    f["loops_per_s"], f["drawn"]);
    }

    std::printf("render_bench: moving scenes at 800x480 (default llvmpipe threads, %d frames)\n", frames);
    double plainLevelMs = 0;
    std::string heaviest = "level4";  // the level drawn slowest, for the look's table below
    double heaviestMs = 0;
    std::vector<std::pair<std::string, std::string>> moving;
    for (int n = 1, levels = levelCount(); n <= levels; ++n)
        moving.emplace_back("level" + std::to_string(n), "level " + std::to_string(n) + " while the autopilot drives");
    moving.emplace_back("level-fx", "level 4 in a storm of effects");
    moving.emplace_back("busy", "the busy track (~450 meshes)");
    for (const auto& [name, label] : moving) {
        Figures f;
        if (!runChild(name, 800, 480, frames, false, f)) {
            std::printf("  %s failed\n", label.c_str());
            status = 1;
            continue;
        }
        std::printf("  %-36s %6.1f fps, %6.2f CPU ms a frame, logic %4.1f%%, drawing %4.1f%%", label.c_str(), 1000 / f["wall_ms"],
                    f["cpu_ms"], 100 * f["logic_share"], 100 * f["draw_share"]);
        if (f.count("car_m")) std::printf(", the car drove %.0f m", f["car_m"]);
        if (name == "level4") plainLevelMs = f["wall_ms"];
        if (name.rfind("level", 0) == 0 && name != "level-fx" && f["wall_ms"] > heaviestMs) {
            heaviestMs = f["wall_ms"];
            heaviest = name;
        }
        if (f.count("particles") && plainLevelMs > 0)
            std::printf(", %.0f particles live, %.2fx the plain level's frame", f["particles"], f["wall_ms"] / plainLevelMs);
        std::printf("\n");
    }
    // The look: each quality preset on the heaviest level while the autopilot drives, against the
    // same run with materials, shadows and anti-aliasing off, side by side.
    std::printf("render_bench: the look on the heaviest level, %s, while the autopilot drives (default llvmpipe threads, %d frames)\n",
                heaviest.c_str(), frames);
    for (const auto& [w, h] : {std::pair{800, 480}, std::pair{1280, 720}}) {
        for (const char* quality : {"low", "medium", "high"}) {
            Figures full, bare;
            const std::string q = std::string("SD_BENCH_QUALITY=") + quality;
            if (!runChild(heaviest, w, h, frames, false, full, {q}) ||
                !runChild(heaviest, w, h, frames, false, bare, {q, "SD_BENCH_BARE=1"})) {
                std::printf("  %dx%d %s failed\n", w, h, quality);
                status = 1;
                continue;
            }
            std::printf("  %4dx%-4d %-6s  %6.1f fps, bare %6.1f fps: %4.2f of the bare frame rate\n", w, h, quality,
                        1000 / full["wall_ms"], 1000 / bare["wall_ms"], bare["wall_ms"] / full["wall_ms"]);
        }
    }
    return status;
}
