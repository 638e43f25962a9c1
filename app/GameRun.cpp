#include "app/GameRun.h"

#include <cstdio>
#include <iostream>

#include "app/PendingNotifications.h"
#include "app/ScriptRunner.h"

namespace sd::app {

std::unique_ptr<Engine> makeEngine(const Options& options) {
    EngineOptions eo;
    eo.contentDir = options.contentDir;
    eo.dataDir = options.dataDir.empty() ? defaultDataDir("stuntdrive") : options.dataDir;
    eo.headless = options.headless;
    eo.echoLog = options.verbose;
    return std::make_unique<Engine>(eo);
}

int runWindowed(Engine& engine, Presenter& presenter) {
    while (!presenter.closeRequested() && !engine.platform().quitRequested()) {
        presenter.pollEvents(engine);
        engine.frame(presenter.nextFrameSeconds());
        presenter.present(engine);
    }
    engine.shutdown();
    return 0;
}

int runHeadlessDemo(Engine& engine, const Options& options) {
    const float seconds = options.seconds > 0 ? options.seconds : 60.0f;
    std::string lastScene = engine.scenes().currentName();
    std::printf("stuntdrive: headless run of %.0f s (no display); scene %s\n", double(seconds), lastScene.c_str());
    double nextReport = 10;
    while (engine.time().realTimeExact() < double(seconds) && !engine.platform().quitRequested()) {
        engine.frame(options.frameTime);
        const std::string& scene = engine.scenes().currentName();
        if (scene != lastScene) {
            std::printf("  %6.1f s  scene %s\n", engine.time().realTimeExact(), scene.c_str());
            lastScene = scene;
        }
        if (engine.time().realTimeExact() >= nextReport) {
            std::printf("  %6.1f s  ...\n", engine.time().realTimeExact());
            nextReport += 10;
        }
    }
    std::fflush(stdout);
    engine.shutdown();
    return 0;
}

int runGame(const Options& options, const PresenterFactory& makePresenter) {
    std::unique_ptr<Engine> engine = makeEngine(options);
    if (options.notifications) return printPendingNotifications(*engine, std::cout);
    std::unique_ptr<Presenter> presenter;
    if (!options.headless && makePresenter) {
        presenter = makePresenter(*engine, options.window);
        if (!presenter) std::fprintf(stderr, "stuntdrive: no display could be opened; running headless\n");
    }
    engine->platform().launchBrowser = presenter != nullptr;
    if (!options.script.empty()) {
        ScriptRunner runner(*engine, options, presenter.get());
        return runner.run();
    }
    if (!engine->start(kFirstScene)) {
        for (const std::string& line : engine->log().lines()) std::fprintf(stderr, "%s\n", line.c_str());
        return 1;
    }
    if (presenter) return runWindowed(*engine, *presenter);
    return runHeadlessDemo(*engine, options);
}

}  // namespace sd::app
