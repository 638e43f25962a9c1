#include "app/ReplayRun.h"

#include <cstdio>
#include <cstring>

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
    std::optional<replay::Replay> result = std::move(playback.result);
    playback.stop();
    return result;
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
    const std::optional<replay::Replay> replayed = playRecordedRun(*engine, recorded, presenter);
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
