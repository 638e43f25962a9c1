#include "app/ReplayRun.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "app/GameRun.h"
#include "components/ads/AdMediation.h"
#include "components/replay/ReplayFile.h"
#include "components/replay/ReplayPlayback.h"
#include "game/foundation/PrefKeys.h"
#include "game/foundation/SceneNames.h"

namespace sd::app {

std::optional<replay::Replay> playRecordedRun(Engine& engine, const replay::Replay& recorded, Presenter* presenter) {
    engine.prefs().setInt(game::keys::Level, recorded.level);
    engine.prefs().setInt(game::keys::Vehicle, recorded.vehicle);
    auto& playback = engine.service<replay::ReplayPlayback>();
    playback.start(recorded);
    if (engine.scenes().currentName().empty()) {
        if (!engine.start(game::scenes::GamePlay)) return std::nullopt;
    } else {
        engine.scenes().load(game::scenes::GamePlay);
    }
    float seconds = 0;
    while (playback.nextFrame(seconds)) {
        if (presenter) {
            if (presenter->closeRequested()) break;
            presenter->pollEvents(engine);
        }
        // A full-screen ad would hold the game back: the replay's viewer closes it at once.
        if (auto* ads = engine.findService<ads::AdMediation>(); ads && ads->fullScreenAdShowing()) ads->close();
        engine.frame(seconds);
        if (presenter) presenter->present(engine);
    }
    playback.stop();
    return std::move(playback.result);
}

bool watchReplayFrame(Engine& engine, float displaySeconds) {
    auto* playback = engine.findService<replay::ReplayPlayback>();
    if (!playback || !playback->watching()) return false;
    Input& in = engine.input();
    auto pressed = [&in](std::initializer_list<const char*> keys) {
        bool any = false;
        for (const char* k : keys) any = in.keyDown(k) || any;
        return any;
    };
    char speed[48];
    const bool leave = pressed({"Escape", Input::kBackKey, "GamepadB"});
    if (pressed({"Space", "P", "GamepadStart"})) playback->paused = !playback->paused;
    const float was = playback->speed();
    if (pressed({"Right", "Up"})) playback->faster();
    if (pressed({"Left", "Down"})) playback->slower();
    if (playback->speed() != was) {
        std::snprintf(speed, sizeof speed, "Replay %gx", double(playback->speed()));
        engine.platform().tell(speed);
    }
    for (const std::string& k : in.keysDown()) in.consume(k);  // the viewer's, not the level's
    float seconds = 0;
    if (leave || !playback->peekFrame(seconds)) {
        playback->stop();
        engine.scenes().load(game::scenes::MainMenu);
        return false;
    }
    if (playback->framesPlayed() == 0) engine.platform().tell("Replay: Space pauses, arrows change the speed, Escape leaves");
    if (!playback->paused) playback->due += double(displaySeconds) * double(playback->speed());
    // A display too slow for 4x drops the debt rather than falling ever further behind.
    for (int n = 0; playback->peekFrame(seconds) && playback->due >= double(seconds); ++n) {
        if (n == 32) {
            playback->due = 0;
            break;
        }
        playback->due -= double(seconds);
        playback->nextFrame(seconds);
        if (auto* ads = engine.findService<ads::AdMediation>(); ads && ads->fullScreenAdShowing()) ads->close();
        engine.frame(seconds);
    }
    return true;
}

bool sameOutcome(const replay::Replay& a, const replay::Replay& b) {
    return a.outcome == b.outcome && a.timeLeft == b.timeLeft && a.score == b.score && a.finished == b.finished &&
           std::memcmp(&a.finishPosition, &b.finishPosition, sizeof a.finishPosition) == 0;
}

namespace {
void describe(const char* what, const replay::Replay& r) {
    std::printf("  %s: %s, Time %d, score %d", what, r.outcome.c_str(), r.timeLeft, r.score);
    if (r.finished) std::printf(", finish at %.9g, %.9g, %.9g", r.finishPosition.x, r.finishPosition.y, r.finishPosition.z);
    std::printf("\n");
}
}  // namespace

int runReplay(const Options& options, const PresenterFactory& makePresenter) {
    replay::Replay recorded;
    std::string error;
    if (!replay::readReplayFile(options.replay, recorded, error)) {
        std::fprintf(stderr, "stuntdrive: %s\n", error.c_str());
        return 2;
    }
    std::unique_ptr<Engine> engine = makeEngine(options, true);
    std::unique_ptr<Presenter> window;
    if (!options.headless && makePresenter) window = makePresenter(*engine, windowOptions(options, *engine));
    Presenter* presenter = window.get();
    std::printf("stuntdrive: replay of level %d with vehicle %d (%.1f s)\n", recorded.level, recorded.vehicle, recorded.duration());
    std::optional<replay::Replay> replayed;
    if (presenter) {
        // In a window: the viewer paces it, and the run's result is read once it is over.
        engine->prefs().setInt(game::keys::Level, recorded.level);
        engine->prefs().setInt(game::keys::Vehicle, recorded.vehicle);
        auto& playback = engine->service<replay::ReplayPlayback>();
        playback.start(recorded);
        if (!engine->start(game::scenes::GamePlay)) return 1;
        while (!presenter->closeRequested() && !engine->platform().quitRequested() && playback.watching()) {
            presenter->pollEvents(*engine);
            if (!watchReplayFrame(*engine, presenter->nextFrameSeconds())) break;
            presenter->present(*engine);
        }
        replayed = std::move(playback.result);
    } else {
        replayed = playRecordedRun(*engine, recorded);
    }
    describe("recorded", recorded);
    if (!replayed) {
        std::printf("  replayed: the level did not end\n");
        engine->shutdown();
        return 1;
    }
    describe("replayed", *replayed);
    const bool same = sameOutcome(recorded, *replayed);
    std::printf("stuntdrive: the replay %s the run\n", same ? "matches" : "does not match");
    engine->shutdown();
    return same ? 0 : 1;
}

}  // namespace sd::app
