// The long-run soak (not a CI test): the real game headless on a real save store, the autopilot
// driving level after level (through the results scene, now and then back to the main menu) for a
// day of game time. Prints the resident memory after the first level and at the end, the journal's
// and the log's sizes, and the levels driven: memory must not grow with the length of the run.
//
//   soak_long_run [--hours 24] [--frame-time 0.0166667]
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <string>
#include <unistd.h>

#include "app/GameRun.h"
#include "components/vehicle/AutopilotSwitch.h"
#include "engine/core/Engine.h"
#include "game/foundation/PrefKeys.h"
#include "game/foundation/SceneNames.h"

namespace {

namespace fs = std::filesystem;

double residentMb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// The resident memory's parts as the kernel counts them (kB): "RssAnon", "RssFile", "RssShmem".
long statusKb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string name;
    long value = 0;
    while (status >> name) {
        if (name == std::string(field) + ":") {
            status >> value;
            return value;
        }
        status.ignore(1 << 20, '\n');
    }
    return 0;
}

// What the program's allocations hold, apart from what the allocator keeps around them.
double heapMb() { return double(mallinfo2().uordblks) / (1024.0 * 1024.0); }

// Frames until `done` or `limit` seconds of game time.
template <class Done>
bool runUntil(sd::Engine& e, float dt, double limit, Done done) {
    const double end = e.time().realTimeExact() + limit;
    while (!done()) {
        if (e.time().realTimeExact() >= end) return false;
        e.frame(dt);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    double hours = 24;
    float dt = 1.0f / 60.0f;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--hours") hours = std::atof(argv[i + 1]);
        if (a == "--frame-time") dt = float(std::atof(argv[i + 1]));
    }
    char pattern[] = "/tmp/sd-soak-long-XXXXXX";
    const fs::path dir = mkdtemp(pattern);
    sd::app::Options options;
    options.headless = true;
    options.dataDir = dir / "data";
    options.frameTime = dt;
    auto engine = sd::app::makeEngine(options);
    sd::Engine& e = *engine;
    if (!e.start(sd::app::kFirstScene)) return 1;
    const double total = hours * 3600.0;
    using namespace game;
    runUntil(e, dt, 10, [&] { return e.scenes().currentName() == scenes::MainMenu; });
    sd::vehicle::AutopilotSwitch::set(e, true);

    double afterFirstLevel = 0, heapAfterFirstLevel = 0, atEnd = 0, heapAtEnd = 0;
    long levels = 0, completed = 0, menus = 0;
    while (e.time().realTimeExact() < total) {
        const int level = int(levels % 10) + 1;
        e.prefs().setInt(keys::Vehicle, int(levels % 6) + 1);
        e.prefs().setInt(keys::Level, level);
        e.scenes().load(scenes::GamePlay);
        runUntil(e, dt, 5, [&] { return e.scenes().currentName() == scenes::GamePlay; });
        if (sd::Behaviour* hud = e.findBehaviour("HudCameraScript")) {
            std::string error;
            e.registry().call(*hud, "OnclickInfo", nullptr, error);
        }
        runUntil(e, dt, 600, [&] { return e.scenes().currentName() == scenes::GameOverScene; });
        ++levels;
        completed += e.prefs().getString(keys::GameOver) == outcome::LevelComplete;
        runUntil(e, dt, 3, [] { return false; });  // the results screen, as a player sees it
        // Both measures at the same moment of a level's cycle: its results screen.
        if (levels == 1) afterFirstLevel = residentMb(), heapAfterFirstLevel = heapMb();
        atEnd = residentMb(), heapAtEnd = heapMb();
        if (levels % 10 == 0 && e.time().realTimeExact() < total) {  // back through the main menu now and then
            e.scenes().load(scenes::MainMenu);
            runUntil(e, dt, 5, [] { return false; });
            ++menus;
        }
        if (levels % std::max(1L, long(std::getenv("SOAK_EVERY") ? std::atol(std::getenv("SOAK_EVERY")) : 100)) == 0)
            std::printf("  %6.1f h of game time: %ld levels, resident %.1f MB (anonymous %ld kB, files %ld kB, shared %ld kB), heap in "
                        "use %.1f MB of %.1f, journal %zu lines, log %zu lines\n",
                        e.time().realTimeExact() / 3600.0, levels, residentMb(), statusKb("RssAnon"), statusKb("RssFile"),
                        statusKb("RssShmem"), heapMb(), double(mallinfo2().arena) / 1048576.0, e.journal().size(), e.log().size());
        std::fflush(stdout);
    }
    std::printf("long-run soak: %.1f h of game time at %.4f s a frame, %ld levels driven (%ld completed), %ld visits to the main menu\n",
                e.time().realTimeExact() / 3600.0, double(dt), levels, completed, menus);
    std::printf("  resident memory after the first level: %.1f MB, at the end: %.1f MB (%+.1f%%)\n", afterFirstLevel, atEnd,
                100.0 * (atEnd - afterFirstLevel) / afterFirstLevel);
    std::printf("  heap in use after the first level: %.1f MB, at the end: %.1f MB\n", heapAfterFirstLevel, heapAtEnd);
    std::printf("  journal: %zu lines kept, %zu dropped; log: %zu lines kept\n", e.journal().size(), e.journal().dropped(),
                e.log().size());
    engine->shutdown();
    engine.reset();
    std::error_code ec;
    fs::remove_all(dir, ec);
    const bool ok = atEnd <= afterFirstLevel * 1.10;
    std::printf("%s\n", ok ? "memory bounded" : "MEMORY GREW");
    return ok ? 0 : 1;
}
