#include "app/GameRun.h"

#include <cmath>
#include <cstdio>
#include <iostream>

#include "app/GameIdentity.h"
#include "app/PendingNotifications.h"
#include "components/common/MessageToasts.h"
#include "components/settings/PlayerSettings.h"
#include "engine/platform/UserDirs.h"
#include "engine/ui/UiNavigation.h"
#include "app/ReplayRun.h"
#include "app/ScriptRunner.h"
#include "components/ads/AdMediation.h"
#include "components/vehicle/AutopilotSwitch.h"
#include "engine/core/FieldsJson.h"
#include "engine/prefs/DataDirLock.h"
#include "game/foundation/PrefKeys.h"
#include "game/foundation/SceneNames.h"

namespace sd::app {

std::filesystem::path dataDirOf(const Options& options) {
    const AppIdentity id = gameIdentity();
    return options.dataDir.empty() ? defaultDataDir(id.name, id.dataDirVariable) : options.dataDir;
}

std::unique_ptr<Engine> makeEngine(const Options& options, bool storeInMemory) {
    EngineOptions eo;
    eo.app = gameIdentity();
    eo.contentDir = contentDir(options);
    if (!storeInMemory) eo.dataDir = dataDirOf(options);
    eo.readOnlySave = options.readOnlySave;
    eo.headless = options.headless;
    eo.echoLog = options.verbose;
    auto engine = std::make_unique<Engine>(eo);
    engine->log().info("content: " + engine->contentDir().string());
    engine->service<UiKeyNavigator>();  // the arrow keys, Return and the gamepad work the interface
    engine->service<comp::MessageToasts>();  // "Screenshot saved: ..." and the like
    // The player's settings: beside a store in memory none are read or written.
    engine->service<settings::PlayerSettings>().open(storeInMemory ? std::filesystem::path() : settingsDir(options));
    engine->platform().forceGraphics(options.quality, options.samples);
    const std::filesystem::path pictures = picturesDir();
    engine->platform().setScreenshotDir(pictures.empty() ? eo.dataDir : pictures / "stuntdrive");
    return engine;
}

WindowOptions windowOptions(const Options& options, const Engine& engine) {
    WindowOptions w = options.window;
    const settings::DisplaySettings* d = nullptr;
    if (auto* s = engine.findService<settings::PlayerSettings>()) d = &s->values().display;
    if (!options.windowSizeGiven) {
        if (!w.screenshotFile.empty()) {
            // A screenshot run shows the design size, whatever the player's window: pictures compare.
            w.width = int(kDesignWidth);
            w.height = int(kDesignHeight);
        } else {
            w.width = d ? d->width : 0;  // 0: what fits the display
            w.height = d ? d->height : 0;
            w.fitDisplay = true;  // a remembered size from another screen may no longer fit this one
            w.positioned = d && d->width > 0;
            if (d) {
                w.x = d->x;
                w.y = d->y;
            }
        }
    }
    if (d && w.screenshotFile.empty()) {
        w.fullscreen = w.fullscreen || d->fullscreen;
        w.vsync = w.vsync && d->vsync;
    }
    return w;
}

int runWindowed(Engine& engine, Presenter& presenter) {
    // Frames last whole milliseconds, what is left over carried to the next: a run's recording keeps
    // a window's frame lengths in half a byte each (components/replay/ReplayFile.h).
    double owed = 0;
    while (!presenter.closeRequested() && !engine.platform().quitRequested()) {
        presenter.pollEvents(engine);
        owed += double(presenter.nextFrameSeconds());
        const double ms = std::floor(owed * 1000.0);
        owed -= ms / 1000.0;
        const float seconds = float(ms / 1000.0);
        if (!watchReplayFrame(engine, seconds)) engine.frame(seconds);
        presenter.present(engine);
    }
    engine.shutdown();
    return 0;
}

namespace {

// Runs frames until `done` says so or `limit` seconds of real time have passed; false on the limit.
// The demo's player closes every full-screen ad at once (the game waits behind one).
template <class Done>
bool runUntil(Engine& engine, float frameTime, double limit, Done done) {
    const double end = engine.time().realTimeExact() + limit;
    while (!done()) {
        if (engine.time().realTimeExact() >= end || engine.platform().quitRequested()) return false;
        if (auto* ads = engine.findService<ads::AdMediation>(); ads && ads->fullScreenAdShowing()) ads->close();
        engine.frame(frameTime);
    }
    return true;
}

}  // namespace

int runHeadlessDemo(Engine& engine, const Options& options) {
    // The autopilot drives the levels in turn, from the splash on, as a player would reach them:
    // with no display this shows the whole game running. Its own store keeps the player's untouched.
    const double budget = options.seconds > 0 ? options.seconds : 900.0;
    const float dt = options.frameTime;
    std::printf("stuntdrive: no display; the autopilot drives the levels headless (%.0f s of game)\n", budget);
    const bool menu = runUntil(engine, dt, 10, [&] { return engine.scenes().currentName() == game::scenes::MainMenu; });
    std::printf("  %7.1f s  scene %s\n", engine.time().realTimeExact(), engine.scenes().currentName().c_str());
    if (!menu) {
        std::fprintf(stderr, "stuntdrive: the main menu did not open\n");
        return 1;
    }
    vehicle::AutopilotSwitch::set(engine, true);
    int completed = 0;
    for (int level = 1; level <= 10 && engine.time().realTimeExact() < budget; ++level) {
        const int vehicle = (level - 1) % 6 + 1;
        engine.prefs().setInt(game::keys::Vehicle, vehicle);
        engine.prefs().setInt(game::keys::Level, level);
        engine.scenes().load(game::scenes::GamePlay);
        runUntil(engine, dt, 5, [&] { return engine.scenes().currentName() == game::scenes::GamePlay; });
        if (Behaviour* hud = engine.findBehaviour("HudCameraScript")) {
            std::string error;
            engine.registry().call(*hud, "OnclickInfo", nullptr, error);
        }
        std::printf("  %7.1f s  level %d, vehicle %d\n", engine.time().realTimeExact(), level, vehicle);
        double nextLine = engine.time().realTimeExact() + 30;
        const bool ended = runUntil(engine, dt, budget - engine.time().realTimeExact(), [&] {
            if (engine.time().realTimeExact() >= nextLine) {
                nextLine += 30;
                std::string timer;
                if (Behaviour* hud = engine.findBehaviour("HudCameraScript")) fieldDisplay(*hud, "timeRemaning", timer);
                std::printf("  %7.1f s    driving, timer %s\n", engine.time().realTimeExact(), timer.c_str());
            }
            return engine.scenes().currentName() == game::scenes::GameOverScene;
        });
        const std::string outcome = engine.prefs().getString(game::keys::GameOver);
        std::printf("  %7.1f s  level %d: %s\n", engine.time().realTimeExact(), level, ended ? outcome.c_str() : "still driving");
        std::fflush(stdout);
        if (!ended) break;
        completed += outcome == game::outcome::LevelComplete;
    }
    std::printf("stuntdrive: %d level(s) completed in %.0f s of game\n", completed, engine.time().realTimeExact());
    engine.shutdown();
    return 0;
}

std::unique_ptr<DataDirLock> lockSave(const Options& options, const ErrorDialog& showError, int& status) {
    const std::filesystem::path dir = dataDirOf(options);
    if (dir.empty()) return nullptr;  // no home: the store lives in memory, nothing to share
    auto lock = std::make_unique<DataDirLock>(dir);
    if (lock->state() == DataDirLock::State::HeldByAnother) {
        const std::string who = lock->holder() > 0 ? " (process " + std::to_string(lock->holder()) + ")" : "";
        const std::string message = "another game" + who + " is already playing on the save in " + dir.string() +
                                    "; close it first, or start with --read-only-save to play without saving";
        std::fprintf(stderr, "stuntdrive: %s\n", message.c_str());
        if (!options.headless && showError) showError(message);
        status = kSaveInUseStatus;
        return nullptr;
    }
    // A lock that cannot be made (a read-only disk) is no reason not to play: the store says why it
    // cannot save.
    return lock;
}

int runGame(const Options& options, const PresenterFactory& makePresenter, const ErrorDialog& showError) {
    if (options.notifications) {
        // Only looks: it may run beside the game.
        Options reading = options;
        reading.readOnlySave = true;
        std::unique_ptr<Engine> engine = makeEngine(reading);
        return printPendingNotifications(*engine, std::cout);
    }
    if (!options.replay.empty()) {
        return runReplay(options, makePresenter);
    }
    const bool demo = options.script.empty() && (options.headless || !makePresenter);
    // Held until the engine (and its store) is gone: declared first, released last.
    std::unique_ptr<DataDirLock> lock;
    if (!demo && !options.readOnlySave) {
        int status = 0;
        lock = lockSave(options, showError, status);
        if (status != 0) return status;
    }
    if (options.readOnlySave) std::fprintf(stderr, "stuntdrive: --read-only-save: nothing this run changes is saved\n");
    std::unique_ptr<Engine> engine = makeEngine(options, demo);
    std::unique_ptr<Presenter> presenter;
    if (!options.headless && makePresenter) {
        presenter = makePresenter(*engine, windowOptions(options, *engine));
        if (!presenter) std::fprintf(stderr, "stuntdrive: no display could be opened; running headless\n");
    }
    engine->platform().launchBrowser = presenter != nullptr;
    if (!options.script.empty()) {
        ScriptRunner runner(*engine, options, presenter.get());
        const int status = runner.run();
        if (status == 0 && presenter && presenter->screenshotFailed()) return 2;
        return status;
    }
    if (!presenter && !demo) {
        // The headless demo plays on a store of its own in memory: the player's progress is left alone.
        engine.reset();
        lock.reset();
        engine = makeEngine(options, true);
    }
    if (!engine->start(kFirstScene)) {
        for (const std::string& line : engine->log().lines()) std::fprintf(stderr, "%s\n", line.c_str());
        return 1;
    }
    if (presenter) {
        const int status = runWindowed(*engine, *presenter);
        return presenter->screenshotFailed() ? 2 : status;
    }
    return runHeadlessDemo(*engine, options);
}

}  // namespace sd::app
